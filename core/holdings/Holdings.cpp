#include "Holdings.h"

#include "ProfitCalculator.h"
#include "Xirr.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Shares below this are rounding left over from selling everything.
constexpr double ShareTolerance = 1e-6;
// Platforms confirm shares to the hundredth while the ledger works them out exactly: a sale within half a
// hundredth of the shares held sells them all.
constexpr double ConfirmedShareRounding = 0.005;

std::optional<double> percentOf(double part, double whole)
{
    if (whole == 0)
        return std::nullopt;
    return part / whole * 100;
}

// The first trading day of the history on or after `date`; null when there is none. A closed day's
// published value is no price: nothing was bought or sold at it.
const NetValuePoint* dayOnOrAfter(const NetValueHistory& history, const QDate& date)
{
    auto found = std::lower_bound(history.cbegin(), history.cend(), date,
                                  [](const NetValuePoint& point, const QDate& day) { return point.date < day; });
    while (found != history.cend() && !found->tradingDay)
        ++found;
    return found == history.cend() ? nullptr : &*found;
}

// A lot while its fund's history is replayed: the holding it becomes and its cash flows.
struct Lot {
    Holding holding;
    // The day of the purchase record or of the plan, before it moved to a trading day.
    QDate recorded;
    double redemptionFee = 0;
    QList<CashFlow> flows;
    int order = 0; // first in, first out among lots of one day
};

QString noHistoryText(const QString& problem)
{
    return problem.isEmpty() ? QStringLiteral("没有净值历史") : QStringLiteral("没有净值历史（%1）").arg(problem);
}

// Where the lot's shares come from: the shares a platform confirmed, which are the truth (the history only
// moves the day to its trading day); else the history's unit value of the first trading day on or after the
// purchase, or the value stored with the purchase when there is no history at all.
void buyShares(Lot& lot, const NetValueHistory* history, const QString& problem, std::optional<double> recordedValue,
               double subscriptionFee, std::optional<double> recordedShares)
{
    Holding& holding = lot.holding;
    if (recordedShares && *recordedShares > 0) {
        const NetValuePoint* day =
            history && holding.purchaseDate.isValid() ? dayOnOrAfter(*history, holding.purchaseDate) : nullptr;
        if (day)
            holding.purchaseDate = day->date;
        holding.buyValue = recordedValue ? *recordedValue
                           : day         ? day->unitValue
                                         : holding.amount * (1 - subscriptionFee / 100) / *recordedShares;
    } else if (history && !history->isEmpty()) {
        const NetValuePoint* day =
            holding.purchaseDate.isValid() ? dayOnOrAfter(*history, holding.purchaseDate) : nullptr;
        if (!day) {
            holding.note = QStringLiteral("购买日及以后没有净值，算不出份额");
            return;
        }
        holding.purchaseDate = day->date;
        holding.buyValue = day->unitValue;
    } else if (recordedValue) {
        holding.buyValue = recordedValue;
        holding.note = noHistoryText(problem) + QStringLiteral("，份额按购买记录里的净值计算");
    } else {
        holding.note = noHistoryText(problem) + QStringLiteral("，购买记录里也没有净值");
        return;
    }
    holding.shares = recordedShares && *recordedShares > 0
                         ? *recordedShares
                         : sharesBought(holding.amount, subscriptionFee, *holding.buyValue);
    holding.boughtShares = holding.shares;
    holding.costHeld = holding.amount;
    lot.flows.append({holding.purchaseDate, -holding.amount});
}

// One step of a fund's timeline; on one day payouts and splits come first (they belong to shares held
// before the day), then purchases, then sales.
struct Step {
    enum Kind { DayNote = 0, Payout = 1, Purchase = 2, Sale = 3 };
    QDate date;
    Kind kind;
    int index; // into the history, the fund's recorded payouts, its lots or its sales
};

// Everything of one fund, replayed in time order.
struct FundLedger {
    QString code;
    QString name;
    QList<Lot*> lots;
    QList<const SaleEntry*> sales;
    QList<const RecordedPayout*> payouts;
};

class Replay
{
public:
    Replay(const LedgerRecords& records, QList<LedgerEvent>& events) : m_records(records), m_events(events) {}

