#include "SkinWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class SkinWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void controlsArePickedByNameAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("skinned");
        QTest::newRow("button") << QStringLiteral("Command1") << true;
        QTest::newRow("text box") << QStringLiteral("Text9") << true;
        QTest::newRow("combo") << QStringLiteral("Combo2") << true;
        QTest::newRow("check") << QStringLiteral("Check12") << true;
        QTest::newRow("list inside a name") << QStringLiteral("ShortListBox") << true;
        QTest::newRow("dir inside a name") << QStringLiteral("Redirect") << true;
        QTest::newRow("text box named otherwise") << QStringLiteral("Amount") << false;
        QTest::newRow("label") << QStringLiteral("Label17") << false;
        QTest::newRow("grid") << QStringLiteral("MSHFlexGrid1") << false;
    }
    void controlsArePickedByNameAlone()
    {
        QFETCH(QString, name);
        QFETCH(bool, skinned);
        QCOMPARE(isSkinnedControlName(name), skinned);
    }

    void skinSheetsGoToTheWindowTheNamedControlsAndTheMenus()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("skin")));
        for (const auto& [file, sheet] : {std::pair{"window.qss", "QWidget { color: #010101; }"},
                                          std::pair{"controls.qss", "QWidget { color: #020202; }"},
                                          std::pair{"menu.qss", "QMenu { color: #030303; }"}}) {
            QFile out(folder.path() + QStringLiteral("/skin/") + QLatin1String(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(sheet);
        }
        QWidget window;
        auto* button = new QPushButton(&window);
        button->setObjectName(QStringLiteral("Command1"));
        auto* amount = new QLineEdit(&window);
        amount->setObjectName(QStringLiteral("Amount"));
        auto* label = new QLabel(&window);
        label->setObjectName(QStringLiteral("Label1"));
        auto* menu = new QMenu(&window);
        menu->setObjectName(QStringLiteral("kuaimenu"));

        SkinWindow(&window, folder.path() + QLatin1Char('/'));
        QVERIFY(window.styleSheet().contains(QStringLiteral("#010101")));
        QVERIFY(button->styleSheet().contains(QStringLiteral("#020202")));
        QVERIFY(amount->styleSheet().isEmpty());
        QVERIFY(label->styleSheet().isEmpty());
        QVERIFY(menu->styleSheet().contains(QStringLiteral("#030303")));
    }

    void missingSkinLeavesTheWindowAlone()
    {
        QTemporaryDir folder;
        QWidget window;
        auto* button = new QPushButton(&window);
        button->setObjectName(QStringLiteral("Command1"));
        SkinWindow(&window, folder.path() + QLatin1Char('/'));
        QVERIFY(window.styleSheet().isEmpty());
        QVERIFY(button->styleSheet().isEmpty());
    }
};

QTEST_MAIN(SkinWindowTest)
#include "SkinWindowTest.moc"
