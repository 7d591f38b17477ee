// A data-layer header that reaches for a widget: CoreIncludeCheckCatchesDataLayer runs the include check
// over this folder and expects it to name this file.
#pragma once

#include <QtWidgets/QLabel>