    void run(FundLedger& fund)
    {
        const auto history = m_records.histories.constFind(fund.code);
        const NetValueHistory empty;
        const NetValueHistory& days = history == m_records.histories.cend() ? empty : *history;
        const bool reinvests = m_records.reinvested.contains(fund.code);

        QList<Step> steps;
        QDate firstBought;
        QDate firstRecorded;
        for (int i = 0; i < fund.lots.size(); ++i) {
            const Lot& lot = *fund.lots.at(i);
            if (!lot.holding.shares)
                continue;
            steps.append({lot.holding.purchaseDate, Step::Purchase, i});
            if (!firstBought.isValid() || lot.holding.purchaseDate < firstBought)
                firstBought = lot.holding.purchaseDate;
            if (!firstRecorded.isValid() || lot.recorded < firstRecorded)
                firstRecorded = lot.recorded;
        }
        for (int i = 0; i < days.size(); ++i) {
            const NetValuePoint& day = days.at(i);
            if ((day.payoutPerShare > 0 || day.splitRatio > 0) && firstBought.isValid() && day.date > firstBought)
                steps.append({day.date, Step::DayNote, i});
        }
        for (int i = 0; i < fund.sales.size(); ++i) {
            const SaleEntry& sale = *fund.sales.at(i);
            const NetValuePoint* day = sale.date.isValid() ? dayOnOrAfter(days, sale.date) : nullptr;
            steps.append({day ? day->date : sale.date, Step::Sale, i});
        }
        for (int i = 0; i < fund.payouts.size(); ++i)
            steps.append({fund.payouts.at(i)->date, Step::Payout, i});
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
            return a.date != b.date ? a.date < b.date : a.kind < b.kind;
        });

        QList<Lot*> open;
        m_bought = false;
        m_firstRecorded = firstRecorded;
        for (const Step& step : std::as_const(steps)) {
            switch (step.kind) {
            case Step::DayNote:
                applyDayNote(fund, open, days.at(step.index), reinvests);
                break;
            case Step::Payout:
                applyRecordedPayout(fund, open, days, *fund.payouts.at(step.index), reinvests);
                break;
            case Step::Purchase:
                open.append(fund.lots.at(step.index));
                m_bought = true;
                break;
            case Step::Sale:
                sell(fund, open, days, *fund.sales.at(step.index));
                break;
            }
        }
    }

