/*
 * Wraps the SQLCipher build of SQLite behind Qt types. open() or create() must succeed before
 * anything else; a failed open closes the handle, so later calls fail with the not-open message.
 * query() collects every row into a QueryResult, forEachRow() streams them through a RowView, and
 * PreparedStatement keeps one compiled statement to run again with new bindings. Every path
 * compiles through compile(), which refuses more than one statement. Failures set m_error through
 * fail(), which returns false so a caller can return it directly.
 */
#include "Database.h"

#include "DatabaseKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <utility>

#include <sqlcipher/sqlite3.h>

namespace {

// Lets a unique_ptr finalize a statement on every early return.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// NULL variants bind as SQL NULL, every integer type (bool as 0 or 1) as int64, double and float
// as real, and QByteArray as a blob. Any other type binds its toString() as UTF-8 text.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because the local array dies when
        // this function returns.
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Binds every value; returns the first failing result code or SQLITE_OK.
int bindAll(sqlite3_stmt* statement, const QVariantList& params)
{
    // SQLite numbers parameters from 1, so params.at(0) binds to ?1.
    for (int i = 0; i < params.size(); ++i) {
        if (const int rc = bindValue(statement, i + 1, params.at(i)); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// SQLite's own words for a lock that outlasted the busy timeout are English and tell the user nothing;
// the lock is another program's write (Dravenor's summary, a restore) that ends shortly.
QString errorOf(sqlite3* db)
{
    // Masking keeps the primary code, so an extended code such as a busy-recovery variant still
    // counts as SQLITE_BUSY.
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QString::fromUtf8(DatabaseBusyText);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// How much of a refused statement's trailing text an error quotes.
constexpr qsizetype LongestQuotedSql = 80;

// The tables of the shipped database. A file without them is not this program's database, even when
// SQLite opens it: an empty file opens as an empty database. Tables that later versions add to the
// file themselves are not required here.
const QStringList ShippedTables{QStringLiteral("banben"),       QStringLiteral("newguizongb"),
                                QStringLiteral("guanzhub"),     QStringLiteral("goumaib"),
                                QStringLiteral("quanzhongcan"), QStringLiteral("help"),
                                QStringLiteral("shaijijinurl"), QStringLiteral("jijinleibie")};

// Returns the current row's cell in its stored type; NULL gives an invalid QVariant.
QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        // The byte count is taken after the text pointer, so it is the length of the UTF-8 form
        // and keeps any embedded zero bytes.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return QVariant();
    }
}

} // namespace

QVariant QueryResult::value(int row, int column) const
{
    // Out-of-range rows or columns answer an invalid variant, so a reader of an empty result gets
    // empty text or 0 instead of an assertion.
    if (row < 0 || row >= rows.size() || column < 0 || column >= columns.size())
        return QVariant();
    return rows.at(row).value(column);
}

Database::~Database()
{
    close();
}

// std::exchange leaves the source with a null handle, so its destructor closes nothing.
Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)), m_error(std::move(other.m_error)),
      m_failedOnContent(other.m_failedOnContent)
{}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // The current connection is closed first so that taking the other's handle does not leak
        // it.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        m_failedOnContent = other.m_failedOnContent;
    }
    return *this;
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Database::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool Database::open(const QString& path, const QString& passphrase)
{
    // Cleared on every attempt so a flag from an earlier open cannot describe this one.
    m_failedOnContent = false;
    const QFileInfo file(path);
    if (!file.exists())
        return fail(QStringLiteral("找不到数据库文件：%1").arg(QDir::toNativeSeparators(path)));
    if (!file.isFile())
        return fail(QStringLiteral("数据库路径不是文件：%1").arg(QDir::toNativeSeparators(path)));
    if (!openWith(path, passphrase, SQLITE_OPEN_READWRITE))
        return false;
    // Only open() checks the tables; create() makes an empty file that has none yet.
    return checkTables();
}

bool Database::checkTables()
{
    // Builds one placeholder per required table, so eight names give "in (?,?,?,?,?,?,?,?)". Table
    // names in sqlite_master are unique, so a count of eight means every one is present.
    QStringList marks;
    for (qsizetype i = 0; i < ShippedTables.size(); ++i)
        marks.append(QStringLiteral("?"));
    const auto found = query(
        QStringLiteral("select count(*) from sqlite_master where type='table' and name in (%1)").arg(marks.join(u',')),
        QVariantList(ShippedTables.begin(), ShippedTables.end()));
    if (found && found->value(0, 0).toInt() == ShippedTables.size())
        return true;
    // With no result the query itself failed and m_error already holds its reason; with a result,
    // the file is the wrong kind.
    const QString reason = found ? QStringLiteral("文件不是本程序的数据库") : m_error;
    m_failedOnContent = found.has_value();
    // Closing before failing keeps a wrong file from staying open. m_path survives close(), so the
    // message can still name the file.
    close();
    return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(m_path), reason));
}

