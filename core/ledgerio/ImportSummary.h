#pragma once

#include "LedgerImport.h"
#include "StatementReading.h"

#include <QString>
#include <QStringList>

// What the preview "导入交易记录…" and `quillmere ledger import --dry-run` tell before anything is stored,
// in the same words.

// "基金平台对账单", "券商交割单", "本程序导出的交易记录" or "其他表格".
QString statementKindName(StatementKind kind);

// The columns found: "日期=确认日期，代码=基金代码，…" in the fields' order, each with its header text (or
// "第N列" when the header cell is empty).
QString mappingText(const StatementReading& reading);

// The lines of the preview: the file's kind, the mapping, the lines around the table, the records of each
// kind, the funds set to reinvest, the rows left out and why, the unknown kind texts, and each refused row
// with its line and reason.
QStringList importSummaryLines(const StatementReading& reading, const ImportOutcome& outcome);
