#pragma once

#include "Prompt.h"

#include <QList>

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

    // Shows the held notices in the order they came, and forgets them.
    void showHeld()
    {
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held& notice : held)
            m_prompt.notice(notice.text, notice.icon);
    }
    void dropHeld() { m_held.clear(); }

private:
    struct Held {
        QString text;
        Icon icon;
    };

    Prompt& m_prompt;
    QList<Held> m_held;
};
