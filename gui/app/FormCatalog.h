#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;
struct AppContext;
struct FundRef;

// Builds a new working window of one name, for the fund it is opened for (NoFund for most windows).
using FormFactory = std::function<QWidget*(AppContext&, const FundRef&)>;
using FormCatalog = QHash<QString, FormFactory>;

// Every working window the main window can open, by its name ("Form7", "Form15", ...).
FormCatalog quillmereForms();
