-- The shipped database of Quillmere and Dravenor. Neither program creates, alters or drops a table.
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
