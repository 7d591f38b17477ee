/*
 * Builds the sale form, fills the fund list from the ledger's held funds with today's shares per
 * fund, and shows the held shares of whichever fund is picked. On confirm, save checks the typed
 * values, reads the ledger again, asks saleRefusal whether the sale may go ahead, and stores it
 * through LedgerBook. Only after the sale is stored does it reload the holdings window and close.
 */
#include "SaleDialog.h"

#include "AppContext.h"
#include "FormNames.h"
#include "Holdings.h"
#include "LedgerBook.h"
#include "LedgerRead.h"
#include "LedgerReader.h"
#include "Look.h"
#include "SkinWindow.h"
#include "ValueText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SaleDialog::SaleDialog(AppContext& context, const FundRef& fund, QWidget* parent)
    : QDialog(parent), m_context(context), m_fund(new QComboBox(this)),
      m_date(new QDateEdit(QDate::currentDate(), this)), m_shares(new QLineEdit(this)),
      m_all(new QCheckBox(QStringLiteral("全部"), this)), m_fee(new QLineEdit(QStringLiteral("0.5"), this)),
      m_held(new QLabel(this))
{
    setObjectName(FormName::Sale);
    setWindowTitle(QStringLiteral("卖出"));
    setAttribute(Qt::WA_DeleteOnClose);
    applyWindowBackColor(this);

    m_fund->setObjectName(QStringLiteral("Combo1"));
    m_fund->setMinimumWidth(twipsToPixels(3600));
    m_date->setObjectName(QStringLiteral("DTPicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_shares->setObjectName(QStringLiteral("Text1"));
    m_all->setObjectName(QStringLiteral("Check1"));
    // Checking "全部" disables the share field, and save then ignores its text.
    connect(m_all, &QCheckBox::toggled, m_shares, &QLineEdit::setDisabled);
    m_fee->setObjectName(QStringLiteral("Text2"));
    m_held->setObjectName(QStringLiteral("Label1"));
    setLabelColor(m_held, LabelOrange);

    auto* shares = new QHBoxLayout;
    shares->addWidget(m_shares, 1);
    shares->addWidget(m_all);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("基金"), m_fund);
    form->addRow(QStringLiteral("卖出日期"), m_date);
    form->addRow(QString(), m_held);
    form->addRow(QStringLiteral("卖出份额"), shares);
    form->addRow(QStringLiteral("赎回费率(%)"), m_fee);

    auto* confirm = new QPushButton(QStringLiteral("确　定"), this);
    confirm->setObjectName(QStringLiteral("Command1"));
    connect(confirm, &QPushButton::clicked, this, &SaleDialog::save);
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    fillFunds(fund);
    // Connected after fillFunds so that adding items does not run showHeldShares; the call below
    // shows the starting pick once.
    connect(m_fund, &QComboBox::currentIndexChanged, this, &SaleDialog::showHeldShares);
    showHeldShares();
    SkinWindow(this, context.settings.programFolder);
}

void SaleDialog::fillFunds(const FundRef& fund)
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    const auto records = readLedgerOrTell(*db, m_context.prompt);
    if (!records)
        return;
    // Codes are sorted so the list comes in code order.
    QStringList codes = heldFundCodes(*records).values();
    std::sort(codes.begin(), codes.end());
    QHash<QString, QString> names;
    // A code in both purchases and plans takes the plan's name, inserted last; a code with no name
    // shows as the code and a trailing space.
    for (const PurchaseEntry& purchase : records->purchases)
        names.insert(purchase.code, purchase.name);
    for (const PlanEntry& plan : records->plans)
        names.insert(plan.code, plan.name);
    for (const QString& code : std::as_const(codes))
        m_fund->addItem(QStringLiteral("%1 %2").arg(code, names.value(code)), code);
    // Sums the shares of every lot valued today per fund; lots without a share count add nothing.
    for (const Holding& lot : valueHoldings(*records, QDate::currentDate()).purchases) {
        if (lot.shares)
            m_heldShares[lot.code] += *lot.shares;
    }
    // When the given fund is not held, findData gives -1 and the first item stays picked.
    const int picked = m_fund->findData(fund.code);
    if (picked >= 0)
        m_fund->setCurrentIndex(picked);
}

void SaleDialog::showHeldShares()
{
    const QString code = m_fund->currentData().toString();
    // The code is empty only when the list is empty, that is, when nothing is held or the ledger
    // could not be read.
    m_held->setText(code.isEmpty() ? QString()
                                   : QStringLiteral("今天持有 %1 份").arg(twoDecimals(m_heldShares.value(code))));
}

void SaleDialog::save()
{
    SaleEntry sale;
    sale.code = m_fund->currentData().toString();
    sale.date = m_date->date();
    sale.redemptionFee = leadingNumber(m_fee->text());
    if (sale.code.isEmpty()) {
        m_context.prompt.notice(QStringLiteral("请选择要卖出的基金。"));
        return;
    }
    // With "全部" checked, sale.shares is left unset.
    if (!m_all->isChecked()) {
        // Both tests must pass: "abc" fails the first, and "0" or "-2" fail the second.
        if (!isNumberText(m_shares->text().trimmed()) || !(leadingNumber(m_shares->text()) > 0)) {
            m_context.prompt.notice(QStringLiteral("请填写卖出份额（大于 0 的数），或者选“全部”。"));
            return;
        }
        sale.shares = leadingNumber(m_shares->text());
    }
    // The fee must be in [0, 100): 99.9 passes, 100 is refused.
    if (sale.redemptionFee < 0 || sale.redemptionFee >= 100) {
        m_context.prompt.notice(QStringLiteral("赎回费率必须在 0 到 100 之间。"));
        return;
    }
    // The ledger is read again here so the check sees the records as they are now, not as they
    // were when the dialog opened.
    auto db = m_context.openDatabase();
    if (!db)
        return;
    const auto records = readLedgerOrTell(*db, m_context.prompt);
    if (!records)
        return;
    if (const auto refusal = saleRefusal(*records, sale, QDate::currentDate())) {
        m_context.prompt.notice(QStringLiteral("不能卖出：%1").arg(*refusal));
        return;
    }
    LedgerBook book(*db);
    if (!book.addSale(sale)) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    // The holdings window reloads with the sold fund's code.
    m_context.host.reloadForm(FormName::Holdings, FundRef{sale.code, QString()});
    close();
}
