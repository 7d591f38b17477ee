#include "LedgerImport.h"

#include "Database.h"
#include "FundHistoryStore.h"
#include "FundListAdder.h"
#include "Holdings.h"
#include "LedgerReader.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Amounts agree to the fen, shares to the hundredth platforms confirm them in.
constexpr double MoneyTolerance = 0.005;
constexpr double ShareTolerance = 0.005;

const QString BeforeThePeriod =
    QStringLiteral("（可能是在这份对账单的时间之前买的）：请先导入更早的记录，或者不导入这一行");

bool sameFigure(std::optional<double> first, std::optional<double> second, double tolerance)
{
    // A figure missing on either side does not tell two records apart: a purchase typed in by hand has no
    // confirmed shares, a recorded sale no amount.
    return !first || !second || std::abs(*first - *second) <= tolerance;
}

// Records are compared by day, fund and kind first; a reinvested payout is the same payout as a cash one.
struct RecordKey {
    QDate date;
    QString code;
    bool payout = false;
    bool sale = false;

    bool operator==(const RecordKey&) const = default;
};

size_t qHash(const RecordKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.date, key.code, key.payout, key.sale);
}

RecordKey keyOf(const QDate& date, const QString& code, RecordKind kind)
{
    return {date, code, kind == RecordKind::Payout || kind == RecordKind::ReinvestedPayout, kind == RecordKind::Sale};
}

// A record of the ledger a statement row may repeat; each repeats one row at most, so that two equal
// purchases of one day in a file are both kept the first time and both recognised the second.
struct LedgerFigures {
    std::optional<double> amount;
    std::optional<double> shares;
    bool repeated = false;
};

using LedgerIndex = QHash<RecordKey, QList<LedgerFigures>>;

// Every record of the ledger as a statement row would show it: the purchases as recorded, the plans'
// purchases on their trading days, the sales and the recorded payouts.
LedgerIndex indexLedger(const LedgerRecords& records, const QDate& today)
{
    LedgerIndex index;
    for (const PurchaseEntry& purchase : records.purchases)
        index[keyOf(purchase.date, purchase.code, RecordKind::Purchase)].append(
            LedgerFigures{purchase.amount, purchase.recordedShares});
    // Only the valuation knows the trading days a plan bought on.
    if (!records.plans.isEmpty()) {
        for (const Holding& holding : valueHoldings(records, today).purchases) {
            if (holding.isPlanPurchase() && holding.planDay.isValid())
                index[keyOf(holding.purchaseDate, holding.code, RecordKind::Purchase)].append(
                    LedgerFigures{holding.amount, std::nullopt});
        }
    }
    for (const SaleEntry& sale : records.sales)
        index[keyOf(sale.date, sale.code, RecordKind::Sale)].append(LedgerFigures{std::nullopt, sale.shares});
    for (const RecordedPayout& payout : records.recordedPayouts)
        index[keyOf(payout.date, payout.code, RecordKind::Payout)].append(LedgerFigures{payout.amount, payout.shares});
    return index;
}

bool repeatsLedger(LedgerIndex& index, const ImportedRecord& record)
{
    const auto found = index.find(keyOf(record.date, record.code, record.kind));
    if (found == index.end())
        return false;
    for (LedgerFigures& figures : *found) {
        if (!figures.repeated && sameFigure(figures.amount, record.amount, MoneyTolerance) &&
            sameFigure(figures.shares, record.shares, ShareTolerance)) {
            figures.repeated = true;
            return true;
        }
    }
    return false;
}

bool negative(std::optional<double> value)
{
    return value && *value < 0;
}

// Why the row cannot be a record whatever the ledger holds; nullopt when it can.
std::optional<QString> recordRefusal(const ImportedRecord& record, const QDate& today)
{
    if (!record.date.isValid())
        return QStringLiteral("日期不对");
    if (record.date > today)
        return QStringLiteral("日期 %1 在今天之后").arg(record.date.toString(Qt::ISODate));
    if (negative(record.amount) || negative(record.shares) || negative(record.unitValue) || negative(record.fee) ||
        negative(record.feeRate))
        return QStringLiteral("金额、份额、净值和手续费不能是负数");
    if (record.feeRate && *record.feeRate >= 100)
        return QStringLiteral("费率必须小于 100%");
    switch (record.kind) {
    case RecordKind::Purchase:
        if (!record.amount || *record.amount <= 0)
            return QStringLiteral("买入没有金额");
        if (record.shares && *record.shares == 0)
            return QStringLiteral("买入的确认份额是 0");
        break;
    case RecordKind::Sale:
        if (!record.shares || *record.shares <= 0)
            return QStringLiteral("卖出没有份额，只凭金额算不出卖出了多少份");
        break;
    case RecordKind::Payout:
        if (!record.amount || *record.amount <= 0)
            return QStringLiteral("分红没有金额");
        break;
    case RecordKind::ReinvestedPayout:
        if ((!record.amount || *record.amount <= 0) && (!record.shares || *record.shares <= 0))
            return QStringLiteral("红利再投资既没有金额也没有份额");
        break;
    }
    return std::nullopt;
}

