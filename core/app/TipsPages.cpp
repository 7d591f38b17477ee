#include "TipsPages.h"

#include "BanbenRow.h"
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
    return !BanbenRow(db).tipsSkipped().value_or(false);
}

bool skipFromNow(Database& db)
{
    return BanbenRow(db).skipTips();
}

} // namespace TipsPages
