/*
 * Checks the key-and-value rows of a variation, one row per key, against the --vary text the
 * command reads. It covers the keys offered for each screen kind, how rows are joined into
 * variation text, and that rows give the same settings as that text. It also checks that the base
 * setting is added when the settings lack it, and that bad rows are refused with the command's
 * message. Settings are compared by their texts, in order.
 */
#include "SettingVariation.h"
#include "ScreenArguments.h"

#include <QTest>

namespace {

using Rows = QList<SettingVariation::Row>;

// Weighted rule with only the one-year weight at 1; other fields keep the BacktestRule defaults.
// It serves as the base wherever a weighted rule is needed.
BacktestRule weightedOneYear()
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Weighted;
    rule.weights.yinianrate = 1;
    return rule;
}

// Keeps only the texts, in order, so two sets of settings compare with one QCOMPARE; the error is
// not looked at.
QStringList textsOf(const SettingVariation::Settings& varied)
{
    QStringList texts;
    for (const SettingVariation::Setting& setting : varied.settings)
        texts.append(setting.text);
    return texts;
}

} // namespace

// What varies, written a row per key, as the backtest window offers it.
class SettingVariationTest : public QObject
{
    Q_OBJECT

private slots:
    // The keys offered are those --vary reads, in the order of the periods and of the rate columns.
    void offersTheKeysTheCommandReads()
    {
        // Keys come back in the order of the periods, so the key at index p must be the one the
        // parser maps to Rule4433::Period(p).
        const QStringList periods = SettingVariation::keysOf(BacktestRule::Kind::Rule4433);
        QCOMPARE(periods, (QStringList{"3y", "2y", "1y", "6m", "3m", "1m", "1w"}));
        for (int p = 0; p < periods.size(); ++p)
            QCOMPARE(ScreenArguments::periodOfKey(periods.at(p)), std::optional(Rule4433::Period(p)));
        const QStringList weighted = SettingVariation::keysOf(BacktestRule::Kind::Weighted);
        QCOMPARE(weighted, (QStringList{"top", "zhou", "yue", "sanyue", "liuyue", "yinian", "ernian", "sannian"}));
        // Each weighted key must be accepted with the value 1; the key is the failure message, so
        // a refused key is named.
        for (const QString& key : weighted)
            QVERIFY2(SettingVariation::vary(weightedOneYear(), key + QStringLiteral(":1")).error.isEmpty(),
                     qPrintable(key));
    }

