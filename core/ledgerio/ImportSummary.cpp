/*
 * Renders a statement reading and its import outcome as the preview's lines. importSummaryLines
 * builds them in a fixed order and uses statementKindName and mappingText for the first two.
 */
#include "ImportSummary.h"

QString statementKindName(StatementKind kind)
{
    switch (kind) {
    case StatementKind::FundPlatform:
        return QStringLiteral("基金平台对账单");
    case StatementKind::Broker:
        return QStringLiteral("券商交割单");
    case StatementKind::OwnExport:
        return QStringLiteral("本程序导出的交易记录");
    case StatementKind::Other:
        break;
    }
    // Other, and any value the switch does not name, reads as 其他表格.
    return QStringLiteral("其他表格");
}

QString mappingText(const StatementReading& reading)
{
    QStringList pairs;
    // Walks the fields from Date to Status by their numbers, so the pairs follow the fields'
    // order; a field with no found column is left out.
    for (int field = int(ImportField::Date); field <= int(ImportField::Status); ++field) {
        const auto column = reading.columns.constFind(ImportField(field));
        if (column == reading.columns.cend())
            continue;
        // value() gives an empty text for a column past the header's end, so that column is named
        // by its number: index 2 reads 第3列.
        const QString header = reading.header.value(*column).trimmed();
        pairs.append(fieldName(ImportField(field)) + QLatin1Char('=') +
                     (header.isEmpty() ? QStringLiteral("第%1列").arg(*column + 1) : header));
    }
    return pairs.isEmpty() ? QStringLiteral("（没有找到）") : pairs.join(QStringLiteral("，"));
}

QStringList importSummaryLines(const StatementReading& reading, const ImportOutcome& outcome)
{
    QStringList lines;
    lines.append(QStringLiteral("文件类型：%1").arg(statementKindName(reading.kind)));
    lines.append(QStringLiteral("列的对应：%1").arg(mappingText(reading)));
    if (reading.linesAroundTable > 0)
        lines.append(QStringLiteral("表格前后的 %1 行不是交易记录，已跳过").arg(reading.linesAroundTable));
    QString records = QStringLiteral("交易记录：买入 %1 笔，卖出 %2 笔，分红 %3 笔")
                          .arg(outcome.purchases)
                          .arg(outcome.sales)
                          .arg(outcome.payouts);
    if (outcome.payoutsInHistory > 0)
        records += QStringLiteral("（其中 %1 笔分红净值历史里已有，不另记）").arg(outcome.payoutsInHistory);
    lines.append(records);
    if (!outcome.reinvestedFunds.isEmpty())
        lines.append(QStringLiteral("设为红利再投资：%1").arg(outcome.reinvestedFunds.join(QStringLiteral("、"))));
    QStringList skipped;
    if (outcome.alreadyInLedger > 0)
        skipped.append(QStringLiteral("账本里已有相同的记录 %1 行").arg(outcome.alreadyInLedger));
    // Adds one part per skip reason with its row count, in the container's own order, after the
    // part for duplicates already in the ledger.
    for (auto reason = outcome.skipped.cbegin(); reason != outcome.skipped.cend(); ++reason)
        skipped.append(QStringLiteral("%1 %2 行").arg(reason.key()).arg(reason.value()));
    if (!skipped.isEmpty())
        lines.append(QStringLiteral("跳过：%1").arg(skipped.join(QStringLiteral("；"))));
    if (!reading.unknownKinds.isEmpty())
        lines.append(QStringLiteral("不认识的交易类型：%1").arg(reading.unknownKinds.join(QStringLiteral("、"))));
    // Each refused row gets its own indented line, after a line giving their count.
    if (!outcome.refused.isEmpty()) {
        lines.append(QStringLiteral("不能导入的行 %1 行：").arg(outcome.refused.size()));
        for (const RefusedRow& row : outcome.refused)
            lines.append(QStringLiteral("  第 %1 行：%2").arg(row.line).arg(row.reason));
    }
    return lines;
}
