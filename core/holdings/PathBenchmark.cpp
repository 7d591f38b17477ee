/*
 * Stores the benchmark fund code under chicangzoushi/jizhun in read.ini in the program folder
 * through QSettings, and reads it back as empty when the stored value is not a fund code.
 */
#include "PathBenchmark.h"

#include "FundHistoryLoader.h"

#include <QSettings>

namespace {

const QString IniFile = QStringLiteral("read.ini");
const QString BenchmarkKey = QStringLiteral("chicangzoushi/jizhun");

} // namespace

QString rememberedBenchmark(const Settings& settings)
{
    const QSettings ini(settings.fileInProgramFolder(IniFile), QSettings::IniFormat);
    const QString code = ini.value(BenchmarkKey).toString();
    return FundHistoryLoader::isFundCode(code) ? code : QString();
}

bool rememberBenchmark(const Settings& settings, const QString& code)
{
    QSettings ini(settings.fileInProgramFolder(IniFile), QSettings::IniFormat);
    ini.setValue(BenchmarkKey, code);
    // sync writes at once, so status() reports whether this write reached the file.
    ini.sync();
    return ini.status() == QSettings::NoError;
}
