#include "ServiceAnswer.h"

#include <QTest>

class ServiceAnswerTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("funds");
        QTest::addColumn<int>("allPages");

        QTest::newRow("as the service writes it")
            << "var rankData = {datas:[\"1,a\",\"2,b\"],allRecords:2,pageIndex:1,pageNum:30000,allPages:1,allNum:9};"
            << QStringList{"1,a", "2,b"} << 1;
        QTest::newRow("further pages") << "var rankData={datas:['1,a'],allPages:3}" << QStringList{"1,a"} << 3;
        QTest::newRow("no page count means one page") << "{\"datas\":[\"1,a\"]}" << QStringList{"1,a"} << 1;
        QTest::newRow("blanks, line breaks, a trailing comma")
            << "\xEF\xBB\xBF var  rankData\n=\n{ datas : [ \"1,a\" , ] ,\n allPages : 1 , } ;\n"
            << QStringList{"1,a"} << 1;
        QTest::newRow("escapes") << "var r = {datas:[\"1,\\\"引\\\" \\\\ \\/ \\u4e2d \\x41 \\'\"]};"
                                 << QStringList{"1,\"引\" \\ / 中 A '"} << 1;
        QTest::newRow("other values are passed over")
            << "var r = {ErrCode:0,extra:{a:[1,{b:'x'}],c:null,d:true},datas:[\"1,a\"],rate:-1.5e3,allPages:2};"
            << QStringList{"1,a"} << 2;
    }
    void readsTheScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, funds);
        QFETCH(int, allPages);

        const ServiceAnswer answer = readServiceAnswer(script);

        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QCOMPARE(answer.funds, funds);
        QCOMPARE(answer.allPages, allPages);
    }

    // Read one by one, each string is handed on as it is reached, escapes resolved, and nothing is kept.
    void handsOnEachFundAsItIsRead()
    {
        const QString script = QStringLiteral("var r = {datas:[\"1,a\",'2,\\u4e2d\\\"b',\"3,c\"],allPages:2};");
        QStringList handed;
        const ServiceAnswer answer =
            readServiceAnswer(script, [&handed](QStringView fund) { handed.append(fund.toString()); });
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QCOMPARE(handed, (QStringList{"1,a", "2,中\"b", "3,c"}));
        QVERIFY(answer.funds.isEmpty());
        QCOMPARE(answer.allPages, 2);
    }

    void refusesAnythingElse_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");

        const QString whole = QStringLiteral("var rankData = {datas:[\"1,a\",\"2,b\"],allRecords:2,allPages:1};");
        QTest::newRow("empty body") << QString() << "答复不完整：在第 0 个字符处中断。";
        QTest::newRow("an HTML page") << "<html><title>404</title></html>"
                                      << "答复不是预期的脚本：第 1 个字符处有意外的内容。";
        QTest::newRow("strict JSON text of another kind") << "[1,2]"
                                                          << "答复不是预期的脚本：第 1 个字符处有意外的内容。";
        QTest::newRow("cut in a string") << whole.left(25) << "答复不完整：在第 25 个字符处中断。";
        QTest::newRow("cut after the list") << whole.left(37) << "答复不完整：在第 37 个字符处中断。";
        QTest::newRow("cut before the brace") << whole.left(whole.size() - 2) << "答复不完整";
        QTest::newRow("no datas") << "var rankData = {allRecords:0,pageIndex:1};"
                                  << "答复中没有基金列表（datas）。";
        QTest::newRow("access refused") << "var rankData = {ErrCode:-999,Data:\"无访问权限\"};"
                                        << "排行服务拒绝访问（ErrCode -999：无访问权限）。";
        QTest::newRow("another error code") << "var rankData = {ErrCode:-1};"
                                            << "排行服务答复出错（ErrCode -1）。";
        QTest::newRow("datas empty") << "var rankData = {datas:[],allRecords:0,allPages:0};"
                                     << "答复中的基金列表（datas）是空的。";
        QTest::newRow("datas not a list") << "var r = {datas:\"1,a\"};"
                                          << "答复中的基金列表（datas）不是一列文字。";
        QTest::newRow("a number among the funds") << "var r = {datas:[\"1,a\",2]};"
                                                  << "答复中的基金列表（datas）不是一列文字。";
        QTest::newRow("page count not a number") << "var r = {datas:[\"1,a\"],allPages:\"2\"};"
                                                 << "答复中的 allPages 不是数字。";
        QTest::newRow("negative page count") << "var r = {datas:[\"1,a\"],allPages:-2};"
                                             << "答复中的 allPages 不是有效的数目：-2";
        QTest::newRow("fractional page count") << "var r = {datas:[\"1,a\"],allPages:1.5};"
                                               << "答复中的 allPages 不是有效的数目：1.5";
        QTest::newRow("more after the object")
            << whole + "alert(1);"
            << QStringLiteral("答复不是预期的脚本：第 %1 个字符处有意外的内容。").arg(whole.size() + 1);
        QTest::newRow("unquoted quote in a name") << "var r = {datas:[\"1,a\"b\"]};"
                                                  << "答复不是预期的脚本：第 22 个字符处有意外的内容。";
        QTest::newRow("line break in a string") << "var r = {datas:[\"1,a\nb\"]};"
                                                << "答复不是预期的脚本：第 21 个字符处有意外的内容。";
        QTest::newRow("bad escape") << "var r = {datas:[\"\\u12g4\"]};"
                                    << "答复不是预期的脚本：第 22 个字符处有意外的内容。";
        QTest::newRow("a call, not a value") << "var r = {datas:f()};"
                                             << "答复中的基金列表（datas）不是一列文字。";
        QTest::newRow("two lists") << "var r = {datas:[\"1,a\"],allPages:1,datas:[\"2,b\"]};"
                                   << "答复中有两个基金列表（datas）。";
        QTest::newRow("deep nesting") << "var r = {x:" + QString(100000, QLatin1Char('[')) << "答复嵌套过深。";
    }
    void refusesAnythingElse()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);

        const ServiceAnswer answer = readServiceAnswer(script);

        QVERIFY2(answer.error.startsWith(error), qPrintable(answer.error));
        QVERIFY(answer.funds.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ServiceAnswerTest)
#include "ServiceAnswerTest.moc"
