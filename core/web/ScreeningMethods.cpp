#include "ScreeningMethods.h"

#include "Database.h"
#include "ValueText.h"

namespace {

const QString EntrySeparator = QStringLiteral("   ");
constexpr int PrefixWithoutSeparator = 100;

ScreeningMethod methodOfRow(const QueryResult& result, int row)
{
    return {result.value(row, 0).toLongLong(), result.value(row, 1).toString(), result.value(row, 2).toString()};
}

} // namespace

std::optional<QList<ScreeningMethod>> loadScreeningMethods(Database& db)
{
    const auto result = db.query(QStringLiteral("select rowid as ID,name,shaijijinurl FROM shaijijinurl"));
    if (!result)
        return std::nullopt;
    QList<ScreeningMethod> methods;
    for (int row = 0; row < result->rowCount(); ++row)
        methods.append(methodOfRow(*result, row));
    return methods;
}

QString methodEntry(const ScreeningMethod& method)
{
    return QString::number(method.rowId) + EntrySeparator + method.name;
}

qint64 methodRowNumber(const QString& text)
{
    const qsizetype separator = text.indexOf(EntrySeparator);
    const qsizetype prefixLength = separator >= 0 ? separator + 1 : PrefixWithoutSeparator;
    return roundHalfEven(leadingNumber(text.left(prefixLength)));
}

std::optional<QString> methodAddress(Database& db, const QString& text)
{
    const auto result = db.query(QStringLiteral("select rowid as ID,name,shaijijinurl FROM shaijijinurl where rowid=?"),
                                 {methodRowNumber(text)});
    if (!result)
        return std::nullopt;
    return result->isEmpty() ? text : methodOfRow(*result, 0).url;
}
