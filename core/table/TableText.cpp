#include "TableText.h"

#include "Database.h"
#include "ValueText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

QString csvField(const QString& cell)
{
    const QString text = spreadsheetSafeText(cell);
    static const QRegularExpression needsQuotes(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(needsQuotes))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Why no file could be made at the path, found by looking at the path once the write failed, in the
// user's words; the system's own text only when nothing there explains it.
QString unwritableReason(const QString& path, const QString& systemText)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹 %1 不存在。").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 不是文件夹。").arg(QDir::toNativeSeparators(folder.filePath()));
    if (file.isDir())
        return QStringLiteral("这是一个文件夹，不能写成文件。");
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("没有写入权限。");
    return QStringLiteral("系统报告：%1").arg(systemText);
}

} // namespace

QString shownCellText(const QVariant& value, int decimals)
{
    if (value.typeId() == QMetaType::Double)
        return decimals == 2 ? twoDecimals(value.toDouble()) : QString::number(value.toDouble(), 'f', decimals);
    return value.isNull() ? QString() : value.toString();
}

QList<QStringList> shownTable(const QueryResult& result, const QHash<QString, int>& decimals)
{
    QList<int> columnDecimals;
    QList<QStringList> rows{QStringList{QStringLiteral("序号")} + result.columns};
    for (const QString& column : result.columns)
        columnDecimals.append(decimals.value(column, 2));
    for (int r = 0; r < result.rowCount(); ++r) {
        const QVariantList& values = result.rows.at(r);
        QStringList texts{QString::number(r + 1)};
        for (int i = 0; i < values.size(); ++i)
            texts.append(shownCellText(values.at(i), columnDecimals.at(i)));
        rows.append(texts);
    }
    return rows;
}

QString spreadsheetSafeText(const QString& text)
{
    // Only the plain decimal form the grid shows for numbers passes: "+86", "-" or "-1+1" are texts.
    static const QRegularExpression shownNumber(QStringLiteral("\\A-?[0-9]+(\\.[0-9]+)?\\z"));
    static const QRegularExpression formulaStart(QStringLiteral("^[=+\\-@\t\r]"));
    if (!text.contains(formulaStart) || text.contains(shownNumber))
        return text;
    return QLatin1Char('\'') + text;
}

QByteArray csvBytes(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& cell : row)
            fields.append(csvField(cell));
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString tabSeparatedText(const QList<QStringList>& rows)
{
    static const QRegularExpression separators(QStringLiteral("[\t\r\n]"));
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row)
            cells.append(spreadsheetSafeText(cell).replace(separators, QStringLiteral(" ")));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return unwritableReason(path, file.errorString());
    // A write cut short by a full disk or a file size limit is not always reported as an error by the
    // write itself, so the size that reached the file decides as well. A save file that is not committed
    // removes its temporary file.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written || file.size() != bytes.size()) {
        if (file.error() != QFileDevice::NoError)
            return QStringLiteral("写入中断（磁盘已满？），系统报告：%1").arg(file.errorString());
        return QStringLiteral("只写入了 %1 字节，应为 %2 字节（磁盘已满？）").arg(file.size()).arg(bytes.size());
    }
    if (!file.commit())
        return unwritableReason(path, file.errorString());
    return {};
}

QString notWrittenText(const QString& path, const QString& reason)
{
    return QStringLiteral("导出失败，文件没有写入：\n%1\n%2").arg(QDir::toNativeSeparators(path), reason);
}
