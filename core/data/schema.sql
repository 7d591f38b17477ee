-- The shipped database of Quillmere and Dravenor, at layout version 6 (PRAGMA user_version).
-- A file of an older version (an older shipped file, a restored backup) is brought up to this layout
-- when either program starts, by the steps of data/SchemaMigration.cpp, in one transaction; a file of a
-- newer version is refused. Apart from those steps neither program creates, alters or drops a table of the file (the backtest
-- builds its as-of table among the connection's temporary ones).
CREATE TABLE banben (
    jijinshuju  TEXT,
    help        INTEGER,
    gaikuangurl TEXT,
    gkgundong   REAL,
    rihqurl     TEXT,
    hqgundong   REAL
);

CREATE TABLE newguizongb (
    code        TEXT,
    name        TEXT,
    ernianxing  TEXT,
    sannianxing TEXT,
    xianping    TEXT,
    xiapuping   TEXT,
    unitvalue   REAL,
    jinnianrate REAL,
    zhourate    REAL,
    yuerate     REAL,
    sanyuerate  REAL,
    liuyuerate  REAL,
    yinianrate  REAL,
    ernianrate  REAL,
    sannianrate REAL,
    zongrate    REAL,
    fongxian    REAL,
    xiapu       REAL,
    leibie      INTEGER,
    fengbi      INTEGER
);
CREATE INDEX newguizongb_code ON newguizongb (code);

CREATE TABLE guanzhub (
    code       TEXT,
    name       TEXT,
    riqi       TEXT,
    guanzhuchd TEXT
);

CREATE TABLE goumaib (
    riqi       TEXT,
    code       TEXT,
    name       TEXT,
    zongjine   REAL,
    shengoufei REAL,
    shuhuifei  REAL,
    goujinzhi  REAL,
    shujinzhi  REAL,
    shouyi     REAL
);

CREATE TABLE quanzhongcan (
    code        TEXT,
    sannianrate REAL,
    zhourate    REAL,
    yuerate     REAL,
    sanyuerate  REAL,
    liuyuerate  REAL,
    yinianrate  REAL,
    ernianrate  REAL,
    xiapu       REAL,
    fongxian    REAL,
    leibie      INTEGER,
    jiyi        TEXT
);

CREATE TABLE help (
    neirong TEXT
);

CREATE TABLE shaijijinurl (
    name         TEXT,
    shaijijinurl TEXT
);

CREATE TABLE jijinleibie (
    namestr TEXT,
    leibie  INTEGER
);

-- Daily net values of a fund as the fund-information site publishes them: one row per fund and day
-- (riqi yyyy-MM-dd, Beijing time), the unit value and the accumulated value (NULL when the site gives none),
-- and whether the exchanges traded that day (jiaoyiri 1, or 0 for the published value of a closed day;
-- NULL in a history stored before it was kept, where only a weekend counts as closed).
CREATE TABLE jingzhib (
    code       TEXT,
    riqi       TEXT,
    unitvalue  REAL,
    leijivalue REAL,
    jiaoyiri   INTEGER,
    PRIMARY KEY (code, riqi)
) WITHOUT ROWID;

-- When each fund's history was last fetched (yyyy-MM-dd HH:mm:ss), compared with the summary's data date.
CREATE TABLE jingzhigengxin (
    code    TEXT PRIMARY KEY,
    gengxin TEXT
);

-- The holdings ledger. Days are yyyy-MM-dd texts, fees percentages.
-- Sales of a held fund: the shares sold (NULL: every share held that day) and the redemption fee.
CREATE TABLE maichub (
    id        INTEGER PRIMARY KEY,
    code      TEXT,
    riqi      TEXT,
    fene      REAL,
    shuhuifei REAL
);

-- The payouts (leixing 1: cash per share, shuzhi in yuan) and splits (leixing 2: shuzhi new shares per share)
-- that a fund's history marks on a day; written with the history.
CREATE TABLE fenhongb (
    code    TEXT,
    riqi    TEXT,
    leixing INTEGER,
    shuzhi  REAL,
    PRIMARY KEY (code, riqi, leixing)
) WITHOUT ROWID;

-- Regular-investment plans: the amount bought every week (zhouqi 1, ri the weekday 1 to 7), every two weeks
-- (2) or every month (3, ri the day of the month) from kaishi to jieshu (NULL: no end).
CREATE TABLE dingtoub (
    id         INTEGER PRIMARY KEY,
    code       TEXT,
    name       TEXT,
    jine       REAL,
    zhouqi     INTEGER,
    ri         INTEGER,
    kaishi     TEXT,
    jieshu     TEXT,
    shengoufei REAL,
    shuhuifei  REAL
);

-- The purchases of a plan that the user skipped, by the plan's day (before moving to a trading day).
CREATE TABLE dingtoutiaoguo (
    jihua INTEGER,
    riqi  TEXT,
    PRIMARY KEY (jihua, riqi)
) WITHOUT ROWID;

-- Funds whose payouts buy new shares (zaitouzi 1); a fund not listed takes its payouts in cash.
CREATE TABLE fenhongfangshi (
    code     TEXT PRIMARY KEY,
    zaitouzi INTEGER
);

-- The ranking service's returns over date ranges (sd to ed, yyyy-MM-dd), each range fetched whole from
-- every type list at gengxin (yyyy-MM-dd HH:mm:ss).
CREATE TABLE qujiangengxin (
    id      INTEGER PRIMARY KEY,
    sd      TEXT,
    ed      TEXT,
    gengxin TEXT,
    UNIQUE (sd, ed)
);

-- One fund's return in percent over a range of qujiangengxin; NULL when the fund has no value for it.
CREATE TABLE qujianb (
    qujian INTEGER,
    code   TEXT,
    rate   REAL,
    PRIMARY KEY (qujian, code)
) WITHOUT ROWID;

-- The funds the ranges list, as the service last named them: category (leibie, as in the summary) and
-- inception date (chengli, yyyy-MM-dd; NULL when the service gives none).
CREATE TABLE qujianjijin (
    code    TEXT PRIMARY KEY,
    name    TEXT,
    leibie  INTEGER,
    chengli TEXT
);

-- The shares an imported statement confirmed for a purchase (goumai: the goumaib rowid); a purchase without
-- a row here gets its shares worked out from the unit value. A confirmation belongs to the purchase as it was
-- recorded: deleting the purchase, or changing its day, fund or amount, drops it.
CREATE TABLE goumaifene (
    goumai INTEGER PRIMARY KEY,
    fene   REAL
);
CREATE TRIGGER goumaifene_purchase_gone AFTER DELETE ON goumaib
BEGIN
    DELETE FROM goumaifene WHERE goumai = old.rowid;
END;
CREATE TRIGGER goumaifene_purchase_changed AFTER UPDATE ON goumaib
WHEN old.riqi IS NOT new.riqi OR old.code IS NOT new.code OR old.zongjine IS NOT new.zongjine
BEGIN
    DELETE FROM goumaifene WHERE goumai = old.rowid;
END;

-- Payouts that an imported statement recorded and the fund's history lacks (riqi yyyy-MM-dd): the cash paid
-- (jine, yuan) and, for a reinvested one, the new shares confirmed (fene; NULL: bought at the day's unit value
-- when the fund reinvests, else taken in cash).
CREATE TABLE fenhongjilu (
    id   INTEGER PRIMARY KEY,
    code TEXT,
    riqi TEXT,
    jine REAL,
    fene REAL
);

PRAGMA user_version = 6;
