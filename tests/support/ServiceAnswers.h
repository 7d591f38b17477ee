#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Ranking service answers for tests and benchmarks: the hand-made fixtures in tests/data/service and
// synthetic answers of any size, laid out like the real ones.
namespace ServiceAnswers {

inline QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/service/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fund record with every figure derived from its number, so that each fund's values differ.
inline QString record(int number)
{
    QStringList fields{QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')),
                       QStringLiteral("服务基金%1").arg(number), QStringLiteral("FWJJ%1").arg(number),
                       QStringLiteral("2026-12-11"),
                       QStringLiteral("1.%1").arg(number % 10000, 4, 10, QLatin1Char('0'))};
    for (int field = 5; field <= 15; ++field)
        fields.append(QStringLiteral("%1.%2").arg(number % 97 - 40).arg(field));
    fields << QStringLiteral("2010-01-01") << QStringLiteral("1") << QStringLiteral("3.21") << QStringLiteral("1.50%")
           << QStringLiteral("0.15%") << QStringLiteral("1") << QStringLiteral("0.15%") << QStringLiteral("1")
           << QString();
    return fields.join(QLatin1Char(','));
}

// The script the service answers for these records.
inline QByteArray answer(const QStringList& records, int allPages = 1, int pageIndex = 1)
{
    QString datas;
    for (const QString& text : records)
        datas += (datas.isEmpty() ? QStringLiteral("\"") : QStringLiteral(",\"")) + text + QLatin1Char('"');
    return QStringLiteral("var rankData = {datas:[%1],allRecords:%2,pageIndex:%3,pageNum:30000,allPages:%4,allNum:%2};")
        .arg(datas)
        .arg(records.size())
        .arg(pageIndex)
        .arg(allPages)
        .toUtf8();
}

// An answer listing the funds numbered first, first + 1, ...
inline QByteArray answerOf(int funds, int first = 1)
{
    QStringList records;
    for (int i = 0; i < funds; ++i)
        records.append(record(first + i));
    return answer(records);
}

} // namespace ServiceAnswers
