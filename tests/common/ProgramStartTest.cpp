#include "ProgramStart.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class ProgramStartTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const auto translators = qApp->findChildren<QTranslator*>();
        for (QTranslator* translator : translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::c());
    }

    void qtTextsSpeakChineseWhateverTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("chosenLocale");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("no language set") << QStringLiteral("C") << QStringLiteral("zh_CN") << QStringLiteral("确定")
                                         << QStringLiteral("取消");
        QTest::newRow("English") << QStringLiteral("en_US") << QStringLiteral("zh_CN") << QStringLiteral("确定")
                                 << QStringLiteral("取消");
        QTest::newRow("traditional Chinese")
            << QStringLiteral("zh_TW") << QStringLiteral("zh_TW") << QStringLiteral("確定") << QStringLiteral("取消");
    }
    void qtTextsSpeakChineseWhateverTheSystemLanguage()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, chosenLocale);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QVERIFY(installQtTranslations(*qApp, chineseLocaleFor(QLocale(systemLocale))));
        QCOMPARE(QLocale().name(), chosenLocale);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), ok);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), cancel);
    }
};

QTEST_MAIN(ProgramStartTest)
#include "ProgramStartTest.moc"
