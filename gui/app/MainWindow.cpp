#include "MainWindow.h"

#include "FormNames.h"
#include "HostedWindow.h"
#include "ListWindow.h"
#include "Look.h"
#include "MaintenanceCommands.h"
#include "SkinWindow.h"
#include "StartMarker.h"
#include "TrayIcon.h"
#include "VersionCheck.h"
#include "WebLinksMenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// The menu bar's spacer between the program's commands and the working windows.
const QString SpacerCaption = QString(17, QLatin1Char(' '));

} // namespace

std::function<void()> MainWindow::openFresh(const QString& form)
{
    return [this, form] { openForm(form, NoFund); };
}

MainWindow::MainWindow(Settings settings, Prompt& prompt, SessionValues& session, Desktop& desktop, FormCatalog forms,
                       QWidget* parent)
    : QMainWindow(parent), m_context{std::move(settings), prompt, session, *this, desktop}, m_forms(std::move(forms)),
      m_workingArea(new QMdiArea(this))
{
    setObjectName(FormName::MainWindow);
    setWindowTitle(QStringLiteral("Quillmere(v8.7)"));
    resize(twipsToPixels(14070), twipsToPixels(9900));
    m_workingArea->setObjectName(FormName::WorkingArea);
    m_workingArea->setBackground(palette().brush(QPalette::Dark));
    // Every working window keeps its own placement: the purchased funds, opened while the maximised
    // quotes window is active, keep their design size instead of being maximised too.
    m_workingArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_workingArea);

    m_versionTimer = new QTimer(this);
    m_versionTimer->setObjectName(QStringLiteral("Timer2"));
    m_versionTimer->setSingleShot(true);
    m_versionTimer->setInterval(1000);
    m_versionCheck = new VersionCheck(m_context.settings.updateServerUrl,
                                      m_context.settings.fileInProgramFolder(QStringLiteral("banben.ini")), this);
    connect(m_versionTimer, &QTimer::timeout, this, [this] { m_versionCheck->start(versionInCaption(windowTitle())); });
    connect(m_versionCheck, &VersionCheck::newerVersionFound, this, &MainWindow::announceNewVersion);
    connect(m_versionCheck, &VersionCheck::finished, this, [this] {
        if (std::exchange(m_versionAsked, false))
            reportVersionCheck();
    });

    buildMenus();
    const auto lastState = [this] { return m_lastState; };
    m_tray = new TrayIcon(this, m_trayMenu, lastState, QSize(twipsToPixels(14070), twipsToPixels(9900)), this);
}

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();

    QAction* toTray = bar->addAction(QStringLiteral("托盘"));
    toTray->setObjectName(QStringLiteral("进入托盘"));
    connect(toTray, &QAction::triggered, this, [this] { m_tray->sendToTray(); });

    QMenu* data = bar->addMenu(QStringLiteral("数据管理"));
    data->setObjectName(QStringLiteral("数据管理"));
    const struct {
        QString caption;
        QString name;
        void (MaintenanceCommands::*run)();
    } dataCommands[] = {
        {QStringLiteral("更新基金汇总数据"), QStringLiteral("下载数据"), &MaintenanceCommands::updateData},
        {QStringLiteral("备份数据库"), QStringLiteral("备份数据库"), &MaintenanceCommands::backup},
        {QStringLiteral("还原数据库"), QStringLiteral("还原数据库"), &MaintenanceCommands::restore},
    };
    for (const auto& command : dataCommands) {
        QAction* entry = data->addAction(command.caption);
        entry->setObjectName(command.name);
        connect(entry, &QAction::triggered, this, [this, run = command.run] {
            MaintenanceCommands commands(m_context);
            (commands.*run)();
        });
    }

    QMenu* links = bar->addMenu(QStringLiteral("基金网址"));
    links->setObjectName(QStringLiteral("wangzhi"));
    fillWebLinksMenu(links, m_context.desktop);

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("帮助"));
    QAction* helpFile = help->addAction(QStringLiteral("帮助"));
    helpFile->setObjectName(QStringLiteral("cchelp"));
    connect(helpFile, &QAction::triggered, this, &MainWindow::openHelp);
    addFormEntry(help, QStringLiteral("关于"), QStringLiteral("ccguanyuer"), FormName::About,
                 openFresh(FormName::About));
    QAction* newVersion = help->addAction(QStringLiteral("查看新版本"));
    newVersion->setObjectName(QStringLiteral("查看新版本"));
    connect(newVersion, &QAction::triggered, this, [this] {
        m_versionAsked = true;
        m_versionTimer->start();
    });

    QAction* spacer = bar->addAction(SpacerCaption);
    spacer->setObjectName(QStringLiteral("jiange"));
    spacer->setEnabled(false);

    addFormEntry(bar, QStringLiteral("当日行情"), QStringLiteral("当日行情"), FormName::DailyQuotes,
                 [this] { showForm(FormName::DailyQuotes, NoFund); });
    addFormEntry(bar, QStringLiteral("加权筛选法"), QStringLiteral("ccjiaquan"), FormName::WeightedScreening,
                 openFresh(FormName::WeightedScreening));
    addFormEntry(bar, QStringLiteral("四四三三筛选法"), QStringLiteral("ccsisisansan"), FormName::Screening4433,
                 openFresh(FormName::Screening4433));
    addFormEntry(bar, QStringLiteral("其他筛选法"), QStringLiteral("其他筛选法"), FormName::OtherMethods,
                 openFresh(FormName::OtherMethods));
    // Opened from the menu, the purchased funds are opened for no fund.
    addFormEntry(bar, QStringLiteral("已购基金管理"), QStringLiteral("ccyigouguan"), FormName::Purchases,
                 openFresh(FormName::Purchases));
    addFormEntry(bar, QStringLiteral("自选基金"), QStringLiteral("自选基金"), FormName::WatchList,
                 openFresh(FormName::WatchList));
    addFormEntry(bar, QStringLiteral("筛选回测"), QStringLiteral("cchuice"), FormName::Backtest,
                 openFresh(FormName::Backtest));
    addFormEntry(bar, QStringLiteral("持仓走势"), QStringLiteral("ccchicangzoushi"), FormName::PortfolioPath,
                 openFresh(FormName::PortfolioPath));

    // The tray icon's menu; never shown in the menu bar.
    m_trayMenu = new QMenu(QStringLiteral("mnuTray"), this);
    m_trayMenu->setObjectName(QStringLiteral("mnuTray"));
    QAction* restore = m_trayMenu->addAction(QStringLiteral("显示"));
    restore->setObjectName(QStringLiteral("mnuTrayRestore"));
    connect(restore, &QAction::triggered, this, [this] { m_tray->restoreFromMenu(); });
    QAction* quit = m_trayMenu->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("mnuTrayClose"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

QAction* MainWindow::addFormEntry(QWidget* container, const QString& caption, const QString& objectName,
                                  const QString& form, std::function<void()> open)
{
    auto* entry = new QAction(caption, container);
    entry->setObjectName(objectName);
    entry->setEnabled(m_forms.contains(form));
    connect(entry, &QAction::triggered, this, std::move(open));
    container->addAction(entry);
    return entry;
}

void MainWindow::load()
{
    SkinWindow(this, m_context.settings.readOnlyFolder());
    m_lastState = (windowState() & Qt::WindowMinimized) ? 0 : 2;
    // Without a window manager a maximise request is ignored; the screen's size stands in for it.
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    m_tray->install();
    if (!writeStartMarker(m_context.settings.fileInProgramFolder(QStringLiteral("read.ini"))))
        qWarning("read.ini in the program folder could not be written");
    if (m_forms.contains(FormName::DailyQuotes))
        openForm(FormName::DailyQuotes, NoFund);
    m_versionTimer->start();
}

WindowHost::Placement MainWindow::placementOf(const QString& form) const
{
    // The about box is centred as well: placed where the working area puts the next window, it could open
    // partly outside what can be seen.
    if (form == FormName::Purchases || form == FormName::About)
        return Placement::NormalCentred;
    if (form == FormName::FormulaEditor)
        return Placement::Normal;
    return Placement::Maximised;
}

void MainWindow::hostWindow(QWidget* window, Placement placement)
{
    SkinWindow(window, m_context.settings.readOnlyFolder());
    const QSize designSize = window->size();
    QMdiSubWindow* subWindow = m_workingArea->addSubWindow(window);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setWindowTitle(window->windowTitle());
    connect(window, &QWidget::windowTitleChanged, subWindow, &QWidget::setWindowTitle);
    switch (placement) {
    case Placement::Maximised:
        subWindow->showMaximized();
        break;
    case Placement::NormalCentred: {
        subWindow->resize(subWindow->sizeHint().expandedTo(designSize));
        const QRect area = m_workingArea->viewport()->rect();
        subWindow->move(std::max(0, (area.width() - subWindow->width()) / 2),
                        std::max(0, (area.height() - subWindow->height()) / 2));
        subWindow->show();
        break;
    }
    case Placement::Normal:
        subWindow->resize(subWindow->sizeHint().expandedTo(designSize));
        subWindow->show();
        break;
    }
    m_workingArea->setActiveSubWindow(subWindow);
}

QList<QWidget*> MainWindow::windowsNamed(const QString& name) const
{
    QList<QWidget*> found;
    const auto subWindows = m_workingArea->subWindowList();
    for (QMdiSubWindow* subWindow : subWindows) {
        if (subWindow->widget() && subWindow->widget()->objectName() == name && !subWindow->isHidden())
            found.append(subWindow->widget());
    }
    const auto topLevels = QApplication::topLevelWidgets();
    for (QWidget* window : topLevels) {
        if (window != this && window->objectName() == name && window->isVisible())
            found.append(window);
    }
    return found;
}

void MainWindow::closeFormByName(const QString& name)
{
    const auto windows = windowsNamed(name);
    for (QWidget* window : windows)
        closeHostedWindow(window);
}

void MainWindow::openForm(const QString& name, const FundRef& fund)
{
    closeFormByName(name);
    openAnotherForm(name, fund);
}

void MainWindow::showForm(const QString& name, const FundRef& fund)
{
    const auto open = windowsNamed(name);
    if (open.isEmpty()) {
        openAnotherForm(name, fund);
        return;
    }
    QWidget* window = open.first();
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        m_workingArea->setActiveSubWindow(subWindow);
        subWindow->raise();
    } else {
        window->raise();
        window->activateWindow();
    }
}

