/*
 * Assigns a fund category number to a ranking heading. It looks first in jijinleibie, then in a
 * keyword table, and last asks the user through Prompt. A category not found in the table is
 * inserted under the whole heading, so the next classify of the same heading is answered by the
 * table. A database failure gives nullopt, with the text in m_error.
 */
#include "HeadingClassifier.h"

#include "Database.h"
#include "Prompt.h"

#include <QRegularExpression>

namespace {

struct Keyword {
    const char16_t* text;
    int category;
};

// Order matters: every keyword found sets the category, so a later one overrides an earlier one.
constexpr Keyword Keywords[] = {
    {u"股票", 1}, {u"配置", 2}, {u"混合", 2}, {u"债", 3}, {u"保本", 3}, {u"保守", 3}, {u"货币", 4}, {u"QDII", 2},
};

// An empty or cancelled answer puts the heading's funds with the allocation funds.
constexpr int UnansweredCategory = 2;

} // namespace

HeadingClassifier::HeadingClassifier(Database& db, Prompt& prompt) : m_db(db), m_prompt(prompt) {}

std::optional<int> HeadingClassifier::categoryByKeywords(const QString& heading)
{
    std::optional<int> category;
    for (const Keyword& keyword : Keywords) {
        // Example: "债券型QDII" matches 债 and then QDII, and ends as 2.
        if (heading.contains(QString::fromUtf16(keyword.text)))
            category = keyword.category;
    }
    return category;
}

std::optional<int> HeadingClassifier::classify(const QString& heading)
{
    // instr(?,namestr) matches stored names contained in the heading, not the heading inside a
    // stored name; only the first row's category is used.
    const auto known =
        m_db.query(QStringLiteral("select namestr,leibie from jijinleibie where instr(?,namestr)>0"), {heading});
    if (!known) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    if (!known->isEmpty())
        return known->value(0, QStringLiteral("leibie")).toInt();

    const std::optional<int> byKeyword = categoryByKeywords(heading);
    const int category = byKeyword ? *byKeyword : askCategory(heading);
    if (!store(heading, category))
        return std::nullopt;
    return category;
}

int HeadingClassifier::askCategory(const QString& heading)
{
    // The pattern allows at most nine digits, so toInt cannot overflow. Any signed whole number
    // matches it.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString question = QStringLiteral("没有找到这个类别'") + heading +
                             QStringLiteral("',若要增加,请输类别的数字:(股票型基金1,配置型2,债券及保本型3,货币型4)");
    for (;;) {
        const std::optional<QString> answer = m_prompt.input(question, QStringLiteral("请输类别的数字"), QString());
        // A cancelled box and an empty answer both fall to UnansweredCategory.
        const QString typed = answer ? answer->trimmed() : QString();
        if (typed.isEmpty())
            return UnansweredCategory;
        if (wholeNumber.match(typed).hasMatch())
            return typed.toInt();
        // After a non-number the same question is asked again, until the answer is empty or a
        // whole number.
        m_prompt.notice(QStringLiteral("类别要填一个整数，例如 1、2、3 或 4。"));
    }
}

bool HeadingClassifier::store(const QString& heading, int category)
{
    if (m_db.exec(QStringLiteral("insert into jijinleibie(namestr,leibie) values(?,?)"), {heading, category}))
        return true;
    m_error = m_db.errorString();
    return false;
}
