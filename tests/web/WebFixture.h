#pragma once

#include "AppContext.h"
#include "FundInfoWindow.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "SessionValues.h"
#include "TestDatabase.h"
#include "TestWindowHost.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

// What a web window needs around it in a test: a program folder with a fresh database, a scripted
// prompt, session values, and a host that builds fund information windows for new-window requests.
struct WebFixture {
    WebFixture()
    {
        host.factory = [this](const QString& name, const FundRef&) -> QWidget* {
            return name == QLatin1String("Form15") ? new FundInfoWindow(context) : nullptr;
        };
    }
    ~WebFixture() { host.deleteWindows(); }

    TestDatabase database;
    ScriptedPrompt prompt;
    SessionValues session;
    TestWindowHost host;
    RecordingDesktop desktop;
    AppContext context{database.settings(), prompt, session, host, desktop};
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
