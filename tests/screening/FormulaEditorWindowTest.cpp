/*
 * Drives the formula editor window through its named child widgets against a fixture database,
 * covering how it opens, saves, deletes and shows weight formulas. Prompts are recorded by the
 * fixture instead of shown. A question with no queued answer counts as Cancel, so a test enqueues
 * `true` to confirm. The helpers read the nine weight boxes and seven ticks in one fixed order,
 * click buttons by name, and list the stored formula names in rowid order. Each test builds its
 * own `WindowTestContext`, so no state carries over between tests.
 */
#include "FormulaEditorWindow.h"
#include "FormulaStore.h"
#include "WindowTestContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Text1..Text9 hold the nine `FormulaWeights` fields in order, but the list puts Text1 after
// Text7. For example, saved weights {0,0,2.5,0,0,1,1,3,-4} read back as 0,2.5,0,0,1,1,0,3,-4.
QStringList weightBoxes(QWidget& window)
{
    QStringList texts;
    for (const char* name : {"Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text1", "Text8", "Text9"})
        texts.append(child<QLineEdit>(window, name)->text());
    return texts;
}

// Check1..Check7 pair with Text1..Text7, and Text8 and Text9 have no tick. A box is ticked exactly
// when its weight is non-zero, so for {0,0,2.5,0,0,1,1,…} only Check3, Check6 and Check7 are
// ticked.
QList<bool> ticks(QWidget& window)
{
    QList<bool> ticked;
    for (const char* name : {"Check2", "Check3", "Check4", "Check5", "Check6", "Check7", "Check1"})
        ticked.append(child<QCheckBox>(window, name)->isChecked());
    return ticked;
}

void click(QWidget& window, const char* button)
{
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

// Rowid order is insertion order here, so a formula that is overwritten in place keeps its
// position in this list.
QStringList formulaNames(const TestDatabase& database)
{
    QStringList names;
    const QueryResult rows = database.query(QStringLiteral("select code from quanzhongcan order by rowid"));
    for (const QVariantList& row : rows.rows)
        names.append(row.value(0).toString());
    return names;
}

} // namespace

class FormulaEditorWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void loadShowsRememberedFormula();
    void saveRules();
    void deleteRules();
    void showUnknownNameKeepsBoxes();
};

void FormulaEditorWindowTest::loadShowsRememberedFormula()
{
    WindowTestContext fixture;
    {
        // The store's save also records the name as remembered, which is why the window opens on
        // it.
        Database db = fixture.database.open();
        FormulaStore store(db);
        QCOMPARE(store.save(QStringLiteral("稳健"), FormulaWeights{0, 0, 2.5, 0, 0, 1, 1, 3, -4}),
                 FormulaStore::Status::Done);
    }
    FormulaEditorWindow window(fixture.context);
    QCOMPARE(window.objectName(), QStringLiteral("Form8"));
    QCOMPARE(window.windowTitle(), QStringLiteral("加权筛选法--编辑筛选公式"));
    QCOMPARE(fixture.prompt.shown.size(), 0);
    auto* formula = child<QComboBox>(window, "Combo1");
    QCOMPARE(formula->currentText(), QStringLiteral("稳健"));
    // Two entries: the shipped default formula and the one just saved.
    QCOMPARE(formula->count(), 2);
    QCOMPARE(weightBoxes(window), QStringList({"0", "2.5", "0", "0", "1", "1", "0", "3", "-4"}));
    QCOMPARE(ticks(window), QList<bool>({false, true, false, false, true, true, false}));
    QCOMPARE(child<QCheckBox>(window, "Check4")->text(), QStringLiteral("三月增长率"));
    QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("权重"));
    QVERIFY(child<QLabel>(window, "Label5")->text().startsWith(QStringLiteral("    使用说明：本筛选法")));
    QCOMPARE(child<QPushButton>(window, "Command4")->text(), QStringLiteral("删 除"));

    window.show();
    // The window is shown first so that Command3, which hides it, can be seen turning visibility
    // off.
    click(window, "Command3");
    QVERIFY(!window.isVisible());
}

