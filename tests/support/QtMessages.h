#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Catches Qt's own messages (warnings printed to stderr) while it lives, for tests that must show none.
class QtMessages
{
public:
    QtMessages()
    {
        s_received.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { s_received.append(message); });
    }
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    QStringList received() const { return s_received; }
    QString text() const { return s_received.join(QLatin1Char('\n')); }

private:
    static inline QStringList s_received;
    QtMessageHandler m_previous;
};
