#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

MessageBoxPrompt::MessageBoxPrompt(QString title) : m_title(std::move(title)) {}

QWidget* MessageBoxPrompt::parentWindow() const
{
    return QApplication::activeWindow();
}

void MessageBoxPrompt::notice(const QString& text, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Exclamation   ? QMessageBox::Warning
                                      : icon == Icon::Information ? QMessageBox::Information
                                                                  : QMessageBox::NoIcon;
    QMessageBox box(boxIcon, m_title, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool MessageBoxPrompt::question(const QString& text)
{
    QMessageBox box(QMessageBox::Information, m_title, text, QMessageBox::Ok | QMessageBox::Cancel, parentWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> MessageBoxPrompt::input(const QString& text, const QString& title, const QString& defaultText)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(parentWindow(), title.isEmpty() ? m_title : title, text,
                                                 QLineEdit::Normal, defaultText, &accepted);
    if (!accepted)
        return std::nullopt;
    return answer;
}
