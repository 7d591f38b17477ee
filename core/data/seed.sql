-- Seed content of the shipped database.
INSERT INTO banben (jijinshuju, help, gaikuangurl, gkgundong, rihqurl, hqgundong)
VALUES (NULL, 0, 'https://fundf10.eastmoney.com/jbgk_{$jjdm$}.html', 300, 'https://fund.eastmoney.com/fund.html', 200);

-- The default formula carries the formula editor's initial weights: the ticked periods with their
-- boxes' values, the unticked two- and three-year periods as 0.
INSERT INTO quanzhongcan (code, sannianrate, zhourate, yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate,
                          xiapu, fongxian, leibie, jiyi)
VALUES ('默认股票型', 0, 15, 6, 3, 2, 1, 0, 10, 10, 1, '默认股票型');

INSERT INTO help (neirong) VALUES
('欢迎使用 Quillmere。

第一次使用时，请先点击菜单“数据管理”→“更新基金汇总数据”，下载最新的开放式基金和封闭式基金排行数据。数据每天最多下载一次，下载完成后各个筛选窗口会显示最新的评级日期。'),
('加权筛选法：为各个时间段的增长率、夏普比率和风险系数设定权重，按加权总分排出名次。

可以在“编辑筛选公式”面板中保存多套筛选方案；默认方案“默认股票型”不能修改或删除。'),
('四四三三筛选法：在同类基金中，选出两年、一年业绩排在前四分之一，六个月、三个月、一个月业绩排在前三分之一的基金。

在结果表格上点击右键，可以查看基金概况，或把基金加入自选基金、已购基金。'),
('自选基金和已购基金：在任何筛选结果上点击右键即可加入。

在“已购基金管理”中可以记录每笔购买，并用计算公式估算赎回时的收益。建议定期使用“数据管理”→“备份数据库”保存您的数据。');

INSERT INTO shaijijinurl (name, shaijijinurl) VALUES
('基金评级：多家机构评级', 'https://fund.eastmoney.com/data/fundrating.html'),
('基金导购：天天基金网', 'https://fund.eastmoney.com/daogou/'),
('基金排行：开放式基金', 'https://fund.eastmoney.com/data/fundranking.html');

INSERT INTO jijinleibie (namestr, leibie) VALUES
('股票型', 1),
('指数型', 1),
('混合型', 2),
('配置型', 2),
('QDII', 2),
('债券型', 3),
('保本型', 3),
('货币型', 4);
