#pragma once

#include "LedgerImport.h"
#include "StatementReading.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <optional>

struct AppContext;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// "导入交易记录…": what a statement file would bring into the ledger, shown before anything is stored, a
// window of its own. It shows the file's kind, the columns found with a combo per field to change them (or
// to say which column holds what when no header matched), a combo per kind text the program does not know
// (买入, 卖出, 分红, 红利再投资 or 跳过), the records of each kind, the rows left out and why, and each refused
// row with its line and reason (importSummaryLines, as `quillmere ledger import --dry-run` prints them).
// Every change reads the file again and checks it against the ledger. "导入" stores the records in one
// transaction: only when no row is refused, or when the tick leaves the refused rows out. Has the holdings
// window show the new ledger, and deletes itself when closed.
class ImportPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    ImportPreviewWindow(AppContext& context, const QString& path, QWidget* parent = nullptr);

private:
    // Reads the file with the choices made so far, checks it, and shows the outcome.
    void refresh();
    void showMapping(const StatementReading& reading);
    void showUnknownKinds(const StatementReading& reading);
    void chooseColumn(ImportField field, int column);
    void chooseKind(const QString& word, int choice);
    void updateImportButton();
    void importRecords();

    AppContext& m_context;
    QString m_path;
    ReadChoices m_choices;
    std::optional<StatementReading> m_reading;
    std::optional<ImportOutcome> m_outcome;
    QStringList m_shownHeader;
    QHash<ImportField, QComboBox*> m_columns;
    QHash<QString, QComboBox*> m_kinds;
    QWidget* m_mapping;
    QFormLayout* m_mappingForm;
    QLabel* m_kindCaption;
    QWidget* m_kindBox;
    QFormLayout* m_kindForm;
    QPlainTextEdit* m_summary;
    QCheckBox* m_skipRefused;
    QPushButton* m_import;
};

// "导入交易记录…" of the holdings window: asks for a statement file and opens its preview.
void openLedgerImport(AppContext& context, QWidget* parent);
// "导出交易记录…" of the holdings window: asks where, writes the ledger there (.csv or .xlsx by the name,
// exportLedger) and says what was written, or why nothing was.
void exportLedgerFile(AppContext& context);
