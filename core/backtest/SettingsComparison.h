#pragma once

#include "Backtest.h"
#include "MemoryFigures.h"
#include "SettingVariation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Database;

// A series of one setting in the figures a comparison shows: its summary and what 1 following the picks
// from date to date had grown to at the end (nullopt for a series without dates).
struct SeriesFigures {
    SeriesSummary summary;
    std::optional<double> growth;
};

// One setting over the training dates (in sample) and the test dates (out of sample).
struct SettingFigures {
    QString text;
    SeriesFigures in;
    SeriesFigures out;
    // The setting the comparison varied from.
    bool isBase = false;
    // Its place among the settings by in-sample and by out-of-sample mean excess (1 is the best; equal
    // excesses share a place); 0 where it has no figure.
    int inPlace = 0;
    int outPlace = 0;
};

struct Comparison {
    // Best in-sample mean excess first; settings without one last.
    QList<SettingFigures> ranked;
    // How many settings have an in-sample and an out-of-sample figure.
    int rankedIn = 0;
    int rankedOut = 0;
    // Spearman's rank correlation of in-sample against out-of-sample mean excess over the settings that
    // have both; nullopt for fewer than two such settings or when one side does not vary.
    std::optional<double> rankCorrelation;
    // Where the in-sample best setting lands out of sample, and where the base setting lands.
    QString verdict;
    QString basePlace;
};

// Runs many settings of one screen over training and test dates: reads every date's figures once into
// memory and ranks there (MemoryScreen), on every core, so that each setting's figures equal those of the
// one-setting backtest.
class SettingsComparison
{
public:
    // `openReader` as MemoryFigures takes it.
    explicit SettingsComparison(Database& db, ReaderOpener openReader = {})
        : m_db(db), m_openReader(std::move(openReader))
    {}

    // Asked between settings; once it says yes, run() leaves the settings not yet run and gives nullopt
    // with no error. Ten thousand settings take long enough that a cancelled run must stop early.
    void setCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Every range of both plans must be stored. The base setting is compared too, also when the variation
    // does not list it. nullopt and errorString() when a query failed or a rule refused its setting.
    std::optional<Comparison> run(const BacktestRule& base, const QList<SettingVariation::Setting>& settings,
                                  const BacktestPlan& train, const BacktestPlan& test);
    QString errorString() const { return m_error; }

    // The CSV rows: the header, then one row per setting in the order of the ranking.
    static QList<QStringList> csvRows(const Comparison& comparison);
    // Spearman's rank correlation of paired values, ties sharing their mean rank.
    static std::optional<double> rankCorrelation(const std::vector<double>& left, const std::vector<double>& right);
    // A series' figures from its dates' outcomes.
    static SeriesFigures figuresOf(const QList<DateOutcome>& outcomes, int leftOut);

    // The settings ranked, with their places, the rank correlation and the verdict.
    static Comparison rank(std::vector<SettingFigures> results);

private:
    Database& m_db;
    ReaderOpener m_openReader;
    std::function<bool()> m_cancelled;
    QString m_error;
};
