#include "FormCatalog.h"

#include "AboutWindow.h"
#include "PurchasesWindow.h"
#include "WatchListWindow.h"

namespace {

template <typename Window>
FormFactory factory()
{
    return [](AppContext& context) -> QWidget* { return new Window(context); };
}

} // namespace

FormCatalog quillmereForms()
{
    return {
        {QStringLiteral("Form2"), factory<WatchListWindow>()},
        {QStringLiteral("Form5"), factory<PurchasesWindow>()},
        {QStringLiteral("Form20"), factory<AboutWindow>()},
    };
}
