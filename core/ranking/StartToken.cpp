/*
 * Accepts a start only when the argument list holds exactly the expected token.
 */
#include "StartToken.h"

#include "Settings.h"

bool isQuillmereStart(const QStringList& arguments)
{
    return arguments.size() == 1 && arguments.first() == QLatin1String(DownloaderStartToken);
}
