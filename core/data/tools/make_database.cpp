// Builds the shipped database: make_database <output> <schema.sql> <seed.sql>
// The file is encrypted with the default database key.
#include "Database.h"
#include "DatabaseKey.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

static QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: make_database <output> <schema.sql> <seed.sql>\n");
        return 2;
    }
    const QString output = args.at(1);
    // The database is built under a side name, and the real output is replaced only after every
    // step has succeeded.
    const QString partial = output + QStringLiteral(".partial");
    // Removes a partial file left by an earlier run, so create starts from nothing.
    QFile::remove(partial);
    Database db;
    // The && chain runs the schema before the seed data and stops at the first failure, whose text
    // is printed.
    bool ok = db.create(partial, defaultDatabaseKey()) && db.execScript(readText(args.at(2))) &&
              db.execScript(readText(args.at(3)));
    if (!ok) {
        std::fprintf(stderr, "make_database: %s\n", qPrintable(db.errorString()));
        return 1;
    }
    // The database is closed before the rename so the file on disk is complete.
    db.close();
    // QFile::rename does not overwrite an existing file, so the old output is removed first.
    QFile::remove(output);
    return QFile::rename(partial, output) ? 0 : 1;
}
