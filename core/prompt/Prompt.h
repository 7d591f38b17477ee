#pragma once

#include <QString>

#include <optional>

// Every message box and input box of the programs goes through this interface, so tests can
// script the answers. Each program's boxes carry the program's own title.
class Prompt
{
public:
    enum class Icon { Exclamation, Information, None };

    virtual ~Prompt() = default;

    // A notice or refusal with an OK button.
    virtual void notice(const QString& text, Icon icon = Icon::Exclamation) = 0;
    // A question with OK and Cancel and the information icon; true only when the user chose OK.
    virtual bool question(const QString& text) = 0;
    // An input box; nullopt when the user cancelled. An empty answer is an empty text, not nullopt.
    virtual std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) = 0;
    // A save box that proposes a file name (without a folder) and offers files of the filter, such as
    // "CSV 文件 (*.csv)"; returns the chosen path, nullopt when the user cancelled.
    virtual std::optional<QString> saveFileName(const QString& title, const QString& proposedName,
                                                const QString& filter) = 0;
    // An open box that offers existing files of the filter; returns the chosen path, nullopt when the user
    // cancelled.
    virtual std::optional<QString> openFileName(const QString& title, const QString& filter) = 0;
};
