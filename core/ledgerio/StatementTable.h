#pragma once

#include "SheetRows.h"
#include "StatementReading.h"

// A statement's rows (from a text file or a sheet) read into records: the header found by its names, the
// lines around the table, repeated headers, left-out and refused rows.

// How many fields of a statement the cells name as a header row; a row is the header when it names at
// least three, the date or the code among them.
int headerFieldCount(const QStringList& cells);

// The rows read. The error (in Chinese) when no row is a header and the choices name no columns, when the
// file is a payment app's bill that names no fund, or when the header is followed by no transaction.
StatementResult readStatementRows(const SheetRows& rows, const ReadChoices& choices);

// The names of a field as statements write them in a header, the preferred first.
QStringList headerNamesOf(ImportField field);
