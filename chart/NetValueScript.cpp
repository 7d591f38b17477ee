#include "NetValueScript.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cctype>
#include <cmath>

namespace {

constexpr qint64 MillisecondsPerDay = 24LL * 60 * 60 * 1000;
constexpr qint64 BeijingOffsetMs = 8LL * 60 * 60 * 1000;
constexpr qint64 UnixEpochJulianDay = 2440588;

bool isIdentifierByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Where the array assigned to the variable begins (its '['); -1 when the script assigns none.
qsizetype arrayStart(const QByteArray& script, const QByteArray& variable)
{
    for (qsizetype at = script.indexOf(variable); at >= 0; at = script.indexOf(variable, at + 1)) {
        const qsizetype end = at + variable.size();
        if ((at > 0 && isIdentifierByte(script.at(at - 1))) ||
            (end < script.size() && isIdentifierByte(script.at(end))))
            continue;
        qsizetype i = end;
        while (i < script.size() && std::isspace(static_cast<unsigned char>(script.at(i))))
            ++i;
        if (i >= script.size() || script.at(i) != '=')
            continue;
        ++i;
        while (i < script.size() && std::isspace(static_cast<unsigned char>(script.at(i))))
            ++i;
        if (i < script.size() && script.at(i) == '[')
            return i;
    }
    return -1;
}

// Where the array opened at `start` closes (its ']'), skipping brackets inside strings; -1 when the
// script ends first.
qsizetype arrayEnd(const QByteArray& script, qsizetype start)
{
    int depth = 0;
    bool inString = false;
    char quote = 0;
    for (qsizetype i = start; i < script.size(); ++i) {
        const char c = script.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                inString = false;
        } else if (c == '"' || c == '\'') {
            inString = true;
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

bool isPositiveNumber(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() > 0.0;
}

bool isMoment(const QJsonValue& value)
{
    // Whole milliseconds between the years 1900 and 2200: what a day of a fund's life can be.
    constexpr double Earliest = -2208988800000.0;
    constexpr double Latest = 7258118400000.0;
    return value.isDouble() && value.toDouble() >= Earliest && value.toDouble() <= Latest &&
           value.toDouble() == std::floor(value.toDouble());
}

} // namespace

QDate NetValueScript::beijingDate(qint64 milliseconds)
{
    const qint64 shifted = milliseconds + BeijingOffsetMs;
    const qint64 days =
        shifted >= 0 ? shifted / MillisecondsPerDay : -((-shifted + MillisecondsPerDay - 1) / MillisecondsPerDay);
    return QDate::fromJulianDay(UnixEpochJulianDay + days);
}

std::optional<NetValueHistory> NetValueScript::fail(const QString& message)
{
    m_error = message;
    return std::nullopt;
}

std::optional<NetValueHistory> NetValueScript::read(const QByteArray& script, const QString& code)
{
    m_error.clear();
    static const QRegularExpression codeAssignment(QStringLiteral(R"(\bfS_code\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch named = codeAssignment.match(QString::fromUtf8(script.left(4096)));
    if (named.hasMatch() && named.captured(1).trimmed() != code)
        return fail(QStringLiteral("网站送来的是基金 %1 的净值，不是 %2 的。").arg(named.captured(1), code));

    QJsonArray arrays[2];
    const QByteArray variables[2] = {QByteArrayLiteral("Data_netWorthTrend"), QByteArrayLiteral("Data_ACWorthTrend")};
    for (int v = 0; v < 2; ++v) {
        const QString name = QString::fromLatin1(variables[v]);
        const qsizetype start = arrayStart(script, variables[v]);
        if (start < 0)
            return fail(QStringLiteral("网站的答复里没有净值数据 %1，也许网站不认识基金 %2。").arg(name, code));
        const qsizetype end = arrayEnd(script, start);
        if (end < 0)
            return fail(QStringLiteral("网站的答复不完整：净值数据 %1 中途断了。").arg(name));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(script.mid(start, end - start + 1), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return fail(QStringLiteral("网站的净值数据 %1 格式不对：%2").arg(name, error.errorString()));
        arrays[v] = document.array();
    }
    const QJsonArray& unitValues = arrays[0];
    const QJsonArray& accumulatedValues = arrays[1];
    if (unitValues.isEmpty())
        return fail(QStringLiteral("网站没有基金 %1 的净值数据。").arg(code));

    const auto outOfOrder = [this](const QDate& date) {
        return fail(QStringLiteral("网站的净值数据日期顺序不对或有重复（%1）。").arg(date.toString(Qt::ISODate)));
    };

    const auto notADay = [this] { return fail(QStringLiteral("网站的净值数据里有不是日期的值。")); };

    QHash<QDate, std::optional<double>> accumulatedByDate;
    accumulatedByDate.reserve(accumulatedValues.size());
    QDate previous;
    for (const QJsonValue& entry : accumulatedValues) {
        const QJsonArray pair = entry.toArray();
        if (!isMoment(pair.at(0)))
            return notADay();
        if (pair.size() < 2 || (!pair.at(1).isNull() && !isPositiveNumber(pair.at(1))))
            return fail(QStringLiteral("网站的累计净值里有不是正数的值。"));
        const QDate date = beijingDate(qint64(pair.at(0).toDouble()));
        if (previous.isValid() && date <= previous)
            return outOfOrder(date);
        previous = date;
        accumulatedByDate.insert(date, pair.at(1).isNull() ? std::nullopt : std::optional(pair.at(1).toDouble()));
    }

    NetValueHistory history;
    history.reserve(unitValues.size());
    for (const QJsonValue& entry : unitValues) {
        const QJsonObject point = entry.toObject();
        const QJsonValue moment = point.value(QLatin1String("x"));
        const QJsonValue unit = point.value(QLatin1String("y"));
        if (!isMoment(moment))
            return notADay();
        if (!isPositiveNumber(unit))
            return fail(QStringLiteral("网站的单位净值里有不是正数的值。"));
        const QDate date = beijingDate(qint64(moment.toDouble()));
        if (!history.isEmpty() && date <= history.constLast().date)
            return outOfOrder(date);
        history.append({date, unit.toDouble(), accumulatedByDate.value(date)});
    }
    return history;
}
