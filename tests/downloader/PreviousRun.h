#pragma once

#include "DownloadRun.h"
#include "TestDatabase.h"

#include <QSignalSpy>

#include <utility>

// The summary and stamp of an earlier run, which a run that fails must leave as they are, and a run
// driven to its end.
namespace PreviousRun {

inline const QString Stamp = QStringLiteral("2026-01-01 10:00:00");

// One open-end and one closed-end fund and the stamp, in place of whatever the summary held.
inline void store(const TestDatabase& database)
{
    database.exec(QStringLiteral("delete from newguizongb"));
    database.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('000777','旧开放',2)"));
    database.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('500777','旧封闭',1)"));
    database.exec(QStringLiteral("update banben set jijinshuju=?"), {Stamp});
}

// Starts the run and waits for its end; the total and the outcome, or -1 and Cancelled when it did
// not end within 20 s.
inline std::pair<int, DownloadRun::Outcome> runToEnd(DownloadRun& run)
{
    QSignalSpy finished(&run, &DownloadRun::finished);
    run.start();
    if (!finished.wait(20000))
        return {-1, DownloadRun::Outcome::Cancelled};
    return {finished.first().at(0).toInt(), finished.first().at(1).value<DownloadRun::Outcome>()};
}

} // namespace PreviousRun