// The fee in percent of what was paid (a purchase) or of what the shares fetched (a sale): the row's rate,
// else its fee over the gross sum; 0 without either.
double feePercent(const ImportedRecord& record)
{
    if (record.feeRate)
        return *record.feeRate;
    if (!record.fee || *record.fee <= 0 || !record.amount)
        return 0;
    double gross = *record.amount;
    if (record.kind == RecordKind::Sale)
        gross = record.unitValue ? *record.shares * *record.unitValue : *record.amount + *record.fee;
    return gross > 0 ? *record.fee / gross * 100 : 0;
}

// Whether the history pays out on that very day.
bool historyPaysOut(const LedgerRecords& records, const QString& code, const QDate& date)
{
    const auto history = records.histories.constFind(code);
    if (history == records.histories.cend())
        return false;
    const auto day = std::lower_bound(history->cbegin(), history->cend(), date,
                                      [](const NetValuePoint& point, const QDate& day) { return point.date < day; });
    return day != history->cend() && day->date == date && day->payoutPerShare > 0;
}

// A candidate record in the ledger valued with it: negative, so that it meets no stored record's id.
qint64 candidateId(qsizetype index)
{
    return -qint64(index) - 1;
}

QString saleRefusalText(const QString& problem)
{
    // The valuation's words for "nothing held yet"; a statement's period explains them.
    if (problem == QStringLiteral("没有这只基金的购买") || problem == QStringLiteral("卖出日期早于该基金的第一笔购买"))
        return QStringLiteral("卖出的基金在这一天之前没有买入记录") + BeforeThePeriod;
    return problem;
}

} // namespace

// The rows that become records, with what the ledger's check found.
struct LedgerImport::Checked {
    ImportOutcome outcome;
    QList<ImportedRecord> accepted;
    // Parallel to accepted: the payouts the history already has, stored as nothing.
    QList<bool> inHistory;
    // The names the summary gives the funds of rows without one.
    QHash<QString, QString> names;
};

// What the valuation of the ledger with the candidates refuses: each candidate's reason by its index, and the
// funds whose recorded sale (on the day given) the candidates leave short.
struct LedgerImport::Refusals {
    QHash<qsizetype, QString> byCandidate;
    QHash<QString, QDate> shortenedSales;
};

std::optional<bool> LedgerImport::knowsFund(const QString& code, QHash<QString, bool>& known, Checked& checked)
{
    // A fund is known when the summary lists it or a history of it is stored.
    const auto found = known.constFind(code);
    if (found != known.cend())
        return *found;
    const auto listed = m_db.query(QStringLiteral("select name from newguizongb where code=? limit 1"), {code});
    const auto stored = m_db.query(QStringLiteral("select 1 from jingzhib where code=? limit 1"), {code});
    if (!listed || !stored) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    if (!listed->isEmpty())
        checked.names.insert(code, listed->value(0, 0).toString());
    const bool isKnown = !listed->isEmpty() || !stored->isEmpty();
    known.insert(code, isKnown);
    return isKnown;
}

std::optional<QList<ImportedRecord>> LedgerImport::candidatesOf(const StatementReading& reading,
                                                                const LedgerRecords& records, Checked& checked)
{
    LedgerIndex ledger = indexLedger(records, m_today);
    QHash<QString, bool> known;
    QList<ImportedRecord> candidates;
    candidates.reserve(reading.records.size());
    for (const ImportedRecord& record : reading.records) {
        if (const auto refusal = recordRefusal(record, m_today)) {
            checked.outcome.refused.append({record.line, *refusal});
            continue;
        }
        const auto isKnown = knowsFund(record.code, known, checked);
        if (!isKnown)
            return std::nullopt;
        if (!*isKnown) {
            checked.outcome.refused.append(
                {record.line, QStringLiteral("基金代码 %1 在基金汇总数据和已存的净值历史里都没有").arg(record.code)});
            continue;
        }
        if (repeatsLedger(ledger, record)) {
            ++checked.outcome.alreadyInLedger;
            continue;
        }
        candidates.append(record);
    }
    return candidates;
}

