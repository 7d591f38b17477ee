#include "TipsPages.h"

#include "Database.h"

namespace TipsPages {

std::optional<QStringList> load(Database& db)
{
    const auto pages = db.query(QStringLiteral("select neirong FROM help order by rowid asc"));
    if (!pages)
        return std::nullopt;
    QStringList texts;
    texts.reserve(pages->rowCount());
    for (const QVariantList& row : pages->rows)
        texts.append(row.value(0).toString());
    return texts;
}

bool shownAtStartup(Database& db)
{
    const auto setting = db.query(QStringLiteral("select help FROM banben"));
    if (!setting || setting->isEmpty())
        return true;
    return setting->value(0, 0).toLongLong() == 0;
}

bool skipFromNow(Database& db)
{
    return db.exec(QStringLiteral("update banben set help=1"));
}

} // namespace TipsPages
