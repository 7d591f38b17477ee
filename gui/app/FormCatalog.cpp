#include "FormCatalog.h"

#include "AboutWindow.h"
#include "BacktestWindow.h"
#include "DailyQuotesWindow.h"
#include "FormNames.h"
#include "FormulaEditorWindow.h"
#include "FundChartWindow.h"
#include "FundInfoWindow.h"
#include "HoldingsWindow.h"
#include "OtherMethodsWindow.h"
#include "PlanWindow.h"
#include "PortfolioPathWindow.h"
#include "PurchasesWindow.h"
#include "Screening4433Window.h"
#include "WatchListWindow.h"
#include "WeightedScreeningWindow.h"

namespace {

template <typename Window>
FormFactory factory()
{
    return [](AppContext& context, const FundRef&) -> QWidget* { return new Window(context); };
}

// A window that shows the fund it is opened for.
template <typename Window>
FormFactory fundFactory()
{
    return [](AppContext& context, const FundRef& fund) -> QWidget* { return new Window(context, fund); };
}

} // namespace

FormCatalog quillmereForms()
{
    return {
        {FormName::WatchList, factory<WatchListWindow>()},
        {FormName::Purchases, fundFactory<PurchasesWindow>()},
        {FormName::WeightedScreening, factory<WeightedScreeningWindow>()},
        {FormName::FormulaEditor, factory<FormulaEditorWindow>()},
        {FormName::Screening4433, factory<Screening4433Window>()},
        {FormName::DailyQuotes, factory<DailyQuotesWindow>()},
        {FormName::FundInfo, factory<FundInfoWindow>()},
        {FormName::OtherMethods, factory<OtherMethodsWindow>()},
        {FormName::About, factory<AboutWindow>()},
        {FormName::Holdings, factory<HoldingsWindow>()},
        {FormName::FundChart, fundFactory<FundChartWindow>()},
        {FormName::InvestmentPlans, factory<PlanWindow>()},
        {FormName::PortfolioPath, factory<PortfolioPathWindow>()},
        {FormName::Backtest,
         [](AppContext& context, const FundRef&) -> QWidget* { return new BacktestWindow(context, std::nullopt); }},
    };
}
