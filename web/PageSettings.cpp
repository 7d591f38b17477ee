#include "PageSettings.h"

#include "Database.h"

namespace
{

std::optional<PageSettings> readPageSettings(Database& db, const QString& sql)
{
    const auto result = db.query(sql);
    if (!result)
        return std::nullopt;
    // An empty settings table leaves the defaults: no address, no offset.
    return PageSettings{result->value(0, 0).toString(), result->value(0, 1).toDouble()};
}

} // namespace

std::optional<PageSettings> fundInfoPageSettings(Database& db)
{
    return readPageSettings(db, QStringLiteral("select gaikuangurl,gkgundong FROM banben"));
}

std::optional<PageSettings> quotesPageSettings(Database& db)
{
    auto settings = readPageSettings(db, QStringLiteral("select rihqurl,hqgundong FROM banben"));
    if (settings)
        settings->address = settings->address.trimmed();
    return settings;
}
