#pragma once

#include <QString>

// The objectName of every window of Quillmere: the name by which the main window opens, finds and closes
// it (closeFormByName), and by which tests find it.
namespace FormName {

inline const QString MainWindow = QStringLiteral("MDIForm1");
inline const QString WorkingArea = QStringLiteral("Form1");
inline const QString Splash = QStringLiteral("frmSplash");
inline const QString Tips = QStringLiteral("Form6");
inline const QString WatchList = QStringLiteral("Form2");
inline const QString Purchases = QStringLiteral("Form5");
inline const QString WeightedScreening = QStringLiteral("Form7");
inline const QString FormulaEditor = QStringLiteral("Form8");
inline const QString Screening4433 = QStringLiteral("Form10");
inline const QString AttentionLevel = QStringLiteral("Form13");
inline const QString DailyQuotes = QStringLiteral("Form14");
inline const QString FundInfo = QStringLiteral("Form15");
inline const QString OtherMethods = QStringLiteral("Form17");
inline const QString About = QStringLiteral("Form20");
inline const QString Holdings = QStringLiteral("FormHoldings");
inline const QString FundChart = QStringLiteral("FormJingzhi");
inline const QString Sale = QStringLiteral("FormMaichu");
inline const QString InvestmentPlans = QStringLiteral("FormDingtou");
inline const QString Backtest = QStringLiteral("FormHuice");
inline const QString PortfolioPath = QStringLiteral("FormChicangZoushi");

} // namespace FormName
