#pragma once

#include <QString>

#include <optional>

class Database;
class Prompt;

// Turns a section heading of the open-end ranking table into a fund category: 1 stock funds,
// 2 allocation and mixed funds, 3 bond and capital-protected funds, 4 money-market funds.
// A heading is looked up among the learned fragments of jijinleibie; a new one is classified by
// keywords or by asking the user, and then stored at once, in a statement of its own, so that it is
// never asked again, later in the same run included, whatever becomes of the rest of the run.
class HeadingClassifier
{
public:
    HeadingClassifier(Database& db, Prompt& prompt);

    // The heading's category; nullopt when the database failed (errorString() says why).
    std::optional<int> classify(const QString& heading);
    QString errorString() const { return m_error; }

    // The category the keywords give, the last matching keyword deciding; nullopt when none occurs.
    static std::optional<int> categoryByKeywords(const QString& heading);

private:
    int askCategory(const QString& heading);
    bool store(const QString& heading, int category);

    Database& m_db;
    Prompt& m_prompt;
    QString m_error;
};
