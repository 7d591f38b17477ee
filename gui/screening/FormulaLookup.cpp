/*
 * Maps a FormulaStore lookup status to the weights, or to a user notice and nullopt.
 */
#include "FormulaLookup.h"

#include "FormulaStore.h"
#include "Prompt.h"

std::optional<FormulaWeights> findFormulaOrTell(FormulaStore& formulas, const QString& name, Prompt& prompt)
{
    FormulaWeights weights;
    switch (formulas.find(name, weights)) {
    case FormulaStore::Status::Done:
        return weights;
    case FormulaStore::Status::NotFound:
        prompt.notice(QStringLiteral("筛选方案名称错误,请重新选择!"));
        return std::nullopt;
    // Any other status shows the store's own error text.
    default:
        prompt.notice(formulas.errorString());
        return std::nullopt;
    }
}