void MainWindow::reloadForm(const QString& name, const FundRef& added)
{
    const auto open = windowsNamed(name);
    for (QWidget* window : open) {
        if (auto* list = dynamic_cast<ListWindow*>(window))
            list->showAdded(added);
    }
}

QWidget* MainWindow::openAnotherForm(const QString& name, const FundRef& fund)
{
    const auto factory = m_forms.constFind(name);
    if (factory == m_forms.constEnd())
        return nullptr;
    QWidget* window = (*factory)(m_context, fund);
    hostWindow(window, placementOf(name));
    return window;
}

void MainWindow::openHelp()
{
    m_context.desktop.openUrl(
        QUrl::fromLocalFile(m_context.settings.resourcePath(QStringLiteral("Quillmere帮助.html"))));
}

void MainWindow::announceNewVersion(const QString& downloadAddress)
{
    m_context.prompt.notice(QStringLiteral("发现软件有新的版本，请前去下载！"));
    if (const std::optional<QUrl> page = downloadPageUrl(downloadAddress))
        m_context.desktop.openUrl(*page);
}

void MainWindow::reportVersionCheck()
{
    switch (m_versionCheck->outcome()) {
    case VersionCheck::Outcome::UpToDate:
        m_context.prompt.notice(QStringLiteral("已是最新版本。"), Prompt::Icon::Information);
        break;
    case VersionCheck::Outcome::Failed:
        m_context.prompt.notice(QStringLiteral("无法检查新版本：") + m_versionCheck->errorString());
        break;
    case VersionCheck::Outcome::NewerVersion: // announced already
    case VersionCheck::Outcome::Pending:
        break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_tray->remove();
    event->accept();
    QApplication::quit();
}
