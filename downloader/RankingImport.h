#pragma once

#include "FetchedPage.h"
#include "RankingLayout.h"

#include <QString>

#include <functional>

class Database;
class HeadingClassifier;
class Prompt;

// Told each progress text, with the rows read so far and the rows of the table; returns false to
// stop the import (the program is closing).
using ImportProgress = std::function<bool(const QString& text, int done, int total)>;

struct ImportOutcome {
    // Funds inserted; 0 when the import gave up.
    int count = 0;
    // The database failed or the import was stopped: what was written must not be kept.
    bool broken = false;
};

// Reads one ranking page into the fund summary on the given connection, which the caller holds in a
// transaction. It tells the user through the prompt why it gave up, asks before importing a table
// whose headers changed, and asks for the category of a heading it cannot classify.
class RankingImport
{
public:
    RankingImport(Database& db, Prompt& prompt, HeadingClassifier& classifier, ImportProgress progress = {});

    ImportOutcome run(const RankingLayout& layout, const FetchedPage& page);

    // " 最近一周 最近一月" for the headers of row 0 that do not contain the texts the layout expects.
    static QString headerErrors(const QStringList& headerRow, const RankingLayout& layout);

private:
    bool report(const QString& text, int done, int total) const;
    ImportOutcome fail(const QString& message);

    Database& m_db;
    Prompt& m_prompt;
    HeadingClassifier& m_classifier;
    ImportProgress m_progress;
};
