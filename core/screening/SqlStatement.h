#pragma once

#include <QString>
#include <QVariantList>

// One SQL statement with the values bound to its parameters.
struct SqlStatement {
    QString sql;
    QVariantList parameters;
};
