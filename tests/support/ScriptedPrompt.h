#pragma once

#include "Prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

// A prompt for tests: records every box it was asked to show and answers from queues.
// With an empty queue a question is answered Cancel and an input box or a save box is cancelled.
class ScriptedPrompt : public Prompt
{
public:
    enum class Kind { Notice, Question, Input, SaveFile, OpenFile };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
        Icon icon = Icon::None;
        // The text an input box offered; the filter of a save or open box.
        QString defaultText;
    };

    void notice(const QString& text, Icon icon = Icon::Exclamation) override
    {
        shown.append({Kind::Notice, text, QString(), icon});
    }
    bool question(const QString& text) override
    {
        shown.append({Kind::Question, text, QString(), Icon::Information});
        if (whileAsking)
            whileAsking();
        return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
    }
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) override
    {
        shown.append({Kind::Input, text, title, Icon::None, defaultText});
        if (whileAsking)
            whileAsking();
        return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
    }

    // A save box is recorded with the proposed file name as its text.
    std::optional<QString> saveFileName(const QString& title, const QString& proposedName,
                                        const QString& filter) override
    {
        shown.append({Kind::SaveFile, proposedName, title, Icon::None, filter});
        return saveFileAnswers.isEmpty() ? std::nullopt : saveFileAnswers.dequeue();
    }
    // An open box is recorded with its title as its text.
    std::optional<QString> openFileName(const QString& title, const QString& filter) override
    {
        shown.append({Kind::OpenFile, title, title, Icon::None, filter});
        return openFileAnswers.isEmpty() ? std::nullopt : openFileAnswers.dequeue();
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Shown& box : shown)
            all.append(box.text);
        return all;
    }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    QQueue<bool> questionAnswers;
    QQueue<std::optional<QString>> inputAnswers;
    // Runs while a question or an input box waits for its answer, as the user's other work would.
    std::function<void()> whileAsking;
    QQueue<std::optional<QString>> saveFileAnswers;
    QQueue<std::optional<QString>> openFileAnswers;
};
