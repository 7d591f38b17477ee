#include "StatementReading.h"

#include <QFile>

namespace {

const QList<QPair<ImportField, QStringList>>& headerNames()
{
    static const QList<QPair<ImportField, QStringList>> names{
        {ImportField::Date, {"交易日期", "确认日期", "成交日期", "交收日期", "发生日期", "日期"}},
        {ImportField::Code, {"基金代码", "代码", "证券代码"}},
        {ImportField::Name, {"基金名称", "基金简称", "名称", "证券名称"}},
        {ImportField::Kind, {"交易类型", "业务类型", "类型", "业务名称", "操作", "买卖标志"}},
        {ImportField::Amount, {"确认金额", "金额", "申购金额", "成交金额"}},
        {ImportField::Shares, {"确认份额", "份额", "成交数量"}},
        {ImportField::UnitValue, {"确认净值", "成交净值", "净值", "成交价格"}},
        {ImportField::Fee, {"手续费", "佣金"}},
        {ImportField::FeeRate, {"费率"}},
        {ImportField::Status, {"确认状态", "交易状态"}},
    };
    return names;
}

} // namespace

StatementResult readStatementFile(const QString& path, const ReadChoices& choices)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("无法打开文件 %1。").arg(path)};
    return readStatement(file.readAll(), choices);
}

StatementResult readStatement(const QByteArray& content, const ReadChoices& choices)
{
    Q_UNUSED(choices);
    if (content.isEmpty())
        return {std::nullopt, QStringLiteral("文件是空的。")};
    StatementReading reading;
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList cells = line.trimmed().split(QLatin1Char(','));
        if (reading.header.isEmpty()) {
            reading.header = cells;
            for (int column = 0; column < cells.size(); ++column)
                if (auto field = fieldNamed(cells[column]))
                    reading.columns.insert(*field, column);
        }
    }
    return {reading, {}};
}

QString fieldName(ImportField field)
{
    switch (field) {
    case ImportField::Date:
        return QStringLiteral("日期");
    case ImportField::Code:
        return QStringLiteral("代码");
    case ImportField::Name:
        return QStringLiteral("名称");
    case ImportField::Kind:
        return QStringLiteral("类型");
    case ImportField::Amount:
        return QStringLiteral("金额");
    case ImportField::Shares:
        return QStringLiteral("份额");
    case ImportField::UnitValue:
        return QStringLiteral("净值");
    case ImportField::Fee:
        return QStringLiteral("手续费");
    case ImportField::FeeRate:
        return QStringLiteral("费率");
    case ImportField::Status:
        return QStringLiteral("状态");
    }
    return {};
}

std::optional<ImportField> fieldNamed(const QString& name)
{
    for (const auto& [field, names] : headerNames())
        if (fieldName(field) == name)
            return field;
    return std::nullopt;
}

QStringList ownExportHeader()
{
    return {"交易日期", "基金代码", "基金名称", "交易类型", "确认金额", "确认份额", "确认净值", "手续费", "费率"};
}

QString ownExportKindText(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Purchase:
        return QStringLiteral("申购");
    case RecordKind::Sale:
        return QStringLiteral("赎回");
    case RecordKind::Payout:
        return QStringLiteral("现金分红");
    case RecordKind::ReinvestedPayout:
        return QStringLiteral("红利再投资");
    }
    return {};
}