private:
    static double sharesOf(const QList<Lot*>& lots)
    {
        double shares = 0;
        for (const Lot* lot : lots)
            shares += *lot->holding.shares;
        return shares;
    }

    void applyDayNote(const FundLedger& fund, const QList<Lot*>& open, const NetValuePoint& day, bool reinvests)
    {
        const double held = sharesOf(open);
        if (held <= ShareTolerance)
            return;
        // Shares a payout buys are bought at the day's published value, which a split of that day has already
        // divided: they join the lots after the split, not before it.
        QList<double> reinvestedShares(open.size(), 0.0);
        if (day.payoutPerShare > 0) {
            LedgerEvent event{reinvests ? LedgerEvent::Kind::ReinvestedPayout : LedgerEvent::Kind::CashPayout};
            event.date = day.date;
            event.code = fund.code;
            event.name = fund.name;
            event.shares = held;
            event.unitValue = day.unitValue;
            event.perShare = day.payoutPerShare;
            event.amount = held * day.payoutPerShare;
            for (qsizetype i = 0; i < open.size(); ++i) {
                Lot* lot = open.at(i);
                const double cash = *lot->holding.shares * day.payoutPerShare;
                if (reinvests) {
                    reinvestedShares[i] = cash / day.unitValue;
                } else {
                    lot->holding.cashReceived += cash;
                    lot->flows.append({day.date, cash});
                }
            }
            m_events.append(event);
        }
        if (day.splitRatio > 0) {
            for (Lot* lot : open)
                *lot->holding.shares *= day.splitRatio;
        }
        for (qsizetype i = 0; i < open.size(); ++i)
            *open.at(i)->holding.shares += reinvestedShares.at(i);
        if (day.splitRatio > 0) {
            LedgerEvent event{LedgerEvent::Kind::Split};
            event.date = day.date;
            event.code = fund.code;
            event.name = fund.name;
            event.shares = sharesOf(open);
            event.unitValue = day.unitValue;
            event.perShare = day.splitRatio;
            m_events.append(event);
        }
    }

    // A payout a statement recorded. On a day the history pays out itself it is that payout, counted there.
    void applyRecordedPayout(const FundLedger& fund, const QList<Lot*>& open, const NetValueHistory& days,
                             const RecordedPayout& payout, bool reinvests)
    {
        const NetValuePoint* day = payout.date.isValid() ? dayOnOrAfter(days, payout.date) : nullptr;
        const bool reinvested = payout.shares || reinvests;
        LedgerEvent event{reinvested ? LedgerEvent::Kind::ReinvestedPayout : LedgerEvent::Kind::CashPayout};
        event.payoutId = payout.id;
        event.date = payout.date;
        event.code = fund.code;
        event.name = fund.name;
        event.amount = payout.amount;
        const double held = sharesOf(open);
        if (held <= ShareTolerance) {
            event.problem = QStringLiteral("分红日没有持有这只基金");
            m_events.append(event);
            return;
        }
        const auto sameDay =
            std::lower_bound(days.cbegin(), days.cend(), payout.date,
                             [](const NetValuePoint& point, const QDate& date) { return point.date < date; });
        if (sameDay != days.cend() && sameDay->date == payout.date && sameDay->payoutPerShare > 0)
            return;
        const std::optional<double> newShares =
            payout.shares ? payout.shares
            : reinvests   ? (day ? std::optional<double>(payout.amount / day->unitValue) : std::nullopt)
                          : std::optional<double>(0);
        if (!newShares) {
            event.problem =
                QStringLiteral("%1 及以后没有净值，算不出再投资的份额").arg(payout.date.toString(Qt::ISODate));
            m_events.append(event);
            return;
        }
        event.shares = held;
        event.perShare = payout.amount / held;
        if (day)
            event.unitValue = day->unitValue;
        for (Lot* lot : open) {
            const double part = *lot->holding.shares / held;
            if (reinvested) {
                *lot->holding.shares += *newShares * part;
            } else {
                lot->holding.cashReceived += payout.amount * part;
                lot->flows.append({payout.date, payout.amount * part});
            }
        }
        m_events.append(event);
    }

    void sell(const FundLedger& fund, QList<Lot*>& open, const NetValueHistory& days, const SaleEntry& sale)
    {
        LedgerEvent event{LedgerEvent::Kind::Sale};
        event.saleId = sale.id;
        event.date = sale.date;
        event.code = fund.code;
        event.name = fund.name;
        event.shares = sale.shares;
        m_events.append(event);
        LedgerEvent& booked = m_events.last();

        const NetValuePoint* day = sale.date.isValid() ? dayOnOrAfter(days, sale.date) : nullptr;
        if (days.isEmpty()) {
            const QString problem = m_records.historyProblems.value(fund.code);
            booked.problem = noHistoryText(problem) + QStringLiteral("，不知道卖出日的净值");
            return;
        }
        if (!day) {
            booked.problem = QStringLiteral("%1 及以后没有净值，不知道卖出价").arg(sale.date.toString(Qt::ISODate));
            return;
        }
        booked.date = day->date;
        booked.unitValue = day->unitValue;
        const double held = sharesOf(open);
        // Dated before the first purchase as recorded: a purchase and a sale on one closed day both move to
        // the next trading day, the purchase first.
        if (!m_bought || sale.date < m_firstRecorded) {
            booked.problem = QStringLiteral("卖出日期早于该基金的第一笔购买");
            return;
        }
        const double wanted = sale.shares.value_or(held);
        if (wanted <= 0) {
            booked.problem = QStringLiteral("卖出份额必须大于 0");
            return;
        }
        if (wanted > held + ConfirmedShareRounding) {
            booked.problem = QStringLiteral("卖出 %1 份，多于当日持有的 %2 份")
                                 .arg(QString::number(wanted, 'f', 2), QString::number(held, 'f', 2));
            return;
        }
        double remaining = std::abs(wanted - held) <= ConfirmedShareRounding ? held : std::min(wanted, held);
        double proceeds = 0;
        double realised = 0;
        const double afterFee = 1 - sale.redemptionFee / 100;
        for (Lot* lot : open) {
            if (remaining <= 0)
                break;
            Holding& holding = lot->holding;
            const double taken = std::min(*holding.shares, remaining);
            if (taken <= 0)
                continue;
            const double cost = *holding.costHeld * taken / *holding.shares;
            const double paid = taken * day->unitValue * afterFee;
            *holding.costHeld -= cost;
            *holding.shares -= taken;
            if (*holding.shares < ShareTolerance) {
                *holding.shares = 0;
                *holding.costHeld = 0;
            }
            holding.realisedProfit += paid - cost;
            lot->flows.append({day->date, paid});
            proceeds += paid;
            realised += paid - cost;
            remaining -= taken;
        }
        open.erase(std::remove_if(open.begin(), open.end(), [](const Lot* lot) { return *lot->holding.shares <= 0; }),
                   open.end());
        booked.shares = wanted;
        booked.amount = proceeds;
        booked.realisedProfit = realised;
    }

    const LedgerRecords& m_records;
    QList<LedgerEvent>& m_events;
    bool m_bought = false; // whether the fund's replay has reached its first purchase
    QDate m_firstRecorded;
};