    // Rows join as key:value with ';' in row order, values are trimmed, and rows whose value is
    // blank are dropped.
    void writesTheRowsWithValues_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("variation");
        QTest::newRow("range, list and off")
            << Rows{{"2y", "3-5"}, {"1y", "3,4,6"}, {"6m", "off"}} << "2y:3-5;1y:3,4,6;6m:off";
        // " 3-5 " is trimmed to "3-5"; the empty and the whitespace-only rows leave nothing
        // behind.
        QTest::newRow("empty rows left out") << Rows{{"3y", ""}, {"2y", " 3-5 "}, {"1y", "  "}} << "2y:3-5";
        QTest::newRow("weighted") << Rows{{"top", "10,20"}, {"zhou", "0,5,15"}} << "top:10,20;zhou:0,5,15";
        // When every row is empty the text is empty, not a lone separator.
        QTest::newRow("nothing") << Rows{{"top", ""}, {"zhou", ""}} << "";
    }
    void writesTheRowsWithValues()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, variation);
        QCOMPARE(SettingVariation::variationOf(rows), variation);
    }

    // The rows give the settings --vary gives for the same text, or the command's refusal.
    void variesAsTheCommand_data()
    {
        QTest::addColumn<BacktestRule>("base");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("commandVariation");
        QTest::addColumn<int>("count");
        QTest::newRow("list") << BacktestRule{} << Rows{{"2y", "3,4,6"}} << "2y:3,4,6" << 3;
        // Keys may also be separated by ',' in the command text; ranges of 3 and 2 values multiply
        // to 3 × 2 = 6 settings.
        QTest::newRow("range in two rows")
            << BacktestRule{} << Rows{{"2y", "3-5"}, {"1y", "3-4"}} << "2y:3-5,1y:3-4" << 6;
        // "off" counts as a value of its own, so "off,3" gives 2 settings.
        QTest::newRow("off") << BacktestRule{} << Rows{{"1w", "off,3"}} << "1w:off,3" << 2;
        // Two tops times three zhou weights give 2 × 3 = 6 settings.
        QTest::newRow("weighted") << weightedOneYear() << Rows{{"top", "10,20"}, {"zhou", "0,5,15"}}
                                  << "top:10,20;zhou:0,5,15" << 6;
    }
    void variesAsTheCommand()
    {
        QFETCH(BacktestRule, base);
        QFETCH(Rows, rows);
        QFETCH(QString, commandVariation);
        QFETCH(int, count);
        // Rows must vary without error, to the expected count, and to the same texts in the same
        // order as vary on the equivalent text.
        const SettingVariation::Settings fromRows = SettingVariation::varyRows(base, rows);
        QVERIFY2(fromRows.error.isEmpty(), qPrintable(fromRows.error));
        QCOMPARE(fromRows.settings.size(), count);
        QCOMPARE(textsOf(fromRows), textsOf(SettingVariation::vary(base, commandVariation)));
    }

    // Rows without values leave the base setting as it is: it alone is compared.
    void emptyRowsGiveTheBase()
    {
        const BacktestRule base = weightedOneYear();
        // Unlike an empty --vary text, which the command refuses, blank rows are no error: they
        // give the base setting alone.
        const SettingVariation::Settings varied = SettingVariation::varyRows(base, {{"top", ""}, {"zhou", " "}});
        QVERIFY(varied.error.isEmpty());
        QCOMPARE(textsOf(varied), QStringList{SettingVariation::textOf(base)});
    }

    // A comparison always runs the setting it started from: after the varied ones when they do not give it,
    // once and in its place when they do.
    void addsTheBaseWhenTheSettingsLackIt_data()
    {
        QTest::addColumn<QString>("variation");
        QTest::addColumn<QStringList>("compared");
        // The base ticks 2y:4, 1y:4, 6m:3, 3m:3, 1m:3.
        QTest::newRow("base not varied to")
            << "2y:5-6"
            << QStringList{"2y:5,1y:4,6m:3,3m:3,1m:3", "2y:6,1y:4,6m:3,3m:3,1m:3", "2y:4,1y:4,6m:3,3m:3,1m:3"};
        // The range 3-5 includes the base's 4, so the base is not appended a second time; it keeps
        // its place second.
        QTest::newRow("base among them") << "2y:3-5"
                                         << QStringList{"2y:3,1y:4,6m:3,3m:3,1m:3", "2y:4,1y:4,6m:3,3m:3,1m:3",
                                                        "2y:5,1y:4,6m:3,3m:3,1m:3"};
        // With no variation, withBase gets an empty list and gives the base alone.
        QTest::newRow("nothing varied") << "" << QStringList{"2y:4,1y:4,6m:3,3m:3,1m:3"};
    }
    void addsTheBaseWhenTheSettingsLackIt()
    {
        QFETCH(QString, variation);
        QFETCH(QStringList, compared);
        const BacktestRule base;
        // vary is called only for a non-empty variation, since it refuses empty text.
        const SettingVariation::Settings varied =
            variation.isEmpty() ? SettingVariation::Settings{} : SettingVariation::vary(base, variation);
        QVERIFY2(varied.error.isEmpty(), qPrintable(varied.error));
        QStringList texts;
        for (const SettingVariation::Setting& setting : SettingVariation::withBase(base, varied.settings))
            texts.append(setting.text);
        QCOMPARE(texts, compared);
    }

    void refusesBadRows_data()
    {
        QTest::addColumn<BacktestRule>("base");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown text") << BacktestRule{} << Rows{{"2y", "abc"}} << "2y 的分母 abc 不可能";
        // A row's value may not hold another key, even though the joined text "2y:3, 1y:4" would
        // read as two keys.
        QTest::newRow("another key in a row")
            << BacktestRule{} << Rows{{"2y", "3, 1y:4"}, {"1y", ""}} << "2y 的值 3, 1y:4 里不能有“:”";
        // 10 × 10 × 10 × 10 × 2 = 20000 settings, above the limit of 10000.
        QTest::newRow("too many settings")
            << BacktestRule{} << Rows{{"2y", "1-10"}, {"1y", "1-10"}, {"6m", "1-10"}, {"3m", "1-10"}, {"1m", "1-2"}}
            << "给出的设置超过 10000 个";
        QTest::newRow("weight no number")
            << weightedOneYear() << Rows{{"zhou", "5,x"}} << "zhou 的值 x 不是不小于 0 的数";
    }
    void refusesBadRows()
    {
        QFETCH(BacktestRule, base);
        QFETCH(Rows, rows);
        QFETCH(QString, message);
        const SettingVariation::Settings varied = SettingVariation::varyRows(base, rows);
        QVERIFY2(varied.error.contains(message), qPrintable(varied.error));
        // Refusals carry the command's prefix and give no settings at all, not part of a list.
        QVERIFY(varied.error.startsWith(QStringLiteral("--vary 不对：")));
        QVERIFY(varied.settings.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SettingVariationTest)
#include "SettingVariationTest.moc"
