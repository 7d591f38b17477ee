#include "SchemaMigration.h"

#include "Database.h"

#include <array>

namespace {

// The step that brings a file from version N - 1 to version N is Steps[N - 1].
const std::array<const char*, CurrentLayoutVersion> Steps{
    // 1: the net-value histories of the chart window.
    "CREATE TABLE jingzhib (code TEXT, riqi TEXT, unitvalue REAL, leijivalue REAL);"
    "CREATE UNIQUE INDEX jingzhib_code_riqi ON jingzhib (code, riqi);"
    "CREATE TABLE jingzhigengxin (code TEXT PRIMARY KEY, gengxin TEXT);",
    // 2: the histories keyed by fund and day in one b-tree instead of a table and an index, which
    // halves the pages a history is written to.
    "CREATE TABLE jingzhib_keyed (code TEXT, riqi TEXT, unitvalue REAL, leijivalue REAL,"
    " PRIMARY KEY (code, riqi)) WITHOUT ROWID;"
    "INSERT INTO jingzhib_keyed SELECT code, riqi, unitvalue, leijivalue FROM jingzhib"
    " WHERE code IS NOT NULL AND riqi IS NOT NULL;"
    "DROP TABLE jingzhib;"
    "ALTER TABLE jingzhib_keyed RENAME TO jingzhib;",
    // 3: the holdings ledger: sales, the payouts and splits of the histories, regular-investment plans
    // with their skipped purchases, and whether a fund's payouts are reinvested.
    "CREATE TABLE maichub (id INTEGER PRIMARY KEY, code TEXT, riqi TEXT, fene REAL, shuhuifei REAL);"
    "CREATE TABLE fenhongb (code TEXT, riqi TEXT, leixing INTEGER, shuzhi REAL,"
    " PRIMARY KEY (code, riqi, leixing)) WITHOUT ROWID;"
    "CREATE TABLE dingtoub (id INTEGER PRIMARY KEY, code TEXT, name TEXT, jine REAL, zhouqi INTEGER,"
    " ri INTEGER, kaishi TEXT, jieshu TEXT, shengoufei REAL, shuhuifei REAL);"
    "CREATE TABLE dingtoutiaoguo (jihua INTEGER, riqi TEXT, PRIMARY KEY (jihua, riqi)) WITHOUT ROWID;"
    "CREATE TABLE fenhongfangshi (code TEXT PRIMARY KEY, zaitouzi INTEGER);",
    // 4: the ranking service's returns over past date ranges, for the backtest of the screens.
    "CREATE TABLE qujiangengxin (id INTEGER PRIMARY KEY, sd TEXT, ed TEXT, gengxin TEXT, UNIQUE (sd, ed));"
    "CREATE TABLE qujianb (qujian INTEGER, code TEXT, rate REAL, PRIMARY KEY (qujian, code)) WITHOUT ROWID;"
    "CREATE TABLE qujianjijin (code TEXT PRIMARY KEY, name TEXT, leibie INTEGER, chengli TEXT);",
    // 5: whether each day of a history was a trading day. Only the site's daily growth tells a holiday's
    // value apart, so the histories stored before are fetched again (their fetch times are forgotten); until
    // then only their weekend days count as closed.
    "ALTER TABLE jingzhib ADD COLUMN jiaoyiri INTEGER;"
    "DELETE FROM jingzhigengxin;",
    // 6: what imported statements confirmed: a purchase's shares, and payouts its fund's history lacks. The
    // shares sit beside the purchase list, which stays as it is, and leave with the purchase they belong to.
    "CREATE TABLE goumaifene (goumai INTEGER PRIMARY KEY, fene REAL);"
    "CREATE TRIGGER goumaifene_purchase_gone AFTER DELETE ON goumaib"
    " BEGIN DELETE FROM goumaifene WHERE goumai = old.rowid; END;"
    "CREATE TRIGGER goumaifene_purchase_changed AFTER UPDATE ON goumaib"
    " WHEN old.riqi IS NOT new.riqi OR old.code IS NOT new.code OR old.zongjine IS NOT new.zongjine"
    " BEGIN DELETE FROM goumaifene WHERE goumai = old.rowid; END;"
    "CREATE TABLE fenhongjilu (id INTEGER PRIMARY KEY, code TEXT, riqi TEXT, jine REAL, fene REAL);",
};

} // namespace

int SchemaMigration::version()
{
    const auto result = m_db.query(QStringLiteral("PRAGMA user_version"));
    if (!result || result->isEmpty())
        return -1;
    return result->value(0, 0).toInt();
}

bool SchemaMigration::run()
{
    m_error.clear();
    int found = version();
    if (found == CurrentLayoutVersion)
        return true;
    if (found < 0)
        return fail(QStringLiteral("读不出数据库文件 %1 的版本：%2").arg(m_db.path(), m_db.errorString()));
    if (found > CurrentLayoutVersion)
        return fail(QStringLiteral("数据库文件 %1 是较新版本的程序写的（数据版本 %2），本程序只认识到版本 %3。"
                                   "请安装新版本的程序，或者恢复一个旧的备份。")
                        .arg(m_db.path())
                        .arg(found)
                        .arg(CurrentLayoutVersion));
    if (!m_db.transaction())
        return fail(QStringLiteral("不能升级数据库文件 %1：%2").arg(m_db.path(), m_db.errorString()));
    // The other program may have upgraded the file while this one waited for the lock.
    found = version();
    bool ok = found >= 0 && found <= CurrentLayoutVersion;
    for (int step = found; ok && step < CurrentLayoutVersion; ++step)
        ok = m_db.execScript(QString::fromLatin1(Steps[size_t(step)]));
    // The version is a whole number of this program's own, never outside text.
    ok = ok && m_db.exec(QStringLiteral("PRAGMA user_version = %1").arg(CurrentLayoutVersion));
    if (!ok || !m_db.commit()) {
        const QString reason = m_db.errorString();
        m_db.rollback();
        return fail(QStringLiteral("不能升级数据库文件 %1：%2").arg(m_db.path(), reason));
    }
    return true;
}

bool SchemaMigration::fail(const QString& message)
{
    m_error = message;
    return false;
}
