/*
 * Shows the prompt's messages, questions, text inputs and file boxes as modal Qt dialogs. Each
 * dialog is parented to whichever window is active when it opens, and is titled with the program
 * title unless the call gives its own. The save box and the open box each remember, for the rest
 * of the run, the folder of the last file chosen in them. Each starts from the Documents folder,
 * or from the home folder when Documents does not exist.
 */
#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStandardPaths>

MessageBoxPrompt::MessageBoxPrompt(QString title) : m_title(std::move(title)) {}

QWidget* MessageBoxPrompt::parentWindow() const
{
    // May be null when no window of the program has focus; the boxes then open without a parent.
    return QApplication::activeWindow();
}

void MessageBoxPrompt::notice(const QString& text, Icon icon)
{
    // Exclamation maps to a warning icon, Information to an information icon, and any other value
    // to none.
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
    // Cancel and closing the box both count as a no.
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> MessageBoxPrompt::input(const QString& text, const QString& title, const QString& defaultText)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(parentWindow(), title.isEmpty() ? m_title : title, text,
                                                 QLineEdit::Normal, defaultText, &accepted);
    // Cancelling gives no value, while accepting an empty line gives an empty string.
    if (!accepted)
        return std::nullopt;
    return answer;
}

std::optional<QString> MessageBoxPrompt::saveFileName(const QString& title, const QString& proposedName,
                                                      const QString& filter)
{
    // Only the first save of the run picks the starting folder; later ones reuse the last saved
    // file's folder.
    if (m_saveFolder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        m_saveFolder = QDir(documents).exists() ? documents : QDir::homePath();
    }
    QFileDialog box(parentWindow(), title.isEmpty() ? m_title : title, m_saveFolder, filter);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // The proposed name's suffix, e.g. "csv" for "report.csv", is appended when the user types a
    // name without one.
    box.setDefaultSuffix(QFileInfo(proposedName).suffix());
    box.selectFile(proposedName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = box.selectedFiles().constFirst();
    m_saveFolder = QFileInfo(path).absolutePath();
    return path;
}

std::optional<QString> MessageBoxPrompt::openFileName(const QString& title, const QString& filter)
{
    // Kept apart from the save folder, so opening and saving each remember their own place.
    if (m_openFolder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        m_openFolder = QDir(documents).exists() ? documents : QDir::homePath();
    }
    QFileDialog box(parentWindow(), title.isEmpty() ? m_title : title, m_openFolder, filter);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = box.selectedFiles().constFirst();
    m_openFolder = QFileInfo(path).absolutePath();
    return path;
}
