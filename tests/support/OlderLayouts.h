#pragma once

#include <QString>

// Statements that turn a copy of the shipped database into a file as an older program wrote it, for the
// tests of the upgrade at start and of restoring an old backup.

// The confirmed shares and recorded payouts of imported statements, which files before layout version 6 lack.
inline const QString WithoutImports =
    QStringLiteral("DROP TRIGGER goumaifene_purchase_gone; DROP TRIGGER goumaifene_purchase_changed;"
                   "DROP TABLE goumaifene; DROP TABLE fenhongjilu;");
// The histories as files before layout version 5 keep them: without the trading-day mark.
inline const QString WithoutTradingDays =
    WithoutImports + QStringLiteral("DROP TABLE jingzhib;"
                                    "CREATE TABLE jingzhib (code TEXT, riqi TEXT, unitvalue REAL, leijivalue REAL,"
                                    " PRIMARY KEY (code, riqi)) WITHOUT ROWID;");
// The tables of the backtest's date ranges, which files before layout version 4 lack.
inline const QString WithoutRanges =
    WithoutTradingDays + QStringLiteral("DROP TABLE qujiangengxin; DROP TABLE qujianb; DROP TABLE qujianjijin;");
// The tables of the holdings ledger, which files before layout version 3 lack.
inline const QString WithoutLedger =
    WithoutRanges + QStringLiteral("DROP TABLE maichub; DROP TABLE fenhongb; DROP TABLE dingtoub;"
                                   "DROP TABLE dingtoutiaoguo; DROP TABLE fenhongfangshi;");
// A file as a program before the net-value histories wrote it.
inline const QString FirstLayout =
    WithoutLedger + QStringLiteral("DROP TABLE jingzhib; DROP TABLE jingzhigengxin; PRAGMA user_version = 0;");
// A file as the first program with net-value histories wrote it, holding one fund's history.
inline const QString HistoryWithIndexLayout =
    WithoutLedger +
    QStringLiteral(
        "DROP TABLE jingzhib;"
        "CREATE TABLE jingzhib (code TEXT, riqi TEXT, unitvalue REAL, leijivalue REAL);"
        "CREATE UNIQUE INDEX jingzhib_code_riqi ON jingzhib (code, riqi);"
        "INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51), ('000001', '2024-07-03', 1.02, NULL);"
        "PRAGMA user_version = 1;");
