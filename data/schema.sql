-- The shipped database of Quillmere and Dravenor, at layout version 2 (PRAGMA user_version).
-- A file of an older version (an older shipped file, a restored backup) is brought up to this layout
-- when either program starts, by the steps of data/SchemaMigration.cpp, in one transaction; a file of a
-- newer version is refused. Apart from those steps neither program creates, alters or drops a table.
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
-- (riqi yyyy-MM-dd, Beijing time), the unit value and the accumulated value (NULL when the site gives none).
CREATE TABLE jingzhib (
    code       TEXT,
    riqi       TEXT,
    unitvalue  REAL,
    leijivalue REAL,
    PRIMARY KEY (code, riqi)
) WITHOUT ROWID;

-- When each fund's history was last fetched (yyyy-MM-dd HH:mm:ss), compared with the summary's data date.
CREATE TABLE jingzhigengxin (
    code    TEXT PRIMARY KEY,
    gengxin TEXT
);

PRAGMA user_version = 2;