// The ledger with the candidates, each known by a negative id (candidateId), and every history they need.
std::optional<LedgerRecords> LedgerImport::withCandidates(const LedgerRecords& records,
                                                          const QList<ImportedRecord>& candidates)
{
    FundHistoryStore store(m_db);
    LedgerRecords withImport = records;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const ImportedRecord& record = candidates.at(i);
        if (!withImport.histories.contains(record.code)) {
            auto history = store.load(record.code);
            if (!history) {
                m_error = store.errorString();
                return std::nullopt;
            }
            if (!history->isEmpty())
                withImport.histories.insert(record.code, std::move(*history));
        }
        switch (record.kind) {
        case RecordKind::Purchase: {
            PurchaseEntry purchase;
            purchase.id = candidateId(i);
            purchase.date = record.date;
            purchase.code = record.code;
            purchase.name = record.name;
            purchase.amount = *record.amount;
            purchase.subscriptionFee = feePercent(record);
            purchase.recordedValue = record.unitValue;
            purchase.recordedShares = record.shares;
            withImport.purchases.append(purchase);
            break;
        }
        case RecordKind::Sale:
            withImport.sales.append({candidateId(i), record.code, record.date, record.shares, feePercent(record)});
            break;
        case RecordKind::ReinvestedPayout:
            withImport.reinvested.insert(record.code);
            [[fallthrough]];
        case RecordKind::Payout:
            withImport.recordedPayouts.append(
                {candidateId(i), record.code, record.date, record.amount.value_or(0),
                 record.kind == RecordKind::ReinvestedPayout ? record.shares : std::nullopt});
            break;
        }
    }
    return withImport;
}

// A refused sale or payout changes no shares, so one valuation of the ledger with the candidates tells every
// record's fate; a recorded sale that was short before the import is not the import's doing.
LedgerImport::Refusals LedgerImport::refusalsOf(const LedgerRecords& records, const LedgerRecords& withImport) const
{
    QSet<qint64> shortBefore;
    for (const LedgerEvent& event : bookedEvents(records, m_today)) {
        if (event.kind == LedgerEvent::Kind::Sale && !event.problem.isEmpty())
            shortBefore.insert(event.saleId);
    }
    Refusals refusals;
    for (const LedgerEvent& event : bookedEvents(withImport, m_today)) {
        if (event.problem.isEmpty())
            continue;
        if (event.kind == LedgerEvent::Kind::Sale && event.saleId < 0)
            refusals.byCandidate.insert(-event.saleId - 1, saleRefusalText(event.problem));
        else if (event.kind == LedgerEvent::Kind::Sale && !shortBefore.contains(event.saleId))
            refusals.shortenedSales.insert(event.code, event.date);
        else if (event.payoutId < 0)
            refusals.byCandidate.insert(-event.payoutId - 1,
                                        QStringLiteral("分红的基金在这一天没有持有") + BeforeThePeriod);
    }
    return refusals;
}

void LedgerImport::accept(const QList<ImportedRecord>& candidates, const Refusals& refusals,
                          const LedgerRecords& withImport, Checked& checked) const
{
    ImportOutcome& outcome = checked.outcome;
    QSet<QString> reinvested;
    checked.accepted.reserve(candidates.size());
    checked.inHistory.reserve(candidates.size());
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const ImportedRecord& record = candidates.at(i);
        QString refusal = refusals.byCandidate.value(i);
        const auto shortened = refusals.shortenedSales.constFind(record.code);
        if (refusal.isEmpty() && record.kind == RecordKind::Sale && shortened != refusals.shortenedSales.cend())
            refusal = QStringLiteral("导入这些卖出后，账本里 %1 那次卖出的份额将多于持有的份额")
                          .arg(shortened->toString(Qt::ISODate));
        if (!refusal.isEmpty()) {
            outcome.refused.append({record.line, refusal});
            continue;
        }
        checked.accepted.append(record);
        const bool payout = record.kind == RecordKind::Payout || record.kind == RecordKind::ReinvestedPayout;
        const bool paidInHistory = payout && historyPaysOut(withImport, record.code, record.date);
        checked.inHistory.append(paidInHistory);
        switch (record.kind) {
        case RecordKind::Purchase:
            ++outcome.purchases;
            break;
        case RecordKind::Sale:
            ++outcome.sales;
            break;
        case RecordKind::ReinvestedPayout:
            reinvested.insert(record.code);
            [[fallthrough]];
        case RecordKind::Payout:
            ++outcome.payouts;
            outcome.payoutsInHistory += paidInHistory ? 1 : 0;
            break;
        }
    }
    outcome.reinvestedFunds = QStringList(reinvested.cbegin(), reinvested.cend());
    outcome.reinvestedFunds.sort();
}

std::optional<LedgerImport::Checked> LedgerImport::checkRecords(const StatementReading& reading)
{
    Checked checked;
    checked.outcome.skipped = reading.skipped;
    checked.outcome.refused = reading.refused;
    QString error;
    const auto records = readLedgerRecords(m_db, &error);
    if (!records) {
        m_error = error;
        return std::nullopt;
    }
    const auto candidates = candidatesOf(reading, *records, checked);
    if (!candidates)
        return std::nullopt;
    const auto withImport = withCandidates(*records, *candidates);
    if (!withImport)
        return std::nullopt;
    accept(*candidates, refusalsOf(*records, *withImport), *withImport, checked);
    std::stable_sort(checked.outcome.refused.begin(), checked.outcome.refused.end(),
                     [](const RefusedRow& a, const RefusedRow& b) { return a.line < b.line; });
    return checked;
}

