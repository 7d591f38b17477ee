#pragma once

#include "FormulaWeights.h"

#include <QString>

#include <optional>

class FormulaStore;
class Prompt;

// The weights of the named formula, or nullopt once the user has been told that no formula has the name
// ("筛选方案名称错误,请重新选择!") or why it could not be read.
std::optional<FormulaWeights> findFormulaOrTell(FormulaStore& formulas, const QString& name, Prompt& prompt);
