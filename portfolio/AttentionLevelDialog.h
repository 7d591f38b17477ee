#pragma once

#include <QDialog>

struct AppContext;
class QComboBox;

// "修改关注程度" (Form13): a small top-level dialog that sets the attention level of one watched fund.
// The fund is the one it was opened for, so a pick made elsewhere while it is open changes nothing here.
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