std::optional<ImportOutcome> LedgerImport::check(const StatementReading& reading)
{
    m_error.clear();
    const auto checked = checkRecords(reading);
    if (!checked)
        return std::nullopt;
    return checked->outcome;
}

std::optional<ImportOutcome> LedgerImport::import(const StatementReading& reading, bool leaveOutRefused)
{
    m_error.clear();
    auto checked = checkRecords(reading);
    if (!checked)
        return std::nullopt;
    if (!checked->outcome.refused.isEmpty() && !leaveOutRefused)
        return checked->outcome;
    if (!store(*checked))
        return std::nullopt;
    checked->outcome.stored = true;
    return checked->outcome;
}

bool LedgerImport::store(const Checked& checked)
{
    if (!m_db.transaction()) {
        m_error = m_db.errorString();
        return false;
    }
    auto purchase = m_db.prepare(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, "
                                                "shuhuifei, goujinzhi, shujinzhi, shouyi) values (?,?,?,?,?,?,?,0,0)"));
    auto shares = m_db.prepare(QStringLiteral("insert into goumaifene (goumai, fene) values (?,?)"));
    auto sale = m_db.prepare(QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values (?,?,?,?)"));
    auto payout = m_db.prepare(QStringLiteral("insert into fenhongjilu (code, riqi, jine, fene) values (?,?,?,?)"));
    auto reinvest = m_db.prepare(QStringLiteral("insert or replace into fenhongfangshi (code, zaitouzi) values (?,1)"));
    if (!purchase || !shares || !sale || !payout || !reinvest) {
        m_error = m_db.errorString();
        m_db.rollback();
        return false;
    }
    // Values are bound one by one: a QVariant per value cost more than the insert. A statement's rows share
    // few days, so each day's texts are made once.
    QHash<QDate, std::pair<QByteArray, QByteArray>> dayTexts; // day, purchase list's day
    const auto textsOf = [&dayTexts](const QDate& date) -> const std::pair<QByteArray, QByteArray>& {
        auto found = dayTexts.find(date);
        if (found == dayTexts.end())
            found = dayTexts.insert(date, {date.toString(Qt::ISODate).toUtf8(), listEntryDate(date).toUtf8()});
        return *found;
    };
    const auto ran = [this](PreparedStatement& statement, bool bound) {
        if (bound && statement.run())
            return true;
        m_error = statement.errorString();
        m_db.rollback();
        return false;
    };
    for (qsizetype i = 0; i < checked.accepted.size(); ++i) {
        const ImportedRecord& record = checked.accepted.at(i);
        const auto& [day, listDay] = textsOf(record.date);
        const QByteArray code = record.code.toUtf8();
        switch (record.kind) {
        case RecordKind::Purchase: {
            const QString name = record.name.isEmpty() ? checked.names.value(record.code) : record.name;
            if (!ran(*purchase, purchase->bindText(1, listDay) && purchase->bindText(2, code) &&
                                    purchase->bindText(3, name.toUtf8()) && purchase->bindDouble(4, *record.amount) &&
                                    purchase->bindDouble(5, feePercent(record)) &&
                                    purchase->bindDouble(6, record.redemptionFeeRate.value_or(0)) &&
                                    purchase->bindDouble(7, record.unitValue.value_or(0))))
                return false;
            if (record.shares && !ran(*shares, shares->bindDouble(1, double(m_db.lastInsertRowId())) &&
                                                   shares->bindDouble(2, *record.shares)))
                return false;
            break;
        }
        case RecordKind::Sale:
            if (!ran(*sale, sale->bindText(1, code) && sale->bindText(2, day) && sale->bindDouble(3, *record.shares) &&
                                sale->bindDouble(4, feePercent(record))))
                return false;
            break;
        case RecordKind::ReinvestedPayout:
            if (!ran(*reinvest, reinvest->bindText(1, code)))
                return false;
            [[fallthrough]];
        case RecordKind::Payout: {
            if (checked.inHistory.at(i))
                break;
            const bool newShares = record.kind == RecordKind::ReinvestedPayout && record.shares;
            if (!ran(*payout, payout->bindText(1, code) && payout->bindText(2, day) &&
                                  payout->bindDouble(3, record.amount.value_or(0)) &&
                                  (newShares ? payout->bindDouble(4, *record.shares) : payout->bindNull(4))))
                return false;
            break;
        }
        }
    }
    if (!m_db.commit()) {
        m_error = m_db.errorString();
        m_db.rollback();
        return false;
    }
    return true;
}