bool Database::create(const QString& path, const QString& passphrase)
{
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("数据库文件已经存在：%1").arg(QDir::toNativeSeparators(path)));
    return openWith(path, passphrase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Database::openWith(const QString& path, const QString& passphrase, int flags)
{
    close();
    m_path = path;
    m_error.clear();
    sqlite3* db = nullptr;
    // NOMUTEX means SQLite does not serialize this connection, so it must not be used from two
    // threads at once.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; its message is taken before
        // the handle is closed.
        const QString reason = db ? errorOf(db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(path), reason));
    }
    m_db = db;
    // The file keeps SQLite's rollback journal rather than WAL: Dravenor writes the summary in one short
    // transaction that holds its cache until the commit, so a reader waits only for the commit (about a
    // tenth of a second, once a day), while WAL would put two more files beside the database that a
    // whole-file restore and the backups would have to carry along.
    sqlite3_busy_timeout(m_db, DatabaseBusyTimeoutMs);
    // An empty passphrase sets no key and opens the file as plain SQLite.
    if (!passphrase.isEmpty()) {
        const QByteArray key = rawDatabaseKey(passphrase);
        sqlite3_key(m_db, key.constData(), int(key.size()));
    }
    // The key is only checked when the first page is read.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLITE_NOTADB is what both a wrong key and a file that is no database produce, so
        // m_failedOnContent marks these apart from I/O or lock errors.
        const int code = sqlite3_errcode(m_db);
        m_failedOnContent = code == SQLITE_NOTADB;
        const QString reason =
            code == SQLITE_NOTADB ? QStringLiteral("文件不是本程序的数据库，或数据库密钥不符") : errorOf(m_db);
        close();
        return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(path), reason));
    }
    return true;
}

// Succeeds with a null statement when the text holds no statement at all, such as blanks or a
// comment.
bool Database::compile(const QString& sql, sqlite3_stmt** statement)
{
    *statement = nullptr;
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开"));
    const QByteArray text = sql.toUtf8();
    const char* const end = text.constData() + text.size();
    const char* rest = nullptr;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, &rest) != SQLITE_OK)
        return fail(errorOf(m_db));
    Statement compiled(raw);
    // SQLite compiles only the first statement and hands back the rest; a second statement would be
    // dropped without a word. What follows may only be blanks, semicolons and comments, which compile to
    // no statement.
    while (rest && rest < end) {
        sqlite3_stmt* further = nullptr;
        const char* next = nullptr;
        // Each remaining piece is compiled only to learn whether it is a real statement, then
        // finalized at once.
        const int rc = sqlite3_prepare_v2(m_db, rest, int(end - rest), &further, &next);
        sqlite3_finalize(further);
        if (rc != SQLITE_OK || further) {
            // SQLite passes over empty statements, and so does the quote.
            while (rest < end && (*rest == ';' || QChar::isSpace(uchar(*rest))))
                ++rest;
            QString trailing = QString::fromUtf8(rest, end - rest).trimmed();
            // Quotes longer than 80 characters are cut to 80 and end with an ellipsis.
            if (trailing.size() > LongestQuotedSql)
                trailing = trailing.left(LongestQuotedSql) + QStringLiteral("…");
            return fail(QStringLiteral("一次只能执行一条语句，后面还有：%1").arg(trailing));
        }
        // When SQLite consumes nothing, the loop stops instead of spinning on the same position.
        if (next == rest)
            break;
        rest = next;
    }
    *statement = compiled.release();
    return true;
}

// The parameter count SQLite reports is the highest index used, so "?1 and ?3" needs three values
// even though only two are named.
bool Database::prepareBound(const QString& sql, const QVariantList& params, sqlite3_stmt** statement)
{
    *statement = nullptr;
    sqlite3_stmt* raw = nullptr;
    if (!compile(sql, &raw))
        return false;
    Statement compiled(raw);
    // Blank text is a success with a null statement, which callers treat as a result without rows.
    if (!compiled) // only blanks or a comment
        return true;
    const int parameterCount = sqlite3_bind_parameter_count(raw);
    if (parameterCount != params.size())
        return fail(QStringLiteral("语句需要 %1 个参数，得到 %2 个").arg(parameterCount).arg(params.size()));
    if (bindAll(raw, params) != SQLITE_OK)
        return fail(errorOf(m_db));
    *statement = compiled.release();
    return true;
}

