#pragma once

#include "FundSummaryRow.h"

#include <QObject>

// Where a download run gets its fund rankings from. A source fetches and reads everything into
// summary rows in memory, asking the user and showing its notices as it goes, with no transaction
// open; the run then writes the rows in one short transaction, whichever source read them.
class RankingSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts fetching and reading; exactly one of rowsRead() and failed() follows, unless cancel()
    // comes first.
    virtual void start() = 0;
    // Stops at once; neither rowsRead() nor failed() follows. What was stored on the way (headings
    // the user classified) stays.
    virtual void cancel() = 0;
    // How the user reads the source's name, such as "排行网页".
    virtual QString name() const = 0;

signals:
    void progressText(const QString& text);
    // total 0 means that the amount of work is not known yet.
    void progressValue(int done, int total);
    // The parts that arrived; a part that did not is nullopt and the user was told why.
    void rowsRead(const SummaryRows& rows);
    // Nothing usable can come of the run; the message says why and has not been shown yet.
    void failed(const QString& message);
};
