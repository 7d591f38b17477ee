#include "HoldingsWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "Holdings.h"
#include "HoldingsTable.h"
#include "Look.h"
#include "PurchasesWindow.h"
#include "ValueText.h"

#include <QLabel>
#include <QVBoxLayout>

HoldingsWindow::HoldingsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_grid(new ResultGrid(this)),
      m_menu(new FundMenu(context, ScreeningFundEntries, this)), m_dataDate(new QLabel(this))
{
    setObjectName(FormName::Holdings);
    setWindowTitle(HoldingsCaption);
    applyWindowBackColor(this);
    resize(twipsToPixels(15000), twipsToPixels(7800));

    m_dataDate->setObjectName(QStringLiteral("Label1"));
    setLabelColor(m_dataDate, LabelOrange);

    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->setSortState(&m_sortState);
    m_grid->resultModel()->setColumnDecimals(HoldingsUnitValueColumn, 4);
    m_menu->addWindowSeparator();
    m_menu->addReopenEntry();
    addExportAction(m_grid, m_context.prompt);
    m_menu->serve(m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_dataDate);
    layout->addWidget(m_grid, 1);

    reload();
}

void HoldingsWindow::reload()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    Holdings holdings(*db);
    const auto view = holdings.compute(QDate::currentDate());
    if (!view) {
        m_context.prompt.notice(holdings.errorString());
        return;
    }
    db->close();

    m_dataDate->setText(QStringLiteral("最新净值日期：%1    不在汇总数据中的基金不计入合计。")
                            .arg(view->dataDate.isValid() ? view->dataDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                          : QStringLiteral("无")));
    fillResultGrid(m_grid, holdingsTable(*view));
    m_grid->setColumnWidthTwips(2, 1800);
    m_grid->setColumnWidthTwips(10, 1400);
    m_grid->setColumnWidthTwips(12, 1600);
    // The sums stay below the purchases however the grid is sorted, and carry no serial number.
    const int sumRows = int(view->funds.size()) + 1;
    m_grid->resultModel()->setPinnedRowCount(sumRows);
    for (int row = m_grid->gridRowCount() - sumRows; row < m_grid->gridRowCount(); ++row)
        m_grid->setText(row, 0, QString());
    colourGainsAndLosses();
    m_grid->setCurrentGridRow(0);
}

void HoldingsWindow::colourGainsAndLosses()
{
    for (int row = 1; row < m_grid->gridRowCount(); ++row) {
        for (const int column : HoldingsGainColumns) {
            const QString text = m_grid->text(row, column);
            if (!isNumberText(text))
                continue;
            const double shown = leadingNumber(text);
            if (shown > 0)
                m_grid->resultModel()->setCellForeground(row, column, GainRed);
            else if (shown < 0)
                m_grid->resultModel()->setCellForeground(row, column, LossGreen);
        }
    }
}
