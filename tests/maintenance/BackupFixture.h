#pragma once

#include "Database.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A program folder whose database holds funds and a watch list, and an empty folder for backups.
struct BackupFixture {
    TestDatabase database;
    QTemporaryDir backups;

    // Fills the summary with `funds` funds (enough to spread over many pages), watches one of them and keeps a
    // ledger of it: a sale, a plan, a purchase with confirmed shares and a recorded payout.
    bool fill(int funds = 2000) const
    {
        return database.exec(QStringLiteral("insert into newguizongb(code,name,unitvalue,yinianrate) "
                                            "with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                                            "select printf('%06d',i), ?||i, 1+i/1000.0, i%97 from n"),
                             {funds, QStringLiteral("测试基金")}) &&
               database.exec(QStringLiteral("insert into guanzhub(code,name,riqi,guanzhuchd) values(?,?,?,?)"),
                             {QStringLiteral("000007"), QStringLiteral("测试基金7"),
                              QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("☆")}) &&
               database.exec(QStringLiteral("insert into maichub(code,riqi,fene,shuhuifei) values(?,?,?,?)"),
                             {QStringLiteral("000007"), QStringLiteral("2026-03-02"), 100.0, 0.5}) &&
               database.exec(QStringLiteral("insert into dingtoub(code,name,jine,zhouqi,ri,kaishi,shengoufei,"
                                            "shuhuifei) values(?,?,?,?,?,?,?,?)"),
                             {QStringLiteral("000007"), QStringLiteral("测试基金7"), 500.0, 3, 8,
                              QStringLiteral("2026-01-08"), 0.15, 0.5}) &&
               database.exec(QStringLiteral("insert into goumaib(riqi,code,name,zongjine) values(?,?,?,?)"),
                             {QStringLiteral("2026-02-02 00:00:00"), QStringLiteral("000007"),
                              QStringLiteral("测试基金7"), 1000.0}) &&
               database.exec(QStringLiteral("insert into goumaifene(goumai,fene) select max(rowid), ? from goumaib"),
                             {987.65}) &&
               database.exec(QStringLiteral("insert into fenhongjilu(code,riqi,jine,fene) values(?,?,?,?)"),
                             {QStringLiteral("000007"), QStringLiteral("2026-03-01"), 12.5, QVariant()});
    }
    QString backupFolder() const { return backups.path() + QLatin1Char('/'); }
    QString backupFile() const { return backupFolder() + QStringLiteral("jijindata.rdlc"); }
};

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every row of every table of the fund database, one text per row, in a fixed order; empty when the file
// does not open with the key.
inline QStringList databaseContents(const QString& path, const QString& key)
{
    Database db;
    if (!db.open(path, key))
        return {};
    static const QStringList queries = {
        QStringLiteral("select * from banben order by rowid"),
        QStringLiteral("select * from newguizongb order by rowid"),
        QStringLiteral("select * from guanzhub order by rowid"),
        QStringLiteral("select * from goumaib order by rowid"),
        QStringLiteral("select * from quanzhongcan order by rowid"),
        QStringLiteral("select * from help order by rowid"),
        QStringLiteral("select * from shaijijinurl order by rowid"),
        QStringLiteral("select * from jijinleibie order by rowid"),
    };
    QStringList contents;
    for (const QString& sql : queries) {
        const auto result = db.query(sql);
        if (!result)
            return {};
        contents.append(sql);
        for (const QVariantList& row : result->rows) {
            QStringList values;
            for (const QVariant& value : row)
                values.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
            contents.append(values.join(QLatin1Char('|')));
        }
    }
    return contents;
}

// Whether the file is stored as plain SQLite, readable without the key.
inline bool isPlainSqlite(const QString& path)
{
    return fileBytes(path).startsWith(QByteArrayLiteral("SQLite format 3"));
}

// The names in a folder, hidden ones included.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
