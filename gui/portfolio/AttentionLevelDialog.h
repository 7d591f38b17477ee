#pragma once

#include <QDialog>

struct AppContext;
class QComboBox;

// "修改关注程度" (Form13): a small skinned dialog, a window of its own, that sets the attention level of one
// watched fund. The fund is the one it was opened for, so a pick made elsewhere while it is open, or a
// reload of the watch list, changes nothing here. It deletes itself when closed.
class AttentionLevelDialog : public QDialog
{
    Q_OBJECT

public:
    AttentionLevelDialog(AppContext& context, const QString& code, QWidget* parent = nullptr);

private:
    void saveLevel();

    AppContext& m_context;
    QString m_code;
    QComboBox* m_level;
};
