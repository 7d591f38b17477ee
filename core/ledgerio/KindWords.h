#pragma once

#include "StatementReading.h"

#include <QString>

#include <optional>

// What a statement's kind text does to the ledger, in the words fund platforms, brokers and our own export
// use: 申购, 买基金, 证券买入 … a purchase; 赎回, 卖基金, 证券卖出 … a sale; 现金分红, 红利入账 … a payout;
// 红利再投资 a reinvested payout. A conversion is a sale of the fund it leaves (…转出) and a purchase of
// the fund it enters (…转入); top-ups and withdrawals of a money-market balance (充值, 快速取现, 普通取现,
// 活动发放) are purchases and sales of that money fund. Null when the text is none of these.
std::optional<RecordKind> recordKindOfWord(const QString& text);

// Why a row of a statement is left out by its status (确认状态 / 交易状态): "失败或撤单" for a failed,
// cancelled or closed trade, "尚未确认" for one still being confirmed; empty when the row counts.
QString leftOutByStatus(const QString& status);

// What a security of a broker's statement is, by its code: empty for an exchange-traded fund (Shanghai
// codes beginning 50, 51, 52, 56, 58; Shenzhen 15, 16, 18), else why its row is left out: "股票",
// "债券", "回购" or "其他证券".
QString brokerSecurityLeftOut(const QString& code);