// The fund's latest unit value with its own date: the summary's (dated by its download) or the
// history's last day, whichever is newer; the history's on the same day.
std::pair<std::optional<double>, QDate> latestValue(const LedgerRecords& records, const QString& code)
{
    std::optional<double> value;
    QDate date;
    const auto fund = records.summary.constFind(code);
    if (fund != records.summary.cend() && fund->unitValue) {
        value = fund->unitValue;
        date = records.dataDate;
    }
    const auto history = records.histories.constFind(code);
    if (history != records.histories.cend() && !history->isEmpty() &&
        (!value || !date.isValid() || history->constLast().date >= date)) {
        value = history->constLast().unitValue;
        date = history->constLast().date;
    }
    return {value, date};
}

// The XIRR of the lots' real cash flows with what each is worth as the last one, on the date of its unit
// value: a value of an earlier day has earned nothing since, and counting the days up to today would
// dilute the rate. A lot bought after that date (or after today) has no rate.
std::optional<double> yearlyRate(const QList<const Lot*>& lots, const QDate& today)
{
    QList<CashFlow> flows;
    for (const Lot* lot : lots) {
        const Holding& holding = lot->holding;
        const QDate valued = holding.valueDate.isValid() && holding.valueDate < today ? holding.valueDate : today;
        if (!holding.purchaseDate.isValid() || holding.purchaseDate > valued)
            return std::nullopt;
        flows.append(lot->flows);
        flows.append({valued, *holding.marketValue});
    }
    return xirr(flows);
}

// Why the rank cells of a fund's lots are empty: the summary (null when it does not list the fund) lacks
// the fund's category or the period's figure. Empty when both ranks are known.
QString unrankedReason(const SummaryFigures* fund)
{
    if (!fund)
        return QStringLiteral("汇总数据里没有这只基金，没有排名");
    if (!fund->hasCategory)
        return QStringLiteral("这只基金在汇总数据里没有可排名的类别，没有排名");
    if (!fund->oneYearRank && !fund->threeMonthRank)
        return QStringLiteral("汇总数据里没有它的一年和三个月收益率，没有排名");
    if (!fund->oneYearRank)
        return QStringLiteral("汇总数据里没有它的一年收益率，没有一年排名");
    if (!fund->threeMonthRank)
        return QStringLiteral("汇总数据里没有它的三个月收益率，没有三个月排名");
    return {};
}

HoldingsSum sumOf(const QList<const Lot*>& lots, const QDate& today)
{
    HoldingsSum sum;
    sum.purchaseCount = int(lots.size());
    for (const Lot* lot : lots) {
        const Holding& holding = lot->holding;
        sum.invested += holding.amount;
        sum.costHeld += *holding.costHeld;
        sum.marketValue += *holding.marketValue;
        sum.cashReceived += holding.cashReceived;
        sum.realisedProfit += holding.realisedProfit;
        sum.unrealisedProfit += *holding.unrealisedProfit;
    }
    sum.profit = sum.realisedProfit + sum.unrealisedProfit + sum.cashReceived;
    sum.profitPercent = percentOf(sum.profit, sum.invested);
    sum.yearlyRate = yearlyRate(lots, today);
    return sum;
}

} // namespace

