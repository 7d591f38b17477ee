#pragma once

#include "PageRows.h"

#include <functional>

class HeadingClassifier;
class Prompt;

// Finishes reading a ranking page on the window's thread, where the user can be asked: tells why a
// page cannot be used, asks before taking a table whose headers changed, and gives every fund the
// category of its section heading (the classifier may ask for it). No transaction is open meanwhile,
// so no question ever holds up another program's writes.
class RankingReader
{
public:
    enum class Result {
        // The rows are complete.
        Read,
        // The page cannot be used or the user refused its headers; the user was told or asked.
        Skipped,
        // keepGoing answered false.
        Stopped,
        // The classifier's database failed; errorString() says why.
        Failed,
    };

    // keepGoing is asked after every box the user answered; false stops the reading.
    RankingReader(Prompt& prompt, HeadingClassifier& classifier, std::function<bool()> keepGoing = {});

    // Sets rows to the page's funds when the result is Read.
    Result read(const RankingLayout& layout, const PageRows& page, QList<FundSummaryRow>& rows);
    QString errorString() const { return m_error; }

private:
    bool keepGoing() const { return !m_keepGoing || m_keepGoing(); }

    Prompt& m_prompt;
    HeadingClassifier& m_classifier;
    std::function<bool()> m_keepGoing;
    QString m_error;
};
