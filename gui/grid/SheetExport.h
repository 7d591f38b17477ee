#pragma once

#include "SheetWriting.h"

#include <QList>
#include <QString>

class ResultModel;

// The model's header and data rows in the order shown, of the given columns only.
SheetTable sheetTable(const ResultModel& model, const QString& title, const QList<int>& columns);
