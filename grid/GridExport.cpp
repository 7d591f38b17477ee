#include "GridExport.h"

#include "Prompt.h"
#include "ResultGrid.h"
#include "TableText.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// The title of the working window the grid sits in (the nearest titled ancestor).
QString windowTitleOf(const QWidget* grid)
{
    for (const QWidget* widget = grid->parentWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->windowTitle().isEmpty())
            return widget->windowTitle();
    }
    return {};
}

void exportGrid(ResultGrid* grid, Prompt& prompt)
{
    const auto path = prompt.saveFileName(ExportActionText, exportFileName(windowTitleOf(grid), QDate::currentDate()),
                                          QStringLiteral("CSV 文件 (*.csv)"));
    if (!path)
        return;
    const QString failure = writeWholeFile(*path, csvBytes(grid->shownRows()));
    if (!failure.isEmpty())
        prompt.notice(QStringLiteral("导出失败，文件没有写入：\n%1\n%2").arg(*path, failure));
}

} // namespace

void addExportAction(ResultGrid* grid, Prompt& prompt)
{
    auto* action = new QAction(ExportActionText, grid);
    action->setObjectName(QStringLiteral("daochuwenjian"));
    QObject::connect(action, &QAction::triggered, grid, [grid, &prompt] { exportGrid(grid, prompt); });
    grid->addGridAction(action);
}

QString exportFileName(const QString& windowTitle, const QDate& date)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString stem = windowTitle.trimmed();
    stem.replace(unsafe, QStringLiteral("_"));
    if (stem.isEmpty())
        stem = QStringLiteral("导出");
    return stem + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}
