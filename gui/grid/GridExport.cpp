/*
 * Adds CSV and Excel export entries to a result grid's own actions. Each entry asks the prompt for
 * a file name built from the window title and today's date. It then writes the grid's shown rows
 * and reports any write error through the same prompt.
 */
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
    // Starts at the parent, so the grid's own title is never used; with no titled ancestor the
    // title is empty, which exportFileName turns into "导出".
    for (const QWidget* widget = grid->parentWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->windowTitle().isEmpty())
            return widget->windowTitle();
    }
    return {};
}

enum class ExportFormat { Csv, Excel };

void exportGrid(ResultGrid* grid, Prompt& prompt, ExportFormat format)
{
    const bool excel = format == ExportFormat::Excel;
    const QString title = windowTitleOf(grid);
    const auto path = prompt.saveFileName(
        excel ? ExcelExportActionText : ExportActionText,
        exportFileName(title, QDate::currentDate(), excel ? QStringLiteral("xlsx") : QStringLiteral("csv")),
        excel ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"));
    // A cancelled save box ends the export silently.
    if (!path)
        return;
    const QString failure =
        excel ? writeXlsx(shownSheet(*grid, title), *path) : writeWholeFile(*path, csvBytes(grid->shownRows()));
    if (!failure.isEmpty())
        prompt.notice(notWrittenText(*path, failure));
}

} // namespace

void addExportAction(ResultGrid* grid, Prompt& prompt)
{
    auto* csv = new QAction(ExportActionText, grid);
    csv->setObjectName(QStringLiteral("daochuwenjian"));
    // The lambda keeps a reference to the prompt, so the prompt must outlive the grid; both
    // actions are children of the grid and are deleted with it.
    QObject::connect(csv, &QAction::triggered, grid, [grid, &prompt] { exportGrid(grid, prompt, ExportFormat::Csv); });
    grid->addGridAction(csv);
    auto* excel = new QAction(ExcelExportActionText, grid);
    excel->setObjectName(QStringLiteral("daochuexcel"));
    QObject::connect(excel, &QAction::triggered, grid,
                     [grid, &prompt] { exportGrid(grid, prompt, ExportFormat::Excel); });
    grid->addGridAction(excel);
}

SheetTable shownSheet(const ResultGrid& grid, const QString& title)
{
    QList<int> columns;
    for (int column = 0; column < grid.gridColumnCount(); ++column) {
        if (!grid.isColumnHidden(column))
            columns.append(column);
    }
    return sheetTable(*grid.resultModel(), title, columns);
}

QString exportFileName(const QString& windowTitle, const QDate& date, const QString& extension)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString stem = windowTitle.trimmed();
    // Trimmed first, so only inner characters are replaced: " A:B " becomes "A_B" and the name
    // "A_B_<yyyyMMdd>.csv"; a title of only spaces gives "导出".
    stem.replace(unsafe, QStringLiteral("_"));
    if (stem.isEmpty())
        stem = QStringLiteral("导出");
    return stem + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + extension;
}