QList<QDate> planDays(const PlanEntry& plan, const QDate& today)
{
    QList<QDate> days;
    if (!plan.start.isValid() || plan.amount <= 0)
        return days;
    const QDate last = plan.end.isValid() ? std::min(plan.end, today) : today;
    if (plan.frequency == PlanFrequency::Monthly) {
        if (plan.day < 1 || plan.day > 31)
            return days;
        for (QDate month(plan.start.year(), plan.start.month(), 1); month <= last; month = month.addMonths(1)) {
            const QDate day(month.year(), month.month(), std::min(plan.day, month.daysInMonth()));
            if (day >= plan.start && day <= last)
                days.append(day);
        }
        return days;
    }
    if (plan.day < 1 || plan.day > 7)
        return days;
    const int step = plan.frequency == PlanFrequency::Weekly ? 7 : 14;
    QDate day = plan.start.addDays((plan.day - plan.start.dayOfWeek() + 7) % 7);
    for (; day <= last; day = day.addDays(step))
        days.append(day);
    return days;
}

namespace {

// Every lot, those of the purchase records first in their order, then each plan's purchases, with its
// shares bought.
std::vector<Lot> boughtLots(const LedgerRecords& records, const QDate& today)
{
    std::vector<Lot> lots;
    lots.reserve(records.purchases.size());
    const auto historyOf = [&records](const QString& code) -> const NetValueHistory* {
        const auto found = records.histories.constFind(code);
        return found == records.histories.cend() ? nullptr : &*found;
    };
    for (const PurchaseEntry& purchase : records.purchases) {
        Lot lot;
        lot.recorded = purchase.date;
        lot.holding.purchaseId = purchase.id;
        lot.holding.purchaseDate = purchase.date;
        lot.holding.code = purchase.code;
        lot.holding.name = purchase.name;
        lot.holding.amount = purchase.amount;
        lot.redemptionFee = purchase.redemptionFee;
        buyShares(lot, historyOf(purchase.code), records.historyProblems.value(purchase.code), purchase.recordedValue,
                  purchase.subscriptionFee, purchase.recordedShares);
        lots.push_back(std::move(lot));
    }
    for (const PlanEntry& plan : records.plans) {
        const NetValueHistory* history = historyOf(plan.code);
        const auto planLot = [&plan](const QDate& day) {
            Lot lot;
            lot.recorded = day;
            lot.holding.planId = plan.id;
            lot.holding.planDay = day;
            lot.holding.purchaseDate = day;
            lot.holding.code = plan.code;
            lot.holding.name = plan.name;
            lot.holding.amount = plan.amount;
            lot.redemptionFee = plan.redemptionFee;
            return lot;
        };
        if (!history || history->isEmpty()) {
            // The plan's purchases need the trading days; one row says why there are none.
            Lot lot = planLot(plan.start);
            lot.holding.planDay = QDate();
            lot.holding.note =
                noHistoryText(records.historyProblems.value(plan.code)) + QStringLiteral("，定投的购买算不出来");
            lots.push_back(std::move(lot));
            continue;
        }
        for (const QDate& day : planDays(plan, today)) {
            if (plan.skipped.contains(day))
                continue;
            // A day whose trading day has not come yet buys nothing so far.
            const NetValuePoint* traded = dayOnOrAfter(*history, day);
            if (!traded || traded->date > today)
                break;
            Lot lot = planLot(day);
            buyShares(lot, history, QString(), std::nullopt, plan.subscriptionFee, std::nullopt);
            lots.push_back(std::move(lot));
        }
    }
    for (size_t i = 0; i < lots.size(); ++i)
        lots[i].order = int(i);
    return lots;
}

// The lots and sales of every fund, the funds in the order they first appear among the lots.
struct FundLedgers {
    QHash<QString, FundLedger> byCode;
    QList<QString> order;
};

// Hands each lot, sale and recorded payout to its fund; one of a fund never bought is listed at once, refused.
FundLedgers gatherFundLedgers(std::vector<Lot>& lots, const LedgerRecords& records, QList<LedgerEvent>& events)
{
    FundLedgers funds;
    for (Lot& lot : lots) {
        FundLedger& fund = funds.byCode[lot.holding.code];
        if (fund.code.isEmpty()) {
            fund.code = lot.holding.code;
            fund.name = lot.holding.name;
            funds.order.append(fund.code);
        }
        fund.lots.append(&lot);
    }
    for (const SaleEntry& sale : records.sales) {
        const auto fund = funds.byCode.find(sale.code);
        if (fund == funds.byCode.end()) {
            LedgerEvent orphan{LedgerEvent::Kind::Sale};
            orphan.saleId = sale.id;
            orphan.date = sale.date;
            orphan.code = sale.code;
            orphan.shares = sale.shares;
            orphan.problem = QStringLiteral("没有这只基金的购买");
            events.append(orphan);
            continue;
        }
        fund->sales.append(&sale);
    }
    for (const RecordedPayout& payout : records.recordedPayouts) {
        const auto fund = funds.byCode.find(payout.code);
        if (fund == funds.byCode.end()) {
            LedgerEvent orphan{payout.shares ? LedgerEvent::Kind::ReinvestedPayout : LedgerEvent::Kind::CashPayout};
            orphan.payoutId = payout.id;
            orphan.date = payout.date;
            orphan.code = payout.code;
            orphan.amount = payout.amount;
            orphan.problem = QStringLiteral("没有这只基金的购买");
            events.append(orphan);
            continue;
        }
        fund->payouts.append(&payout);
    }
    return funds;
}

// Replays each fund's lots in the order bought, first in first out, and its sales in date order.
void replayFunds(FundLedgers& funds, const LedgerRecords& records, QList<LedgerEvent>& events)
{
    Replay replay(records, events);
    for (const QString& code : std::as_const(funds.order)) {
        FundLedger& fund = funds.byCode[code];
        std::stable_sort(fund.lots.begin(), fund.lots.end(), [](const Lot* a, const Lot* b) {
            return a->holding.purchaseDate != b->holding.purchaseDate
                       ? a->holding.purchaseDate < b->holding.purchaseDate
                       : a->order < b->order;
        });
        std::stable_sort(fund.sales.begin(), fund.sales.end(),
                         [](const SaleEntry* a, const SaleEntry* b) { return a->date < b->date; });
        replay.run(fund);
    }
}

// Today's worth of a replayed lot, with its fund's ranks.
void valueLot(Lot& lot, const LedgerRecords& records, const QDate& today)
{
    Holding& holding = lot.holding;
    if (holding.purchaseDate.isValid())
        holding.daysHeld = holding.purchaseDate.daysTo(today);
    const auto fund = records.summary.constFind(holding.code);
    if (fund != records.summary.constEnd()) {
        holding.oneYearRank = fund->oneYearRank;
        holding.threeMonthRank = fund->threeMonthRank;
    }
    holding.unrankedReason = unrankedReason(fund == records.summary.constEnd() ? nullptr : &*fund);
    std::tie(holding.unitValue, holding.valueDate) = latestValue(records, holding.code);
    if (!holding.shares || !holding.unitValue)
        return;
    holding.marketValue = redemptionValue(*holding.shares, *holding.unitValue, lot.redemptionFee);
    holding.unrealisedProfit = *holding.marketValue - *holding.costHeld;
    holding.profit = holding.realisedProfit + *holding.unrealisedProfit + holding.cashReceived;
    holding.profitPercent = percentOf(*holding.profit, holding.amount);
    holding.yearlyRate = yearlyRate({&lot}, today);
}

// The lots newest first, lots of one day in the order of the records.
std::vector<const Lot*> newestFirst(const std::vector<Lot>& lots)
{
    std::vector<const Lot*> listed;
    listed.reserve(lots.size());
    for (const Lot& lot : lots)
        listed.push_back(&lot);
    // A record whose date is no date keeps its place behind the dated ones.
    std::stable_sort(listed.begin(), listed.end(), [](const Lot* a, const Lot* b) {
        const QDate& first = a->holding.purchaseDate;
        const QDate& second = b->holding.purchaseDate;
        if (first.isValid() != second.isValid())
            return first.isValid();
        return first.isValid() && first > second;
    });
    return listed;
}

// The subtotal (小计) of one fund's valued lots, listed in the given order.
HoldingsSum fundSum(const QString& code, const QList<const Lot*>& lots, const QDate& today)
{
    HoldingsSum sum = sumOf(lots, today);
    sum.code = code;
    sum.name = lots.first()->holding.name;
    sum.shares = 0;
    for (const Lot* lot : lots)
        *sum.shares += *lot->holding.shares;
    sum.unitValue = lots.first()->holding.unitValue;
    return sum;
}

// Lists the lots as given and sums the valued ones: per fund with more than one, in the fund order, and
// over all.
void listAndSum(HoldingsView& view, const std::vector<const Lot*>& listed, const QList<QString>& fundOrder,
                const QDate& today)
{
    view.purchases.reserve(qsizetype(listed.size()));
    QList<const Lot*> valued;
    QHash<QString, QList<const Lot*>> byFund;
    for (const Lot* lot : listed) {
        view.purchases.append(lot->holding);
        if (!lot->holding.isValued())
            continue;
        valued.append(lot);
        byFund[lot->holding.code].append(lot);
    }
    for (const QString& code : fundOrder) {
        const QList<const Lot*>& ofFund = byFund[code];
        if (ofFund.size() >= 2)
            view.funds.append(fundSum(code, ofFund, today));
    }
    view.total = sumOf(valued, today);
}

} // namespace

