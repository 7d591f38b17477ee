#include "FormCatalog.h"

#include "AboutWindow.h"
#include "DailyQuotesWindow.h"
#include "FormulaEditorWindow.h"
#include "FundChartWindow.h"
#include "FundInfoWindow.h"
#include "HoldingsWindow.h"
#include "OtherMethodsWindow.h"
#include "PurchasesWindow.h"
#include "Screening4433Window.h"
#include "WatchListWindow.h"
#include "WeightedScreeningWindow.h"

namespace {

template <typename Window>
FormFactory factory()
{
    return [](AppContext& context) -> QWidget* { return new Window(context); };
}

} // namespace

FormCatalog quillmereForms()
{
    return {
        {QStringLiteral("Form2"), factory<WatchListWindow>()},
        {QStringLiteral("Form5"), factory<PurchasesWindow>()},
        {QStringLiteral("Form7"), factory<WeightedScreeningWindow>()},
        {QStringLiteral("Form8"), factory<FormulaEditorWindow>()},
        {QStringLiteral("Form10"), factory<Screening4433Window>()},
        {QStringLiteral("Form14"), factory<DailyQuotesWindow>()},
        {QStringLiteral("Form15"), factory<FundInfoWindow>()},
        {QStringLiteral("Form17"), factory<OtherMethodsWindow>()},
        {QStringLiteral("Form20"), factory<AboutWindow>()},
        {HoldingsFormName, factory<HoldingsWindow>()},
        {FundChartFormName, factory<FundChartWindow>()},
    };
}
