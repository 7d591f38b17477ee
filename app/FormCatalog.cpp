#include "FormCatalog.h"

#include "AboutWindow.h"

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
        {QStringLiteral("Form20"), factory<AboutWindow>()},
    };
}
