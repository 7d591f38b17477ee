#pragma once

#include <QStringList>

// Dravenor does its work only when Quillmere started it: with exactly the one argument "jijinsheng".
// Any other start ends at once and touches nothing.
bool isQuillmereStart(const QStringList& arguments);
