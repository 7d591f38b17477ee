#pragma once

#include "Database.h"

#include <QStringList>

#include <optional>

// The watch list (guanzhub) as its window reads and edits it. Every value is bound, so codes and
// levels with quotes are stored as typed.
class WatchList
{
public:
    explicit WatchList(Database& db) : m_db(db) {}

    // Every watched fund that the fund summary lists, with its current figures, the columns headed by
    // the grid's captions. A watched code missing from the summary is left out. Returns nullopt and
    // sets errorString() when the query failed.
    std::optional<QueryResult> rows();
    // Stores the level, trimmed, as the attention level of every row of the code. False on failure.
    bool setAttentionLevel(const QString& code, const QString& level);
    // Removes every row of the code. False on failure.
    bool remove(const QString& code);

    QString errorString() const { return m_db.errorString(); }

    // The levels offered by the attention-level dialog, lowest first.
    static QStringList attentionLevels();

private:
    Database& m_db;
};

// The attention level of a fund when it joins the watch list.
inline const QString NewAttentionLevel = QStringLiteral("☆");
