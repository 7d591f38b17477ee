#pragma once

#include "Prompt.h"

class QWidget;

// The real prompt: modal QMessageBox and QInputDialog boxes with the program's title.
class MessageBoxPrompt : public Prompt
{
public:
    explicit MessageBoxPrompt(QString title);

    void notice(const QString& text, Icon icon = Icon::Exclamation) override;
    bool question(const QString& text) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) override;
    std::optional<QString> saveFileName(const QString& title, const QString& proposedName,
                                        const QString& filter) override;
    std::optional<QString> openFileName(const QString& title, const QString& filter) override;

private:
    QWidget* parentWindow() const;

    QString m_title;
    // The folder of the last file saved, offered again by the next save box of the run.
    QString m_saveFolder;
    // The folder of the last file opened, offered again by the next open box of the run.
    QString m_openFolder;
};
