#include "AboutWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "HostedWindow.h"
#include "Look.h"
#include "WindowHost.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutWindow::AboutWindow(AppContext& context, QWidget* parent) : QWidget(parent)
{
    Q_UNUSED(context);
    setObjectName(FormName::About);
    setWindowTitle(QStringLiteral("关于"));
    applyWindowBackColor(this);
    resize(twipsToPixels(5670), twipsToPixels(4125));

    auto* title = new QLabel(QStringLiteral("Quillmere(v8.7)"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont(SongTypeface, 16, QFont::Bold);
    title->setFont(titleFont);
    setLabelColor(title, LabelOrange);
    title->setAlignment(Qt::AlignCenter);

    auto* text = new QLabel(QStringLiteral("基金筛选与管理工具\n\n"
                                           "加权筛选、四四三三筛选、自选基金、已购基金与收益计算，\n"
                                           "基金数据由 Dravenor 从公开的基金排行页面下载。\n\n"
                                           "投资有风险，筛选结果仅供参考。"),
                            this);
    text->setObjectName(QStringLiteral("Label2"));
    setLabelColor(text, LabelBrown);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);

    auto* closeButton = new QPushButton(QStringLiteral("确定"), this);
    closeButton->setObjectName(QStringLiteral("Command1"));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeHostedWindow(this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text, 1);
    layout->addWidget(closeButton, 0, Qt::AlignHCenter);
}
