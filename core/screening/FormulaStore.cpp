/*
 * Keeps the named weight formulas of table quanzhongcan, one row per name in column code, and
 * keeps the remembered formula in the jiyi column of the default formula's row. Every failing step
 * stores the database's message through fail(). save and remove each run their change and the
 * update of the remembered name in one transaction, so both land or the rollback undoes both.
 */
#include "FormulaStore.h"

#include "Database.h"

namespace {

// The aliases repeat the column names because find looks each weight up by name, not by position.
const QString FormulaColumns = QStringLiteral(
    "select code as code,sannianrate as sannianrate,zhourate as zhourate,yuerate as yuerate,"
    "sanyuerate as sanyuerate,liuyuerate as liuyuerate,yinianrate as yinianrate,ernianrate as ernianrate,"
    "xiapu as xiapu,fongxian as fongxian,leibie as leibie  FROM quanzhongcan where code=?");

// The order must match the placeholders after the name: ?2 to ?10 of the update and the column
// list of the insert, three years first.
QVariantList weightParameters(const FormulaWeights& weights)
{
    return {weights.sannianrate, weights.zhourate,   weights.yuerate, weights.sanyuerate, weights.liuyuerate,
            weights.yinianrate,  weights.ernianrate, weights.xiapu,   weights.fongxian};
}

} // namespace

FormulaStore::Status FormulaStore::fail()
{
    m_error = m_db.errorString();
    return Status::Failed;
}

std::optional<QStringList> FormulaStore::names()
{
    // rowid ascending gives the order of first insertion; save updates an existing row in place,
    // so an edited formula keeps its place.
    const auto result = m_db.query(QStringLiteral("select code as code FROM quanzhongcan order by rowid asc"));
    if (!result) {
        fail();
        return std::nullopt;
    }
    QStringList names;
    names.reserve(result->rowCount());
    for (const QVariantList& row : result->rows)
        names.append(row.value(0).toString());
    return names;
}

std::optional<QString> FormulaStore::rememberedName()
{
    const auto result =
        m_db.query(QStringLiteral("select jiyi as jiyi  FROM quanzhongcan where code=?"), {DefaultFormulaName});
    if (!result) {
        fail();
        return std::nullopt;
    }
    // A missing default row and a null jiyi both come out here as empty text, and trimming makes
    // an all-blank entry count as none too.
    return result->value(0, 0).toString().trimmed();
}

std::optional<QString> FormulaStore::startingName()
{
    const std::optional<QString> remembered = rememberedName();
    if (!remembered)
        return std::nullopt;
    return remembered->isEmpty() ? DefaultFormulaName : *remembered;
}

// ?1 is bound once and used twice. IS NOT treats a null jiyi as different from the name, so it is
// still written; with no default row the update changes nothing and still counts as success.
bool FormulaStore::remember(const QString& name)
{
    // Every screening remembers its formula; leaving an unchanged row alone spares the write and its sync.
    if (!m_db.exec(QStringLiteral("update quanzhongcan set jiyi=?1 where code=?2 and jiyi is not ?1"),
                   {name, DefaultFormulaName})) {
        fail();
        return false;
    }
    return true;
}

FormulaStore::Status FormulaStore::find(const QString& name, FormulaWeights& weights)
{
    const auto result = m_db.query(FormulaColumns, {name});
    if (!result)
        return fail();
    if (result->isEmpty())
        return Status::NotFound;
    const auto weight = [&result](const char* column) {
        return result->value(0, QString::fromLatin1(column)).toDouble();
    };
    weights.sannianrate = weight("sannianrate");
    weights.zhourate = weight("zhourate");
    weights.yuerate = weight("yuerate");
    weights.sanyuerate = weight("sanyuerate");
    weights.liuyuerate = weight("liuyuerate");
    weights.yinianrate = weight("yinianrate");
    weights.ernianrate = weight("ernianrate");
    weights.xiapu = weight("xiapu");
    weights.fongxian = weight("fongxian");
    return Status::Done;
}

FormulaStore::Status FormulaStore::save(const QString& name, const FormulaWeights& weights)
{
    // A name of blanks only could never be shown or screened with (both trim it), so it counts as empty.
    if (name.trimmed().isEmpty())
        return Status::EmptyName;
    // The comparison is exact, so only the default name itself is refused.
    if (name == DefaultFormulaName)
        return Status::DefaultProtected;
    if (!m_db.transaction())
        return fail();
    const auto existing = m_db.query(QStringLiteral("   SELECT   *   FROM   quanzhongcan where code =?"), {name});
    bool written = false;
    // When the lookup itself failed, existing is empty, written stays false and the steps below
    // report the failure.
    if (existing && existing->isEmpty()) {
        written = m_db.exec(QStringLiteral("INSERT INTO quanzhongcan (code,sannianrate,zhourate,yuerate,sanyuerate, "
                                           "liuyuerate, yinianrate, ernianrate, xiapu, fongxian) "
                                           "VALUES (?,?,?,?,?,?,?,?,?,?) "),
                            QVariantList{name} + weightParameters(weights));
    } else if (existing) {
        written = m_db.exec(QStringLiteral("update quanzhongcan set code=?1,sannianrate=?2,zhourate=?3,yuerate=?4,"
                                           "sanyuerate=?5,liuyuerate=?6,yinianrate=?7,ernianrate=?8,xiapu=?9,"
                                           "fongxian=?10  where code=?1"),
                            QVariantList{name} + weightParameters(weights));
    }
    // remember runs only after a successful write. fail() reads the error before the rollback
    // runs, so the message is that of the failing step.
    if (!written || !remember(name) || !m_db.commit()) {
        const Status status = fail();
        m_db.rollback();
        return status;
    }
    return Status::Done;
}

FormulaStore::Status FormulaStore::remove(const QString& name)
{
    if (name == DefaultFormulaName)
        return Status::DefaultProtected;
    if (!m_db.transaction())
        return fail();
    // A name without a row deletes nothing, yet the remembered formula is still reset and the
    // commit gives Done.
    if (!m_db.exec(QStringLiteral("delete from quanzhongcan where code=?"), {name}) || !remember(DefaultFormulaName) ||
        !m_db.commit()) {
        const Status status = fail();
        m_db.rollback();
        return status;
    }
    return Status::Done;
}