QList<LedgerEvent> bookedEvents(const LedgerRecords& records, const QDate& today)
{
    QList<LedgerEvent> events;
    std::vector<Lot> lots = boughtLots(records, today);
    FundLedgers funds = gatherFundLedgers(lots, records, events);
    replayFunds(funds, records, events);
    return events;
}

HoldingsView valueHoldings(const LedgerRecords& records, const QDate& today)
{
    HoldingsView view;
    view.dataDate = records.dataDate;
    std::vector<Lot> lots = boughtLots(records, today);
    FundLedgers funds = gatherFundLedgers(lots, records, view.events);
    replayFunds(funds, records, view.events);
    for (Lot& lot : lots)
        valueLot(lot, records, today);
    listAndSum(view, newestFirst(lots), funds.order, today);
    std::stable_sort(view.events.begin(), view.events.end(),
                     [](const LedgerEvent& a, const LedgerEvent& b) { return a.date > b.date; });
    return view;
}

namespace {

// The ids of the sales that cannot be booked.
QSet<qint64> refusedSales(const HoldingsView& view)
{
    QSet<qint64> ids;
    for (const LedgerEvent& event : view.events) {
        if (event.kind == LedgerEvent::Kind::Sale && !event.problem.isEmpty())
            ids.insert(event.saleId);
    }
    return ids;
}

} // namespace

