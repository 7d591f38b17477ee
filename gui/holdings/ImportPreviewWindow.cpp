/*
 * Shows what a statement file would add to the ledger and stores it only on request. Every column
 * or kind choice goes into m_choices and calls refresh, which reads the file again with those
 * choices. refresh then rebuilds the column combos only when the header changed, adds a combo for
 * each kind word it has not shown yet, and checks the reading against the ledger to fill the
 * summary and m_outcome. The import button follows m_outcome and the skip tick. importRecords
 * imports the same reading: if nothing was stored it shows a fresh preview, and if it was stored
 * it has the holdings window reload and closes the dialog.
 */
#include "ImportPreviewWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "ImportSummary.h"
#include "LedgerExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The choices of a kind combo, in its order; the first leaves the rows refused until one is chosen.
struct KindChoice {
    // Shown as the combo item's text and read as UTF-8.
    const char* text;
    std::optional<std::optional<RecordKind>> kind; // outer nullopt: not chosen; inner: skip the row
};

// Built once, on the first call. Its order is the combo's item order, so chooseKind can use a
// combo index directly as an index into this list.
const QList<KindChoice>& kindChoices()
{
    static const QList<KindChoice> choices{
        {"（请选择）", std::nullopt},
        {"买入", std::optional(std::optional(RecordKind::Purchase))},
        {"卖出", std::optional(std::optional(RecordKind::Sale))},
        {"分红", std::optional(std::optional(RecordKind::Payout))},
        {"红利再投资", std::optional(std::optional(RecordKind::ReinvestedPayout))},
        {"跳过这些行", std::optional(std::optional<RecordKind>())},
    };
    return choices;
}

// Maps a stored choice back to its combo index. The search starts at 1 because entry 0 has no kind
// to dereference. An empty inner optional matches the last entry, "skip these rows". A kind not
// found gives 0, "not chosen".
int kindChoiceIndex(const std::optional<RecordKind>& kind)
{
    const QList<KindChoice>& choices = kindChoices();
    for (qsizetype i = 1; i < choices.size(); ++i) {
        // Every entry from 1 on has the outer optional set, so the dereference is sound; the inner
        // optionals are then compared as values.
        if (*choices.at(i).kind == kind)
            return int(i);
    }
    return 0;
}

// Gives the column number counted from 1, plus the trimmed header text. For example, column 2 with
// header " 日期 " gives "第3列：日期". A blank header, or a column past the header's end, gives just
// "第3列".
QString headerText(const QStringList& header, int column)
{
    const QString text = header.value(column).trimmed();
    return text.isEmpty() ? QStringLiteral("第%1列").arg(column + 1)
                          : QStringLiteral("第%1列：%2").arg(column + 1).arg(text);
}

} // namespace

