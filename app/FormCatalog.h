#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;
struct AppContext;

// Builds a new working window of one name.
using FormFactory = std::function<QWidget*(AppContext&)>;
using FormCatalog = QHash<QString, FormFactory>;

// Every working window the main window can open, by its name ("Form7", "Form15", ...).
FormCatalog quillmereForms();