std::optional<QString> saleRefusal(const LedgerRecords& records, const SaleEntry& sale, const QDate& today)
{
    if (!sale.date.isValid())
        return QStringLiteral("卖出日期不对。");
    if (sale.date > today)
        return QStringLiteral("卖出日期不能晚于今天。");
    if (sale.shares && !(*sale.shares > 0))
        return QStringLiteral("卖出份额必须大于 0。");
    LedgerRecords withSale = records;
    SaleEntry candidate = sale;
    // No stored sale has a negative id: the candidate's outcome is found by it.
    candidate.id = -1;
    withSale.sales.append(candidate);
    const HoldingsView view = valueHoldings(withSale, today);
    for (const LedgerEvent& event : view.events) {
        if (event.kind == LedgerEvent::Kind::Sale && event.saleId == -1 && !event.problem.isEmpty())
            return event.problem + QStringLiteral("。");
    }
    // A sale before later ones must leave them enough shares.
    const QSet<qint64> before = refusedSales(valueHoldings(records, today));
    for (const LedgerEvent& event : view.events) {
        if (event.kind == LedgerEvent::Kind::Sale && event.saleId != -1 && !event.problem.isEmpty() &&
            !before.contains(event.saleId))
            return QStringLiteral("这次卖出之后，%1 那次卖出的份额将多于持有的份额。")
                .arg(event.date.toString(Qt::ISODate));
    }
    return std::nullopt;
}
