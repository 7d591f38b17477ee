#pragma once

#include "FormNames.h"
#include "FundInfoWindow.h"
#include "WindowTestContext.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

// What a web window needs around it in a test: a program folder with a fresh database, a scripted
// prompt, session values, and a host that builds fund information windows for new-window requests.
struct WebFixture : WindowTestContext {
    WebFixture()
    {
        host.factory = [this](const QString& name, const FundRef&) -> QWidget* {
            return name == FormName::FundInfo ? new FundInfoWindow(context) : nullptr;
        };
    }
    ~WebFixture() { host.deleteWindows(); }
};

// Runs a script in the page and waits for its result (null after five seconds without one).
inline QVariant runScript(QWebEnginePage* page, const QString& script, quint32 world = QWebEngineScript::MainWorld)
{
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, world, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    QTest::qWaitFor([answer] { return answer->done; }, 5000);
    return answer->value;
}