ImportPreviewWindow::ImportPreviewWindow(AppContext& context, const QString& path, QWidget* parent)
    : QDialog(parent), m_context(context), m_path(path), m_mapping(new QWidget(this)),
      m_mappingForm(new QFormLayout(m_mapping)), m_kindCaption(new QLabel(QStringLiteral("不认识的交易类型："), this)),
      m_kindBox(new QWidget(this)), m_kindForm(new QFormLayout(m_kindBox)), m_summary(new QPlainTextEdit(this)),
      m_skipRefused(new QCheckBox(QStringLiteral("不导入有问题的行，导入其余的"), this)),
      m_import(new QPushButton(QStringLiteral("导入"), this))
{
    setObjectName(QStringLiteral("daorujilu"));
    setWindowTitle(QStringLiteral("导入交易记录"));
    // Deleted on close, so each preview holds the choices for its one file only.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 600);

    auto* file = new QLabel(QStringLiteral("文件：%1").arg(QFileInfo(path).fileName()), this);
    file->setToolTip(path);
    auto* mappingCaption = new QLabel(QStringLiteral("列的对应（表头不对时在这里改）："), this);
    m_kindCaption->setObjectName(QStringLiteral("kindCaption"));
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setReadOnly(true);
    m_skipRefused->setObjectName(QStringLiteral("skipRefused"));
    m_import->setObjectName(QStringLiteral("importButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(mappingCaption);
    left->addWidget(m_mapping);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(m_kindCaption);
    right->addWidget(m_kindBox);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skipRefused, 1);
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addLayout(columns);
    layout->addWidget(m_summary, 1);
    layout->addLayout(buttons);

    // Ticking the box changes only whether the import is allowed; the refused rows are already in
    // m_outcome, so the file is not read again.
    connect(m_skipRefused, &QCheckBox::toggled, this, &ImportPreviewWindow::updateImportButton);
    connect(m_import, &QPushButton::clicked, this, &ImportPreviewWindow::importRecords);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // The first read comes last, once every widget that refresh fills exists.
    refresh();
}

void ImportPreviewWindow::refresh()
{
    // Cleared first, so that an early return below leaves the import button disabled.
    m_outcome.reset();
    StatementResult result = readStatementFile(m_path, m_choices);
    m_reading = std::move(result.reading);
    // On a read error, the error replaces the summary, and the column and kind combos keep what
    // they last showed.
    if (!m_reading) {
        m_summary->setPlainText(result.error);
        updateImportButton();
        return;
    }
    // The combos are shown before the database is opened, so the columns can still be corrected
    // when the ledger cannot be checked.
    showMapping(*m_reading);
    showUnknownKinds(*m_reading);
    auto db = m_context.openDatabase();
    if (!db) {
        m_summary->setPlainText(QStringLiteral("打不开数据库，不能检查这些记录。"));
        updateImportButton();
        return;
    }
    // The check is dated today and only produces an outcome; the import itself happens in
    // importRecords.
    LedgerImport import(*db, QDate::currentDate());
    m_outcome = import.check(*m_reading);
    // An empty m_outcome means the check failed, and the summary then shows the import's error
    // instead.
    m_summary->setPlainText(m_outcome ? importSummaryLines(*m_reading, *m_outcome).join(QLatin1Char('\n'))
                                      : import.errorString());
    updateImportButton();
}

void ImportPreviewWindow::showMapping(const StatementReading& reading)
{
    // One combo per field over the columns of the header found.
    if (reading.header != m_shownHeader) {
        m_shownHeader = reading.header;
        // Taken out and deleted later: the combo whose change read the file again may be among them.
        while (m_mappingForm->rowCount() > 0) {
            // takeRow(0) removes the first row each time, so the loop ends when the form is empty;
            // the layout items are freed here.
            const QFormLayout::TakeRowResult row = m_mappingForm->takeRow(0);
            for (QLayoutItem* item : {row.labelItem, row.fieldItem}) {
                if (item && item->widget())
                    item->widget()->deleteLater();
                delete item;
            }
        }
        m_columns.clear();
        // One combo for each field value from Date through Status, in that order.
        for (int field = int(ImportField::Date); field <= int(ImportField::Status); ++field) {
            auto* combo = new QComboBox(m_mapping);
            combo->setObjectName(QStringLiteral("lie%1").arg(field));
            // Item 0 carries -1, which chooseColumn treats as "no column". Item k carries column
            // k-1, counted from 0.
            combo->addItem(QStringLiteral("（没有）"), -1);
            for (int column = 0; column < reading.header.size(); ++column)
                combo->addItem(headerText(reading.header, column), column);
            m_mappingForm->addRow(fieldName(ImportField(field)), combo);
            m_columns.insert(ImportField(field), combo);
            // The combo's data at the new index is passed on, not the index itself.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, field, combo](int index) {
                chooseColumn(ImportField(field), combo->itemData(index).toInt());
            });
        }
    }
    // The combos are set quietly, so that showing the reading does not call chooseColumn and read
    // the file again. A field with no column makes findData return -1, which max turns into item
    // 0. For example, Date found in column 2 selects item 3.
    for (auto combo = m_columns.cbegin(); combo != m_columns.cend(); ++combo) {
        const QSignalBlocker quiet(*combo);
        (*combo)->setCurrentIndex(std::max(0, (*combo)->findData(reading.columns.value(combo.key(), -1))));
    }
}

void ImportPreviewWindow::showUnknownKinds(const StatementReading& reading)
{
    // A word keeps its combo once shown: mapping it takes it off the reading's unknown kinds.
    for (const QString& word : reading.unknownKinds) {
        // A word already shown keeps its combo and its choice across reads.
        if (m_kinds.contains(word))
            continue;
        auto* combo = new QComboBox(m_kindBox);
        // Numbered in the order the words first appear.
        combo->setObjectName(QStringLiteral("leixing%1").arg(m_kinds.size()));
        for (const KindChoice& choice : kindChoices())
            combo->addItem(QString::fromUtf8(choice.text));
        m_kindForm->addRow(word, combo);
        m_kinds.insert(word, combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, word](int index) { chooseKind(word, index); });
    }
    // The caption shows only once there is a kind combo under it.
    m_kindCaption->setVisible(!m_kinds.isEmpty());
    for (auto combo = m_kinds.cbegin(); combo != m_kinds.cend(); ++combo) {
        const QSignalBlocker quiet(*combo);
        const auto chosen = m_choices.kindWords.constFind(combo.key());
        (*combo)->setCurrentIndex(chosen == m_choices.kindWords.cend() ? 0 : kindChoiceIndex(*chosen));
    }
}

