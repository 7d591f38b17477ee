#pragma once

#include "Prompt.h"

#include <QList>
#include <QStringList>

// Passes questions and input boxes on to the user at once but holds notices back until showHeld(), so
// that a source that is tried first can fail without the user being told of it when another source
// then takes over.
class HeldNoticesPrompt : public Prompt
{
public:
    explicit HeldNoticesPrompt(Prompt& prompt) : m_prompt(prompt) {}

    void notice(const QString& text, Icon icon = Icon::Exclamation) override { m_held.append({text, icon}); }
    bool question(const QString& text) override { return m_prompt.question(text); }
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) override
    {
        return m_prompt.input(text, title, defaultText);
    }
    std::optional<QString> saveFileName(const QString& title, const QString& proposedName,
                                        const QString& filter) override
    {
        return m_prompt.saveFileName(title, proposedName, filter);
    }
    std::optional<QString> openFileName(const QString& title, const QString& filter) override
    {
        return m_prompt.openFileName(title, filter);
    }

    // Shows the held notices in the order they came, and forgets them.
    void showHeld()
    {
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held& notice : held)
            m_prompt.notice(notice.text, notice.icon);
    }
    void dropHeld() { m_held.clear(); }
    // The held notices' texts in the order they came, each text once, for a report of their own; they
    // are forgotten.
    QStringList takeHeldTexts()
    {
        QStringList texts;
        for (const Held& notice : std::exchange(m_held, {})) {
            if (!texts.contains(notice.text))
                texts.append(notice.text);
        }
        return texts;
    }

private:
    struct Held {
        QString text;
        Icon icon;
    };

    Prompt& m_prompt;
    QList<Held> m_held;
};
