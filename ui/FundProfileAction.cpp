#include "FundProfileAction.h"

#include "AppContext.h"
#include "FormNames.h"

QString fundProfileUrl(const QString& urlTemplate, const QString& code)
{
    QString url = urlTemplate;
    return url.replace(QStringLiteral("{$jjdm$}"), code, Qt::CaseSensitive);
}

void viewFundProfile(const AppContext& context, const FundRef& fund)
{
    auto db = context.openDatabase();
    if (!db)
        return;
    const auto settings = db->query(QStringLiteral("select gaikuangurl FROM banben"));
    if (!settings) {
        context.prompt.notice(db->errorString());
        return;
    }
    context.session.pendingInfoUrl =
        fundProfileUrl(settings->value(0, QStringLiteral("gaikuangurl")).toString(), fund.code);
    db->close();
    context.host.showForm(FormName::FundInfo, NoFund);
}
