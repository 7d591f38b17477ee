#pragma once

#include "FundSummaryRow.h"
#include "ServiceFund.h"
#include "ServiceRequest.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// What one page of a type's list brought.
template <typename Fund>
struct ServicePage {
    QList<Fund> funds;
    // Records that are no fund (too few fields, a figure that is no number, an overlong name); they are
    // left out.
    int malformed = 0;
    int allPages = 1;
    // Why the page cannot be used; empty when it was read and lists at least one fund.
    QString error;
    // The service refused the request itself rather than answering badly for this list.
    bool accessRefused = false;
};
using ServiceListPage = ServicePage<ServiceFund>;
using ServiceRangePage = ServicePage<ServiceRangeFund>;

// Decodes the body by the charset the Content-Type names, UTF-8 when it names none, and reads its
// funds. A body that is not text in that charset is refused whole, with the reason in error.
ServiceListPage readServiceListPage(const QByteArray& body, const QByteArray& contentType);
// The same for an answer over a date range asked for.
ServiceRangePage readServiceRangePage(const QByteArray& body, const QByteArray& contentType);

// Hands every fund of the lists to visit(fund, category) once, at its first place: lists in the order of
// serviceFundTypes(), each in its own order; a fund listed again under a later type is left out there, so it
// keeps the category of its first type.
template <typename Fund, typename Visit>
void forEachFirstListed(const QList<QList<Fund>>& listsInTypeOrder, Visit visit)
{
    const QList<ServiceFundType>& types = serviceFundTypes();
    QSet<QString> listed;
    for (qsizetype t = 0; t < listsInTypeOrder.size() && t < types.size(); ++t) {
        for (const Fund& fund : listsInTypeOrder.at(t)) {
            if (listed.contains(fund.code))
                continue;
            listed.insert(fund.code);
            visit(fund, types.at(t).category);
        }
    }
}

// The summary rows of the open-end funds of every list, lists in the order of serviceFundTypes() and
// each list's pages in order: a fund listed more than once is kept at its first place, with the
// category of its first type. The service has no star ratings, risk or Sharpe figures: their texts are
// NULL and their numbers 0, as a page gives for a figure it lacks.
QList<FundSummaryRow> mergeServiceLists(const QList<QList<ServiceFund>>& listsInTypeOrder);
