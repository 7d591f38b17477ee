#include "NetValueChartEntry.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundChartWindow.h"
#include "ResultGrid.h"

#include <QAction>

void addNetValueChartEntry(AppContext& context, QWidget* window)
{
    const auto grids = window->findChildren<ResultGrid*>();
    for (ResultGrid* grid : grids) {
        if (!grid->picksFundCode())
            continue;
        auto* entry = new QAction(QStringLiteral("查看净值走势"), grid);
        entry->setObjectName(QStringLiteral("kkjingzhizoushi"));
        markFundAction(entry);
        QObject::connect(entry, &QAction::triggered, grid,
                         [&context] { context.host.openAnotherForm(FormName::FundChart); });
        grid->addGridAction(entry);
    }
}