void FormulaEditorWindowTest::saveRules()
{
    WindowTestContext fixture;
    FormulaEditorWindow window(fixture.context);
    // The shipped default formula holds the designed box values.
    QCOMPARE(weightBoxes(window), QStringList({"15", "6", "3", "2", "1", "0", "0", "10", "10"}));
    auto* formula = child<QComboBox>(window, "Combo1");

    // The default name and an empty name are each refused with one prompt, and nothing is written.
    formula->setEditText(QStringLiteral("默认股票型"));
    click(window, "Command2");
    formula->setEditText(QString());
    click(window, "Command2");
    QCOMPARE(fixture.prompt.texts(),
             QStringList({"默认方案不可更改,请重新输入一个名字．!", "请为筛选方案取一个名字!"}));
    QCOMPARE(formulaNames(fixture.database), QStringList({"默认股票型"}));

    formula->setEditText(QStringLiteral("进取'型"));
    child<QLineEdit>(window, "Text2")->setText(QStringLiteral("abc")); // ticked, not a number: 0
    // The leading blank still parses, so this box saves 7.5.
    child<QLineEdit>(window, "Text3")->setText(QStringLiteral(" 7.5"));
    child<QLineEdit>(window, "Text1")->setText(QStringLiteral("30")); // three years, not ticked: 0
    // Ticking Check7 makes Text7's 4 count. Text4 to Text6 and Text8 keep their defaults 3, 2, 1
    // and 10, and Text9 gives -2. That yields {0,0,7.5,3,2,1,4,10,-2}.
    child<QCheckBox>(window, "Check7")->setChecked(true);
    child<QLineEdit>(window, "Text7")->setText(QStringLiteral("4"));
    child<QLineEdit>(window, "Text9")->setText(QStringLiteral("-2"));
    click(window, "Command2");
    QCOMPARE(fixture.prompt.lastText(), QStringLiteral("筛选方案保存为'进取'型'!"));
    QCOMPARE(formulaNames(fixture.database), QStringList({"默认股票型", "进取'型"}));
    QCOMPARE(formula->count(), 1); // the list is refreshed only by a new load

    Database db = fixture.database.open();
    FormulaStore store(db);
    FormulaWeights saved;
    QCOMPARE(store.find(QStringLiteral("进取'型"), saved), FormulaStore::Status::Done);
    QCOMPARE(saved, (FormulaWeights{0, 0, 7.5, 3, 2, 1, 4, 10, -2}));
    // A save made from the window also becomes the remembered name.
    QCOMPARE(store.rememberedName(), QStringLiteral("进取'型"));

    // Saving again overwrites without a question.
    child<QLineEdit>(window, "Text8")->setText(QStringLiteral("1"));
    click(window, "Command2");
    // The fourth prompt is the saved notice, so overwriting asks nothing first.
    QCOMPARE(fixture.prompt.shown.size(), 4);
    QCOMPARE(store.find(QStringLiteral("进取'型"), saved), FormulaStore::Status::Done);
    // Text8 feeds the `xiapu` field.
    QCOMPARE(saved.xiapu, 1.0);
    QCOMPARE(formulaNames(fixture.database), QStringList({"默认股票型", "进取'型"}));
}

void FormulaEditorWindowTest::deleteRules()
{
    WindowTestContext fixture;
    {
        Database db = fixture.database.open();
        FormulaStore store(db);
        QCOMPARE(store.save(QStringLiteral("短线"), FormulaWeights{.zhourate = 1}), FormulaStore::Status::Done);
    }
    FormulaEditorWindow window(fixture.context);
    auto* formula = child<QComboBox>(window, "Combo1");
    // The store remembered 短线 when it saved it, so the window opens on it.
    QCOMPARE(formula->currentText(), QStringLiteral("短线"));

    formula->setEditText(QStringLiteral("默认股票型"));
    click(window, "Command4");
    QCOMPARE(fixture.prompt.texts(), QStringList({"默认方案无法删除!"}));

    formula->setEditText(QStringLiteral("短线"));
    click(window, "Command4"); // answered Cancel
    QCOMPARE(fixture.prompt.lastText(), QStringLiteral("确实要删除本筛选方案吗?"));
    QCOMPARE(formulaNames(fixture.database), QStringList({"默认股票型", "短线"}));

    // The queued `true` answers the next question with Yes.
    fixture.prompt.questionAnswers.enqueue(true);
    click(window, "Command4");
    // A confirmed delete adds only its question, with no notice afterwards.
    QCOMPARE(fixture.prompt.shown.size(), 3);
    QCOMPARE(formulaNames(fixture.database), QStringList({"默认股票型"}));
    // Unlike save, delete reloads the list and puts the default formula back into the boxes.
    QCOMPARE(formula->currentText(), QStringLiteral("默认股票型"));
    QCOMPARE(formula->count(), 1);
    QCOMPARE(weightBoxes(window).first(), QStringLiteral("15"));
}

void FormulaEditorWindowTest::showUnknownNameKeepsBoxes()
{
    WindowTestContext fixture;
    FormulaEditorWindow window(fixture.context);
    child<QLineEdit>(window, "Text4")->setText(QStringLiteral("99"));
    const QStringList before = weightBoxes(window);

    // Showing an unknown name prompts once and leaves the edited boxes, including Text4's 99,
    // untouched.
    child<QComboBox>(window, "Combo1")->setEditText(QStringLiteral("无此方案"));
    click(window, "Command1");
    QCOMPARE(fixture.prompt.texts(), QStringList({"筛选方案名称错误,请重新选择!"}));
    QCOMPARE(weightBoxes(window), before);

    // The name is trimmed before lookup, so the blanks still find the default formula. Its 3
    // replaces the 99 without any prompt.
    child<QComboBox>(window, "Combo1")->setEditText(QStringLiteral("  默认股票型 "));
    click(window, "Command1");
    QCOMPARE(fixture.prompt.shown.size(), 1);
    QCOMPARE(child<QLineEdit>(window, "Text4")->text(), QStringLiteral("3"));
}

QTEST_MAIN(FormulaEditorWindowTest)
#include "FormulaEditorWindowTest.moc"
