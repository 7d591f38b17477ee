#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The rows a query returned. Column names are the names or aliases as written in the SELECT.
// Each value's type is its SQLite storage class: double for REAL, qlonglong for INTEGER,
// QString for TEXT, QByteArray for BLOB and a null QVariant for NULL.
class QueryResult
{
public:
    QStringList columns;
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columns.size()); }
    int columnIndex(const QString& name) const { return int(columns.indexOf(name)); }
    // Null when the row or column does not exist.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, columnIndex(column)); }
};

// The current row of a query being stepped, read in place: for reading many rows of known types
// without a QVariant per value.
class RowView
{
public:
    bool isNull(int column) const;
    double toDouble(int column) const;
    // UTF-8 bytes, valid until the next row.
    QByteArrayView text(int column) const;

private:
    friend class Database;
    explicit RowView(sqlite3_stmt* statement) : m_statement(statement) {}

    sqlite3_stmt* m_statement;
};

// A statement compiled once and run many times with new values, such as the insert of every row of
// a bulk import. It belongs to the connection that prepared it and must not outlive it.
class PreparedStatement
{
public:
    PreparedStatement() = default;
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    PreparedStatement(PreparedStatement&& other) noexcept;
    PreparedStatement& operator=(PreparedStatement&& other) noexcept;

    // Runs the statement once with these values; it must return no rows. Returns false and sets
    // errorString() when it fails.
    bool run(const QVariantList& params);

    // For writes of many rows where converting every value to a QVariant costs more than the write:
    // values bound one by one (index 1 is the first '?') stay bound for every later run() until bound
    // again. Each returns false and sets errorString() when it fails.
    bool bindText(int index, QByteArrayView utf8);
    bool bindDouble(int index, double value);
    bool bindNull(int index);
    // Runs the statement once with the values bound so far; it must return no rows.
    bool run();

    QString errorString() const { return m_error; }

private:
    friend class Database;
    explicit PreparedStatement(sqlite3_stmt* statement) : m_statement(statement) {}
    bool bound(int resultCode);

    sqlite3_stmt* m_statement = nullptr;
    QString m_error;
};

// One connection to an encrypted database file. Every value goes in as a bound parameter,
// never as SQL text. Every connection waits for a busy lock instead of failing with
// "database is locked", so Quillmere and a running Dravenor can share the file.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Opens an existing database file with the passphrase; an empty passphrase opens an unencrypted
    // file (used for comparisons only). A missing file is never created.
    // Returns false and sets errorString() (which names the file) when the file is missing,
    // is not a database, was encrypted with another key, or lacks the tables of the shipped database
    // (an empty file, another program's database). A refused file is left byte for byte as it was.
    bool open(const QString& path, const QString& passphrase);
    // Creates a new, empty encrypted database file; fails when the file already exists.
    bool create(const QString& path, const QString& passphrase);
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // query, forEachRow, exec and prepare take one statement: text after it other than blanks, semicolons
    // and comments (a second statement) is refused, nothing runs and errorString() quotes that text.
    // Several statements go through execScript.

    // Runs one statement. Returns nullopt and sets errorString() when it fails.
    std::optional<QueryResult> query(const QString& sql, const QVariantList& params = {});
    // Runs one statement and hands each row to `visit` as it is stepped. Returns false and sets
    // errorString() when it fails.
    bool forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const RowView&)>& visit);
    // Runs one statement that returns no rows. Returns false and sets errorString() when it fails.
    bool exec(const QString& sql, const QVariantList& params = {});
    // Compiles a statement for repeated runs. Returns nullopt and sets errorString() when it fails.
    std::optional<PreparedStatement> prepare(const QString& sql);
    // Runs a script of several statements without parameters (schema, seed).
    bool execScript(const QString& sql);

    bool transaction() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }
    bool commit() { return exec(QStringLiteral("COMMIT")); }
    bool rollback() { return exec(QStringLiteral("ROLLBACK")); }

    qint64 lastInsertRowId() const;
    int changes() const;
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // Whether the last open failed because the file is no database of this program or was written with
    // another key, as opposed to a missing file or one that another connection kept locked.
    bool openFailedOnContent() const { return m_failedOnContent; }
    sqlite3* handle() const { return m_db; }

    // The SQLCipher version the library reports, empty when the linked library is not SQLCipher.
    static QString cipherVersion();

private:
    // Compiles the one statement of `sql` into *statement, which the caller finalizes; null for only
    // blanks and comments. Returns false and sets errorString() when it fails or a second statement follows.
    bool compile(const QString& sql, sqlite3_stmt** statement);
    // Compiles the statement and binds its values into *statement, which the caller finalizes; null for a
    // statement of only blanks and comments. Returns false and sets errorString() when it fails.
    bool prepareBound(const QString& sql, const QVariantList& params, sqlite3_stmt** statement);
    bool openWith(const QString& path, const QString& passphrase, int flags);
    bool checkTables();
    bool fail(const QString& message);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_error;
    bool m_failedOnContent = false;
};

// Milliseconds a connection waits for another connection's lock before giving up.
inline constexpr int DatabaseBusyTimeoutMs = 10000;
// errorString() when another connection's lock outlasted the busy timeout.
inline constexpr const char* DatabaseBusyText = "数据正在更新，请稍后再试。";
