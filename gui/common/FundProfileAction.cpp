/*
 * Builds a fund's profile address from the stored template and leaves it in the session for the
 * fund information window.
 */
#include "FundProfileAction.h"

#include "AppContext.h"
#include "BanbenRow.h"
#include "FormNames.h"

QString fundProfileUrl(const QString& urlTemplate, const QString& code)
{
    QString url = urlTemplate;
    // Replacing on the copy keeps the template unchanged.
    return url.replace(QStringLiteral("{$jjdm$}"), code, Qt::CaseSensitive);
}

void viewFundProfile(const AppContext& context, const FundRef& fund)
{
    auto db = context.openDatabase();
    if (!db)
        return;
    const auto page = BanbenRow(*db).fundInfoPage();
    // Without a profile page the database's error is shown and no window opens.
    if (!page) {
        context.prompt.notice(db->errorString());
        return;
    }
    context.session.pendingInfoUrl = fundProfileUrl(page->address, fund.code);
    db->close();
    context.host.showForm(FormName::FundInfo, NoFund);
}
