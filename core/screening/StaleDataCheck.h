#pragma once

#include <QDate>
#include <QString>

class Database;

// The age of the fund summary: when the downloader last ran (banben.jijinshuju), and whether the data is
// old enough that a screening window asks before it screens.
class StaleDataCheck
{
public:
    // More calendar days than this between the data date and today make a screening ask first.
    static constexpr qint64 MaxAgeDays = 7;
    // The date counted when no download date is known.
    static inline const QDate ZeroDate = QDate(1899, 12, 30);

    static QString question();

    // Reads the download date. Returns false and sets errorString() when reading failed.
    bool read(Database& db);

    // Whether banben has its row; the data date is shown only then.
    bool hasRow() const { return m_hasRow; }
    // The download date as the database's datetime() gives it; empty when there is none or it is not a date.
    QString dateText() const { return m_dateText; }
    // The calendar date of the download; ZeroDate when there is none or it is not a date.
    QDate date() const { return m_date; }
    // Whether today lies more than MaxAgeDays calendar days after the data date.
    bool isStale(const QDate& today) const { return m_date.daysTo(today) > MaxAgeDays; }

    QString errorString() const { return m_error; }

private:
    bool m_hasRow = false;
    QString m_dateText;
    QDate m_date = ZeroDate;
    QString m_error;
};
