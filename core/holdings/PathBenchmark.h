#pragma once

#include "Settings.h"

#include <QString>

// The benchmark fund of "持仓走势", kept in read.ini (section "chicangzoushi", key "jizhun") beside the
// program's other remembered choices, so that the window and `quillmere holdings --history` start from the
// last one the user named. Empty: no benchmark.
QString rememberedBenchmark(const Settings& settings);
// Returns false when the file could not be written.
bool rememberBenchmark(const Settings& settings, const QString& code);
