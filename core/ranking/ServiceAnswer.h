#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// One answer of the ranking service: a script such as
//   var rankData = {datas:["000001,华夏成长,...","..."],allRecords:2,pageIndex:1,pageNum:30000,allPages:1};
// It is JavaScript rather than JSON (unquoted keys, single or double quotes), so it is read by a small
// reader of object literals that never evaluates anything.
struct ServiceAnswer {
    // The strings of datas, one fund each, escapes resolved.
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
// followed by a semicolon, is refused with a reason in error.
ServiceAnswer readServiceAnswer(QStringView script);
