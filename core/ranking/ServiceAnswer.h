#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// One answer of the ranking service: a script such as
//   var rankData = {datas:["000001,华夏成长,...","..."],allRecords:2,pageIndex:1,pageNum:30000,allPages:1};
// It is JavaScript rather than JSON (unquoted keys, single or double quotes), so it is read by a small
// reader of object literals that never evaluates anything.
struct ServiceAnswer {
    // The strings of datas, one fund each, escapes resolved (only when read into a list, see below).
    QStringList funds;
    int allRecords = 0;
    int pageIndex = 1;
    // Pages of the whole list; an answer without the figure is the only page.
    int allPages = 1;
    // Why the answer cannot be used; empty when it was read whole and lists at least one fund.
    QString error;
    // The service answered {ErrCode:-999,Data:"无访问权限"}: it refuses us, whatever list was asked for.
    bool accessRefused = false;
};

// Reads the whole text; anything but one object literal, optionally assigned with "var name =" and
// followed by a semicolon, is refused with a reason in error, and so is an answer with two lists.
// Each string of datas goes to eachFund as soon as it is read, escapes resolved, as a view that lasts
// only for the call; funds stays empty. So an answer at the size cap is never held a second time as a
// list of strings. Once error is set, whatever eachFund made of the strings it saw is to be dropped.
ServiceAnswer readServiceAnswer(QStringView script, const std::function<void(QStringView fund)>& eachFund);
// The same, keeping the strings in funds (empty when the answer is refused).
ServiceAnswer readServiceAnswer(QStringView script);
