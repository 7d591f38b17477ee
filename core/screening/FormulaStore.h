#pragma once

#include "FormulaWeights.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The name of the formula that ships with the program. It can be shown but neither changed nor deleted,
// and its row carries the remembered formula.
inline const QString DefaultFormulaName = QStringLiteral("默认股票型");

// The named formulas of the weighted screening (table quanzhongcan) and the remembered formula, the one
// the weighted screening window preselects. Names are bound as parameters, so any text is a valid name.
class FormulaStore
{
public:
    enum class Status { Done, NotFound, EmptyName, DefaultProtected, Failed };

    explicit FormulaStore(Database& db) : m_db(db) {}

    // Every formula name in the order the formulas were first saved; nullopt when reading failed.
    std::optional<QStringList> names();
    // The remembered formula, trimmed; empty text when the default formula's row is missing or names none.
    // nullopt when reading failed.
    std::optional<QString> rememberedName();
    // The formula the weighted screening starts with: the remembered one, or the default formula when none
    // is remembered. nullopt when reading failed.
    std::optional<QString> startingName();
    // Makes the name the remembered formula, whether or not a formula of that name exists.
    bool remember(const QString& name);

    // Looks the formula up by the exact name. NotFound leaves weights as they were.
    Status find(const QString& name, FormulaWeights& weights);
    // Writes the weights under the exact name, keeping an existing formula's place in the list, and makes
    // the name the remembered formula. Refuses an empty (or all-blank) name and the default formula's name.
    Status save(const QString& name, const FormulaWeights& weights);
    // Deletes the formula of that exact name (a name without a row deletes nothing) and makes the default
    // formula the remembered one. Refuses the default formula.
    Status remove(const QString& name);

    QString errorString() const { return m_error; }

private:
    Status fail();

    Database& m_db;
    QString m_error;
};
