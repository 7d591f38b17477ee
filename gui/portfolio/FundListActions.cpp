#include "FundListActions.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundListAdder.h"

namespace {

using Outcome = FundListAdder::Outcome;
using Policy = FundListAdder::UnknownCodePolicy;

const QString NothingPicked = QStringLiteral("请选中基金");
const QString AlreadyWatched = QStringLiteral("在自选列表中已存在!");
const QString AlreadyPurchased = QStringLiteral("在购买列表中已存在!");
const QString PickedFundAdded = QStringLiteral("加入成功!");
const QString TypedCodeWatched = QStringLiteral(" 加入自选列表完成！");
const QString TypedCodePurchased = QStringLiteral(" 加入购买列表完成！");
const QString TypedCodeUnknown = QStringLiteral(" 没有找到这个代码,不能加入！代码:");

// Runs one add on a connection of its own; nullopt when the database could not be opened (the user has
// been told why).
template <typename Add>
std::optional<Outcome> runAdd(const AppContext& context, QDate today, Add add)
{
    auto db = context.openDatabase();
    if (!db)
        return std::nullopt;
    FundListAdder adder(*db, today);
    const Outcome outcome = add(adder);
    if (outcome == Outcome::Failed)
        context.prompt.notice(adder.errorString());
    return outcome;
}

// The code of the fund picked in a grid; nullopt, after telling the user, when nothing is picked.
std::optional<QString> pickedCode(const AppContext& context, const FundRef& fund)
{
    const QString code = fund.code.trimmed();
    if (code.isEmpty()) {
        context.prompt.notice(NothingPicked);
        return std::nullopt;
    }
    return code;
}

// An open list window shows the new fund at once, not only after its next refresh.
void announceAdd(const AppContext& context, const QString& listForm, const FundRef& added, const QString& message)
{
    context.host.reloadForm(listForm, added);
    context.prompt.notice(message);
}

// An open purchased-funds window lists the new record, as a newly opened one does, when it comes to the front;
// an open holdings window values it.
void showPurchasesWithNewRecord(const AppContext& context, const FundRef& added)
{
    context.host.reloadForm(FormName::Purchases, added);
    context.host.reloadForm(FormName::Holdings, added);
    context.host.showForm(FormName::Purchases, added);
}

} // namespace

void addToWatchList(const AppContext& context, const FundRef& fund, QDate today)
{
    const std::optional<QString> code = pickedCode(context, fund);
    if (!code)
        return;
    const QString name = fund.name;
    const auto outcome = runAdd(
        context, today, [&](FundListAdder& adder) { return adder.addToWatchList(*code, name, Policy::AddToSummary); });
    if (outcome == Outcome::AlreadyListed)
        context.prompt.notice(AlreadyWatched);
    else if (outcome == Outcome::Added)
        announceAdd(context, FormName::WatchList, FundRef{*code, name}, PickedFundAdded);
}

void addToPurchases(const AppContext& context, const FundRef& fund, QDate today)
{
    const std::optional<QString> code = pickedCode(context, fund);
    if (!code)
        return;
    const QString name = fund.name;
    const auto outcome = runAdd(
        context, today, [&](FundListAdder& adder) { return adder.addToPurchases(*code, name, Policy::AddToSummary); });
    if (outcome == Outcome::AlreadyListed)
        context.prompt.notice(AlreadyPurchased);
    else if (outcome == Outcome::Added)
        showPurchasesWithNewRecord(context, FundRef{*code, name});
}

void addCodeToWatchList(const AppContext& context, const QString& code, QDate today)
{
    const QString trimmed = code.trimmed();
    const auto outcome = runAdd(
        context, today, [&](FundListAdder& adder) { return adder.addToWatchList(trimmed, QString(), Policy::Refuse); });
    if (outcome == Outcome::UnknownCode)
        context.prompt.notice(TypedCodeUnknown + trimmed);
    else if (outcome == Outcome::AlreadyListed)
        context.prompt.notice(AlreadyWatched);
    else if (outcome == Outcome::Added)
        announceAdd(context, FormName::WatchList, FundRef{trimmed}, TypedCodeWatched);
}

void addCodeToPurchases(const AppContext& context, const QString& code, QDate today)
{
    const QString trimmed = code.trimmed();
    const auto outcome = runAdd(
        context, today, [&](FundListAdder& adder) { return adder.addToPurchases(trimmed, QString(), Policy::Refuse); });
    if (outcome == Outcome::UnknownCode)
        context.prompt.notice(TypedCodeUnknown + trimmed);
    else if (outcome == Outcome::AlreadyListed)
        context.prompt.notice(AlreadyPurchased);
    else if (outcome == Outcome::Added) {
        announceAdd(context, FormName::Purchases, FundRef{trimmed}, TypedCodePurchased);
        context.host.reloadForm(FormName::Holdings, FundRef{trimmed});
    }
}
