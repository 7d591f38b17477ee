/*
 * Reads one ranking-service answer, a JavaScript object literal, by recursive descent that only
 * scans and never evaluates. ScriptReader moves one cursor, m_at, forward: read() takes the
 * optional var prefix, the top object and a trailing semicolon, and readTopValue streams the datas
 * strings to the callback and records the page figures and any error code, while other values are
 * checked and skipped. Only the first failure reason is kept.
 */
#include "ServiceAnswer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The service's code for a request it does not serve, such as one without its Referer.
constexpr int AccessRefusedCode = -999;

// The answer nests two levels; a deeper one is not the service's, and the bound keeps a hostile
// answer from exhausting the stack of this recursive reader.
constexpr int DeepestNesting = 32;

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || c.isDigit();
}

bool isNumberStart(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('+');
}

bool isNumberPart(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('+') || c == QLatin1Char('e') || c == QLatin1Char('E');
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads the object literal of one answer by recursive descent. Every read function returns false
// after recording the first reason the text is not an answer.
class ScriptReader
{
public:
    ScriptReader(QStringView text, const std::function<void(QStringView)>& eachFund)
        : m_text(text), m_eachFund(eachFund)
    {}

    ServiceAnswer read()
    {
        skipBlanks();
        // var is taken only as a whole word with something after it: the next character must not
        // continue an identifier, so a text starting with variable is read as an object and
        // refused there.
        if (m_text.mid(m_at).startsWith(u"var") && m_at + 3 < m_text.size() && !isIdentifierPart(m_text[m_at + 3])) {
            m_at += 3;
            skipBlanks();
            if (readIdentifier().isEmpty() || !expect(QLatin1Char('=')))
                return m_answer;
        }
        if (!readObject(0, true))
            return m_answer;
        skipBlanks();
        // At most one semicolon and blanks may follow the object; any other trailing text refuses
        // the answer.
        if (!atEnd() && m_text[m_at] == QLatin1Char(';')) {
            ++m_at;
            skipBlanks();
        }
        if (!atEnd()) {
            unexpected();
            return m_answer;
        }
        // The error code matters only when no datas list came: {ErrCode:-999,Data:"..."} sets
        // accessRefused and names the code with the Data text, while a code of 0, or any code
        // beside a list, is not reported.
        if (!m_sawFunds && m_errorCode && *m_errorCode != 0) {
            m_answer.accessRefused = *m_errorCode == AccessRefusedCode;
            const QString said = m_errorText.isEmpty() ? QString() : QStringLiteral("：") + m_errorText;
            m_answer.error = m_answer.accessRefused
                                 ? QStringLiteral("排行服务拒绝访问（ErrCode %1%2）。").arg(*m_errorCode).arg(said)
                                 : QStringLiteral("排行服务答复出错（ErrCode %1%2）。").arg(*m_errorCode).arg(said);
        } else if (!m_sawFunds)
            m_answer.error = QStringLiteral("答复中没有基金列表（datas）。");
        else if (m_funds == 0)
            m_answer.error = QStringLiteral("答复中的基金列表（datas）是空的。");
        return m_answer;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }

    // Keeps the first reason only; callers pass false straight up, so the innermost, most specific
    // reason is the one reported.
    bool fail(const QString& reason)
    {
        if (m_answer.error.isEmpty())
            m_answer.error = reason;
        return false;
    }

    bool unexpected()
    {
        // Positions count from 1; a text cut off mid-answer reports its own length, e.g. 50 for a
        // 50-character text.
        if (atEnd())
            return fail(QStringLiteral("答复不完整：在第 %1 个字符处中断。").arg(m_text.size()));
        return fail(QStringLiteral("答复不是预期的脚本：第 %1 个字符处有意外的内容。").arg(m_at + 1));
    }

    void skipBlanks()
    {
        // U+FEFF is skipped with white space, so a byte-order mark before the script or between
        // tokens is passed over.
        while (!atEnd() && (m_text[m_at].isSpace() || m_text[m_at] == QChar(0xFEFF)))
            ++m_at;
    }

    bool expect(QChar c)
    {
        skipBlanks();
        if (atEnd() || m_text[m_at] != c)
            return unexpected();
        ++m_at;
        return true;
    }

    QStringView readIdentifier()
    {
        const qsizetype begin = m_at;
        if (!atEnd() && isIdentifierStart(m_text[m_at])) {
            while (!atEnd() && isIdentifierPart(m_text[m_at]))
                ++m_at;
        }
        return m_text.mid(begin, m_at - begin);
    }

    // A string in single or double quotes with JavaScript's escapes; value may be null to skip it. The
    // value is a view of the text itself when the string has no escapes (every fund record, as the
    // service writes them), else of m_unescaped, and lasts until the next string is read.
    bool readString(QStringView* value)
    {
        const QChar quote = m_text[m_at++];
        const qsizetype begin = m_at;
        // The fast scan stops at the closing quote, a backslash or a line break; only the quote
        // finishes the string here.
        while (!atEnd() && m_text[m_at] != quote && m_text[m_at] != QLatin1Char('\\') && m_text[m_at] != u'\n' &&
               m_text[m_at] != u'\r')
            ++m_at;
        if (!atEnd() && m_text[m_at] == quote) {
            if (value)
                *value = m_text.sliced(begin, m_at - begin);
            ++m_at;
            return true;
        }
        // Escapes present: the part already scanned seeds m_unescaped and the rest is decoded
        // character by character; with value null nothing is built but the escapes are still
        // checked.
        QString* text = value ? &m_unescaped : nullptr;
        if (text)
            *text = m_text.sliced(begin, m_at - begin).toString();
        while (!atEnd()) {
            const QChar c = m_text[m_at++];
            if (c == quote) {
                if (value)
                    *value = m_unescaped;
                return true;
            }
            // A raw line break ends no string, as in JavaScript; stepping back makes the message
            // point at the break itself.
            if (c == u'\n' || c == u'\r') {
                --m_at;
                return unexpected();
            }
            if (c != QLatin1Char('\\')) {
                if (text)
                    text->append(c);
                continue;
            }
            if (atEnd())
                return unexpected();
            if (!readEscape(text))
                return false;
        }
        return unexpected();
    }

    bool readStringInto(QString* text)
    {
        QStringView value;
        if (!readString(&value))
            return false;
        *text = value.toString();
        return true;
    }

    bool readEscape(QString* text)
    {
        const QChar c = m_text[m_at++];
        // Escapes not listed below stand for their own character, so \" gives a quote and \q gives
        // q.
        char16_t decoded = c.unicode();
        switch (c.unicode()) {
        case u'n':
            decoded = u'\n';
            break;
        case u't':
            decoded = u'\t';
            break;
        case u'r':
            decoded = u'\r';
            break;
        case u'b':
            decoded = u'\b';
            break;
        case u'f':
            decoded = u'\f';
            break;
        case u'v':
            decoded = u'\v';
            break;
        case u'0':
            decoded = u'\0';
            break;
        case u'\n':
            return true; // a line continuation adds nothing
        case u'x':
        case u'u': {
            const int digits = c == QLatin1Char('x') ? 2 : 4;
            int value = 0;
            for (int i = 0; i < digits; ++i) {
                const int digit = atEnd() ? -1 : hexValue(m_text[m_at]);
                if (digit < 0)
                    return unexpected();
                value = value * 16 + digit;
                ++m_at;
            }
            decoded = char16_t(value);
            break;
        }
        default:
            break;
        }
        if (text)
            text->append(QChar(decoded));
        return true;
    }

    bool readNumber(double* value)
    {
        const qsizetype begin = m_at;
        while (!atEnd() && isNumberPart(m_text[m_at]))
            ++m_at;
        bool ok = false;
        const double number = m_text.mid(begin, m_at - begin).toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            m_at = begin;
            return unexpected();
        }
        if (value)
            *value = number;
        return true;
    }

    // Any value; a number is kept in number when that is not null.
    bool readValue(int depth, double* number)
    {
        skipBlanks();
        if (atEnd())
            return unexpected();
        const QChar c = m_text[m_at];
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return readString(nullptr);
        if (c == QLatin1Char('{'))
            return readObject(depth + 1, false);
        if (c == QLatin1Char('['))
            return readArray(depth + 1);
        if (isNumberStart(c))
            return readNumber(number);
        if (const QStringView word = readIdentifier();
            word == u"true" || word == u"false" || word == u"null" || word == u"undefined")
            return true;
        return unexpected();
    }

    // The items of an array or object from its opening mark to its closing one, separated by commas;
    // a trailing comma is allowed, as JavaScript allows it.
    template <typename ReadItem>
    bool readItems(int depth, QChar close, ReadItem readItem)
    {
        // Depth is checked before the opening mark is taken: the top object is 0 and each bracket
        // inside adds 1, so the 34th level of brackets is refused before the stack grows further.
        if (depth > DeepestNesting)
            return fail(QStringLiteral("答复嵌套过深。"));
        ++m_at;
        for (;;) {
            skipBlanks();
            if (atEnd())
                return unexpected();
            if (m_text[m_at] == close) {
                ++m_at;
                return true;
            }
            if (!readItem())
                return false;
            skipBlanks();
            // After an item comes a comma or the closing mark: [1 2] fails at the 2, [1,] is
            // accepted, and [,1] fails because a comma is no value.
            if (!atEnd() && m_text[m_at] == QLatin1Char(','))
                ++m_at;
            else if (atEnd() || m_text[m_at] != close)
                return unexpected();
        }
    }

    bool readArray(int depth)
    {
        return readItems(depth, QLatin1Char(']'), [this, depth] { return readValue(depth, nullptr); });
    }

    // The list of datas: every item a string, handed on as soon as it is read.
    bool readFunds(int depth)
    {
        // The view handed to m_eachFund may point into m_unescaped, which the next string
        // overwrites, so the callback must copy what it keeps.
        return readItems(depth, QLatin1Char(']'), [this] {
            const QChar c = m_text[m_at];
            if (c != QLatin1Char('"') && c != QLatin1Char('\''))
                return fail(QStringLiteral("答复中的基金列表（datas）不是一列文字。"));
            QStringView fund;
            if (!readString(&fund))
                return false;
            ++m_funds;
            m_eachFund(fund);
            return true;
        });
    }

    // A key is a quoted string with escapes resolved, a run of digits or an identifier; so a
    // quoted "datas" matches as well, and 1a: yields key 1 and then fails at the a.
    bool readKey(QString* key)
    {
        skipBlanks();
        if (atEnd())
            return unexpected();
        const QChar c = m_text[m_at];
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return readStringInto(key);
        const qsizetype begin = m_at;
        if (c.isDigit()) {
            while (!atEnd() && m_text[m_at].isDigit())
                ++m_at;
        } else {
            readIdentifier();
        }
        if (m_at == begin)
            return unexpected();
        *key = m_text.mid(begin, m_at - begin).toString();
        return true;
    }

    bool readObject(int depth, bool top)
    {
        skipBlanks();
        if (atEnd() || m_text[m_at] != QLatin1Char('{'))
            return unexpected();
        return readItems(depth, QLatin1Char('}'), [this, depth, top] {
            QString key;
            if (!readKey(&key) || !expect(QLatin1Char(':')))
                return false;
            return top ? readTopValue(key, depth) : readValue(depth, nullptr);
        });
    }

    bool readTopValue(const QString& key, int depth)
    {
        if (key == u"datas") {
            skipBlanks();
            if (atEnd())
                return unexpected();
            if (m_text[m_at] != QLatin1Char('['))
                return fail(QStringLiteral("答复中的基金列表（datas）不是一列文字。"));
            // The strings of a first list are handed on already; a second one cannot take its place.
            if (m_sawFunds)
                return fail(QStringLiteral("答复中有两个基金列表（datas）。"));
            m_sawFunds = true;
            return readFunds(depth + 1);
        }
        // A non-numeric ErrCode is skipped and leaves m_errorCode unset; a number is clamped into
        // int's range and truncated, so 1e12 gives 2147483647 and -999.5 gives -999.
        if (key == u"ErrCode") {
            double code = 0;
            skipBlanks();
            if (atEnd() || !isNumberStart(m_text[m_at]))
                return readValue(depth, nullptr);
            if (!readNumber(&code))
                return false;
            m_errorCode =
                int(std::clamp(code, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
            return true;
        }
        // A Data string is kept as the error text, a later one replacing an earlier one; a Data of
        // any other kind is skipped.
        if (key == u"Data") {
            skipBlanks();
            if (!atEnd() && (m_text[m_at] == QLatin1Char('"') || m_text[m_at] == QLatin1Char('\'')))
                return readStringInto(&m_errorText);
            return readValue(depth, nullptr);
        }
        int* figure = key == u"allRecords"  ? &m_answer.allRecords
                      : key == u"pageIndex" ? &m_answer.pageIndex
                      : key == u"allPages"  ? &m_answer.allPages
                                            : nullptr;
        if (!figure)
            return readValue(depth, nullptr);
        skipBlanks();
        double number = -1;
        // At the end of the text this test passes, and readNumber then reports the answer as
        // incomplete.
        if (!atEnd() && !isNumberStart(m_text[m_at]))
            return fail(QStringLiteral("答复中的 %1 不是数字。").arg(key));
        if (!readNumber(&number))
            return false;
        // A figure must be a whole number from 0 to the int maximum: 3.0 and 1e3 are taken as 3
        // and 1000, while 2.5 and -1 refuse the answer.
        if (number < 0 || number > std::numeric_limits<int>::max() || number != std::floor(number))
            return fail(QStringLiteral("答复中的 %1 不是有效的数目：%2").arg(key).arg(number));
        *figure = int(number);
        return true;
    }

    QStringView m_text;
    // Held by reference, so the reader may live only inside the readServiceAnswer call that owns
    // the callback.
    const std::function<void(QStringView)>& m_eachFund;
    qsizetype m_at = 0;
    bool m_sawFunds = false;
    qsizetype m_funds = 0;
    QString m_unescaped;
    // What an answer refusing the request says, in place of the list.
    std::optional<int> m_errorCode;
    QString m_errorText;
    ServiceAnswer m_answer;
};

} // namespace

ServiceAnswer readServiceAnswer(QStringView script, const std::function<void(QStringView fund)>& eachFund)
{
    ServiceAnswer answer = ScriptReader(script, eachFund).read();
    // Applied to every answer, failed ones included, so a given allPages of 0 reads as one page.
    answer.allPages = std::max(answer.allPages, 1);
    return answer;
}

ServiceAnswer readServiceAnswer(QStringView script)
{
    QStringList funds;
    // The view lasts only for the call, so each string is copied; the copies are dropped whenever
    // an error was set, even after some strings arrived.
    ServiceAnswer answer = readServiceAnswer(script, [&funds](QStringView fund) { funds.append(fund.toString()); });
    if (answer.error.isEmpty())
        answer.funds = std::move(funds);
    return answer;
}
