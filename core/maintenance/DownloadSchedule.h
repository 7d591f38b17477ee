#pragma once

#include "Settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Database;
class Desktop;

// The update-data command: Dravenor is started at most once per calendar day, judged by the stamp of its
// last run in banben.jijinshuju. The downloader runs as a process of its own; nothing waits for it.
class DownloadSchedule
{
public:
    enum class Outcome { Started, DownloadRunning, AlreadyDownloadedToday, DownloaderMissing, StartFailed, Failed };

    DownloadSchedule(Settings settings, Desktop& desktop) : m_settings(std::move(settings)), m_desktop(desktop) {}

    // Unless a downloader is running already (it holds its lock), reads the stamp of the last run and,
    // when at least one calendar day has begun since then (`now` is the current local time), starts the
    // downloader with its token. message() holds what the user is told;
    // it is empty only after Started.
    Outcome launch(const QDateTime& now);
    QString message() const { return m_message; }

    // The stamp of the last run. An invalid QDateTime when banben has no row or the stamp is empty or not a
    // date: the downloader is then taken never to have run. nullopt and `error` set when the query failed.
    static std::optional<QDateTime> lastRun(Database& db, QString& error);
    // Whether the downloader may start: the calendar days from the last run to now, the time of day not
    // counted, are at least one. Always true without a last run; false for a stamp that lies in the future.
    static bool isDue(const QDateTime& lastRun, const QDateTime& now);

    // The token the downloader starts only with.
    static QStringList downloaderArguments();

private:
    Outcome finish(Outcome outcome, const QString& message);

    Settings m_settings;
    Desktop& m_desktop;
    QString m_message;
};