std::optional<QueryResult> Database::query(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* raw = nullptr;
    if (!prepareBound(sql, params, &raw))
        return std::nullopt;
    if (!raw)
        return QueryResult{};
    const Statement statement(raw);
    QueryResult result;
    const int columnCount = sqlite3_column_count(raw);
    result.columns.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(raw, c)));
    // Any step result other than a row or done drops the rows gathered so far and returns nullopt.
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            fail(errorOf(m_db));
            return std::nullopt;
        }
        QVariantList row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row.append(columnValue(raw, c));
        result.rows.append(std::move(row));
    }
    return result;
}

bool Database::forEachRow(const QString& sql, const QVariantList& params,
                          const std::function<void(const RowView&)>& visit)
{
    sqlite3_stmt* raw = nullptr;
    if (!prepareBound(sql, params, &raw))
        return false;
    if (!raw)
        return true;
    const Statement statement(raw);
    // The row is read live from the statement, so the views RowView::text returns point into
    // SQLite's memory and last only until visit returns.
    const RowView row(raw);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        visit(row);
    // fail() returns false, so an error step both records its message and makes the call false.
    return rc == SQLITE_DONE || fail(errorOf(m_db));
}

bool RowView::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

double RowView::toDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView RowView::text(int column) const
{
    // A NULL cell gives a null pointer and 0 bytes, which is an empty view.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

bool Database::exec(const QString& sql, const QVariantList& params)
{
    // Rows a statement returns are collected and discarded; only success counts.
    return query(sql, params).has_value();
}

std::optional<PreparedStatement> Database::prepare(const QString& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (!compile(sql, &raw))
        return std::nullopt;
    // Unlike query(), a blank statement is refused here, since there would be nothing to run.
    if (!raw) {
        fail(QStringLiteral("语句是空的"));
        return std::nullopt;
    }
    return PreparedStatement(raw);
}

PreparedStatement::~PreparedStatement()
{
    sqlite3_finalize(m_statement);
}

PreparedStatement::PreparedStatement(PreparedStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)), m_error(std::move(other.m_error))
{}

PreparedStatement& PreparedStatement::operator=(PreparedStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool PreparedStatement::run(const QVariantList& params)
{
    if (!m_statement) {
        m_error = QStringLiteral("语句没有准备好");
        return false;
    }
    if (sqlite3_bind_parameter_count(m_statement) != params.size()) {
        m_error = QStringLiteral("语句需要 %1 个参数，得到 %2 个")
                      .arg(sqlite3_bind_parameter_count(m_statement))
                      .arg(params.size());
        return false;
    }
    // Checking the count first keeps a short list from silently leaving later parameters bound to
    // old values.
    return bound(bindAll(m_statement, params)) && run();
}

bool PreparedStatement::bound(int resultCode)
{
    if (resultCode == SQLITE_OK)
        return true;
    m_error = m_statement ? errorOf(sqlite3_db_handle(m_statement)) : QStringLiteral("语句没有准备好");
    return false;
}

bool PreparedStatement::bindText(int index, QByteArrayView utf8)
{
    // Without a statement, SQLITE_MISUSE routes to bound(), which reports the not-ready message.
    return bound(m_statement ? sqlite3_bind_text(m_statement, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT)
                             : SQLITE_MISUSE);
}

bool PreparedStatement::bindDouble(int index, double value)
{
    return bound(m_statement ? sqlite3_bind_double(m_statement, index, value) : SQLITE_MISUSE);
}

bool PreparedStatement::bindNull(int index)
{
    return bound(m_statement ? sqlite3_bind_null(m_statement, index) : SQLITE_MISUSE);
}

bool PreparedStatement::run()
{
    if (!m_statement) {
        m_error = QStringLiteral("语句没有准备好");
        return false;
    }
    // Only SQLITE_DONE counts as success, so a statement that yields a row is reported as failed.
    const bool done = sqlite3_step(m_statement) == SQLITE_DONE;
    if (!done)
        m_error = errorOf(sqlite3_db_handle(m_statement));
    // Reset after every step, whether it succeeded or not, so the statement can run again; reset
    // keeps the bindings, so run() without parameters reuses the last ones.
    sqlite3_reset(m_statement);
    return done;
}

bool Database::execScript(const QString& sql)
{
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开"));
    // Unlike compile(), this runs every statement in the text and stops at the first failure;
    // statements before it stay done.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(errorOf(m_db));
    return true;
}

qint64 Database::lastInsertRowId() const
{
    // A closed database answers 0, so callers cannot tell it from a table with no insert.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

QString Database::cipherVersion()
{
    sqlite3* db = nullptr;
    // A throwaway in-memory connection asks the linked library for its cipher version without
    // touching any file.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return {};
    }
    QString version;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return version;
}
