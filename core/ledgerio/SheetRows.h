#pragma once

#include <QList>
#include <QStringList>

// One row of a statement as its file holds it: the cells' texts as written and where the row starts
// (the 1-based line of a text file, the row number of a sheet).
struct SheetRow {
    int line = 0;
    QStringList cells;
};

using SheetRows = QList<SheetRow>;
