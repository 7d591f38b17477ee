#include "FundContextMenu.h"

#include "AppContext.h"
#include "FundListActions.h"
#include "FundProfileAction.h"
#include "ResultGrid.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace {

QAction* addNamedAction(QMenu* menu, const char* objectName, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

QAction* addFundAction(QMenu* menu, const char* objectName, const QString& text)
{
    QAction* action = addNamedAction(menu, objectName, text);
    markFundAction(action);
    return action;
}

} // namespace

QMenu* createFundContextMenu(AppContext& context, QWidget* window)
{
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("kuaimenu"));

    QObject::connect(addFundAction(menu, "kkgaikuang", QStringLiteral("查看基金概况")), &QAction::triggered, window,
                     [&context] { viewFundProfile(context); });
    QObject::connect(addFundAction(menu, "kkjiaguanzhu", QStringLiteral("加入自选基金")), &QAction::triggered, window,
                     [&context] { addPickedFundToWatchList(context); });
    QObject::connect(addFundAction(menu, "kkjiaruyigou", QStringLiteral("加入已购基金")), &QAction::triggered, window,
                     [&context] { addPickedFundToPurchases(context); });
    menu->addSeparator();
    QObject::connect(addNamedAction(menu, "kkshuaxikj", QStringLiteral("刷新")), &QAction::triggered, window,
                     [&context, window] {
                         // Opening the fresh window closes this one, so it happens after the menu's
                         // handler has returned.
                         const QString name = window->objectName();
                         QTimer::singleShot(0, window, [&context, name] { context.host.openForm(name); });
                     });
    return menu;
}
