/*
 * Builds the context menu shared by the fund grids from a list of entries, each wired to act on
 * the fund last picked in a served grid. The constructor lays the fund entries out in the given
 * order and remembers the first one, which is the anchor for window entries placed before them.
 * serve() then connects a grid so that its picks overwrite m_fund, and gives that grid its own
 * chart entry. Window entries and separators added later go either just before the fund entries or
 * at the end.
 */
#include "FundMenu.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundListActions.h"
#include "FundProfileAction.h"

#include <QTimer>

namespace {

// Separator, the enum's last value, has no row here; the constructor handles it before indexing.
struct EntryDesign {
    const char* objectName;
    const char16_t* caption;
};

// In the order of FundMenu::Entry.
const EntryDesign EntryDesigns[] = {
    {"kkgaikuang", u"查看基金概况"},
    {"kkjiaguanzhu", u"加入自选基金"},
    {"kkjiaruyigou", u"加入已购基金"},
};

} // namespace

FundMenu::FundMenu(AppContext& context, const QList<Entry>& entries, QWidget* window)
    : QMenu(window), m_context(context), m_window(window)
{
    setObjectName(QStringLiteral("kuaimenu"));
    for (const Entry entry : entries) {
        if (entry == Entry::Separator) {
            addSeparator();
            continue;
        }
        const EntryDesign& design = EntryDesigns[int(entry)];
        QAction* action = addAction(QString::fromUtf16(design.caption));
        action->setObjectName(QString::fromLatin1(design.objectName));
        markFundAction(action);
        // The anchor for Place::BeforeFundEntries; a menu built from separators alone has none,
        // and its window entries all go at the end.
        if (!m_firstFundEntry)
            m_firstFundEntry = action;
        // The handler reads m_fund when it fires, not when it is built, so it acts on whichever
        // fund was picked last. The connection ends with the window.
        connect(action, &QAction::triggered, window, [this, entry] {
            switch (entry) {
            case Entry::ViewProfile:
                viewFundProfile(m_context, m_fund);
                break;
            case Entry::AddToWatchList:
                addToWatchList(m_context, m_fund);
                break;
            case Entry::AddToPurchases:
                addToPurchases(m_context, m_fund);
                break;
            case Entry::Separator:
                break;
            }
        });
    }
}

void FundMenu::serve(ResultGrid* grid, PickColumns columns)
{
    grid->setRowPick(columns, this);
    // One menu serving several grids keeps a single m_fund, overwritten by the latest pick in any
    // of them.
    connect(grid, &ResultGrid::fundPicked, this, [this](const FundRef& fund) { m_fund = fund; });
    // Columns naming no code column give the grid no chart entry.
    if (columns.code < 0)
        return;
    auto* chart = new QAction(QStringLiteral("查看净值走势"), grid);
    chart->setObjectName(QStringLiteral("kkjingzhizoushi"));
    markFundAction(chart);
    // The chart action belongs to the grid and reads the grid's own pick, not m_fund.
    AppContext& context = m_context;
    connect(chart, &QAction::triggered, grid,
            [&context, grid] { context.host.openAnotherForm(FormName::FundChart, grid->pickedFund()); });
    grid->addGridAction(chart);
}

QAction* FundMenu::addWindowEntry(const char* objectName, const QString& caption, Place at)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(objectName));
    place(action, at);
    return action;
}

void FundMenu::addWindowSeparator(Place at)
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    place(separator, at);
}

void FundMenu::addReopenEntry()
{
    QAction* reopen = addWindowEntry("kkshuaxikj", QStringLiteral("刷新"));
    AppContext& context = m_context;
    QWidget* window = m_window;
    connect(reopen, &QAction::triggered, window, [&context, window] {
        // Opening the fresh window closes this one, so it happens after the menu's handler has returned.
        const QString name = window->objectName();
        // The name is copied out first, so the delayed call does not read the window.
        QTimer::singleShot(0, window, [&context, name] { context.host.openForm(name, NoFund); });
    });
}

void FundMenu::place(QAction* action, Place at)
{
    // Each insert lands just before the anchor, so successive ones keep their call order: copy,
    // delete and a separator added this way read in that order above the first fund entry.
    if (at == Place::BeforeFundEntries && m_firstFundEntry)
        insertAction(m_firstFundEntry, action);
    else
        addAction(action);
}
