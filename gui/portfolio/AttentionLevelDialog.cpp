/*
 * Shows a skinned dialog with an editable list of attention levels; confirming stores the shown
 * text as the level of the fund it was opened for, then closes.
 */
#include "AttentionLevelDialog.h"

#include "AppContext.h"
#include "FormNames.h"
#include "Look.h"
#include "SkinWindow.h"
#include "WatchList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AttentionLevelDialog::AttentionLevelDialog(AppContext& context, const QString& code, QWidget* parent)
    : QDialog(parent), m_context(context), m_code(code), m_level(new QComboBox(this))
{
    setObjectName(FormName::AttentionLevel);
    setWindowTitle(QStringLiteral("修改关注程度"));
    setAttribute(Qt::WA_DeleteOnClose);
    applyWindowBackColor(this);

    auto* prompt = new QLabel(QStringLiteral("请选择关注程度："), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    setLabelColor(prompt, LabelOrange);

    m_level->setObjectName(QStringLiteral("Combo1"));
    // Editable with NoInsert: typed text is not added to the list, but currentText returns it, so
    // a level not in attentionLevels can be saved.
    m_level->setEditable(true);
    m_level->setInsertPolicy(QComboBox::NoInsert);
    m_level->addItems(WatchList::attentionLevels());
    // The first level is picked whatever the fund's current level is.
    m_level->setCurrentIndex(0);
    m_level->setMinimumWidth(twipsToPixels(2400));

    auto* confirm = new QPushButton(QStringLiteral("确　定"), this);
    confirm->setObjectName(QStringLiteral("Command1"));
    connect(confirm, &QPushButton::clicked, this, &AttentionLevelDialog::saveLevel);

    auto* row = new QHBoxLayout;
    row->addWidget(m_level);
    row->addWidget(confirm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(row);
    SkinWindow(this, context.settings.programFolder);
}

void AttentionLevelDialog::saveLevel()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    WatchList watchList(*db);
    // On failure the message is shown and the dialog stays open so the user can try again.
    if (!watchList.setAttentionLevel(m_code, m_level->currentText())) {
        m_context.prompt.notice(watchList.errorString());
        return;
    }
    db->close();
    close();
}