void ImportPreviewWindow::chooseColumn(ImportField field, int column)
{
    // The columns found are kept, the one changed overrides them.
    if (m_reading && m_choices.columns.isEmpty())
        m_choices.columns = m_reading->columns;
    // For example, if the reading found Date→0 and Amount→3 and the user picks column 5 for
    // Amount, the choices become Date→0 and Amount→5. A negative column (the "none" item) drops
    // the field instead.
    if (column < 0)
        m_choices.columns.remove(field);
    else
        m_choices.columns.insert(field, column);
    refresh();
}

void ImportPreviewWindow::chooseKind(const QString& word, int choice)
{
    // Item 0 has no kind, so any stored choice for the word is removed. The skip item stores an
    // empty RecordKind, which the reading uses to leave those rows out.
    const auto& kind = kindChoices().at(choice).kind;
    if (kind)
        m_choices.kindWords.insert(word, *kind);
    else
        m_choices.kindWords.remove(word);
    refresh();
}

void ImportPreviewWindow::updateImportButton()
{
    // For example, 10 records with 2 refused rows enable the button only when the box is ticked.
    // An outcome with no records never enables it.
    m_import->setEnabled(m_outcome && m_outcome->recordCount() > 0 &&
                         (m_outcome->refused.isEmpty() || m_skipRefused->isChecked()));
}

void ImportPreviewWindow::importRecords()
{
    if (!m_reading)
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    // Opens the database and builds the import afresh, so the import runs against the ledger as it
    // is now, not as it was at the preview.
    LedgerImport import(*db, QDate::currentDate());
    const auto outcome = import.import(*m_reading, m_skipRefused->isChecked());
    // On failure the dialog stays open and the reason is shown.
    if (!outcome) {
        m_context.prompt.notice(QStringLiteral("交易记录没有导入：%1").arg(import.errorString()));
        return;
    }
    if (!outcome->stored) {
        // The ledger changed since the preview: show what it says now.
        refresh();
        return;
    }
    // Closed before the notice, which waits on the user.
    db->close();
    QString text = QStringLiteral("已导入 %1 条交易记录。").arg(outcome->recordCount());
    if (!outcome->refused.isEmpty())
        text += QStringLiteral("有 %1 行没有导入。").arg(outcome->refused.size());
    m_context.prompt.notice(text, Prompt::Icon::Information);
    // Holdings reload the whole ledger; no single fund is picked out.
    m_context.host.reloadForm(FormName::Holdings, NoFund);
    close();
}

void openLedgerImport(AppContext& context, QWidget* parent)
{
    const auto path = context.prompt.openFileName(QStringLiteral("导入交易记录"),
                                                  QStringLiteral("交易记录 (*.csv *.xlsx *.xls *.txt);;所有文件 (*)"));
    // nullopt means the file dialog was cancelled.
    if (!path)
        return;
    auto* window = new ImportPreviewWindow(context, *path, parent);
    // Shown as a top-level window even though it has a parent; WA_DeleteOnClose frees it.
    window->setWindowFlag(Qt::Window);
    window->show();
}

void exportLedgerFile(AppContext& context)
{
    const auto path = context.prompt.saveFileName(QStringLiteral("导出交易记录"), QStringLiteral("交易记录.csv"),
                                                  QStringLiteral("CSV 文件 (*.csv);;Excel 文件 (*.xlsx)"));
    if (!path)
        return;
    auto db = context.openDatabase();
    if (!db)
        return;
    // The export is dated today. A non-empty error is all that is reported; the count is not shown
    // then.
    const LedgerExportResult result = exportLedger(*db, *path, QDate::currentDate());
    if (!result.error.isEmpty()) {
        context.prompt.notice(result.error);
        return;
    }
    QString text = QStringLiteral("已导出 %1 条交易记录到 %2。").arg(result.records).arg(*path);
    // Sales that could not be booked are added to the success notice rather than shown as an
    // error.
    if (result.unbookedSales > 0)
        text += QStringLiteral("\n有 %1 笔卖出没能入账（份额不够或没有净值），没有导出。").arg(result.unbookedSales);
    context.prompt.notice(text, Prompt::Icon::Information);
}
