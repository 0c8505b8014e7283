/*
 * Runs the desktop browser model with real web views against a loopback service, so chat tests can
 * drive the page through JavaScript and check what the service received. A test calls start()
 * once, showChat() before each case for a fresh page, and stop() at the end. Each page helper goes
 * through evaluate(), which spins the event loop until the script's result comes back as a string.
 * The model is given plain pointers to the settings, views, fakes and mirror held here, so these
 * must outlive it.
 */
#pragma once

#include "agentroutes.h"
#include "chat/openaikeysource.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/javascript.h"
#include "host/webprofile.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QNetworkCookie>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QTemporaryDir>
#include <QTimer>

// A key source that answers on a later turn, like a keychain.
class FakeKeySource : public OpenAIKeySource
{
public:
    std::optional<QString> key;
    // The keyring stays locked when the read asks to unlock it.
    bool locked = false;
    // The key and the lock flag are copied when the read is asked for, so changing them afterwards
    // affects only later reads. A locked source answers without a key even if one is set. If the
    // context is destroyed within the 5 ms, the callback never runs.
    void readKey(const QString &, QObject *context, std::function<void(const OpenAIKeyRead &)> done) override
    {
        QTimer::singleShot(5, context, [done, value = key, locked = locked] {
            done(locked ? OpenAIKeyRead{std::nullopt, true} : OpenAIKeyRead{value, false});
        });
    }
};

// The client's model with real web views, signed in to a loopback stand-in, showing the
// built-in chat page.
class ChatPageFixture
{
public:
    Standin::Service service;
    QString email = QStringLiteral("ada@example.com");
    QTemporaryDir storage;
    std::unique_ptr<WebProfile> profile;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<WebEngineViewFactory> views;
    std::unique_ptr<SessionCookieMirror> mirror;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    FakeKeySource keys;
    // Answers the attach and save dialogs.
    FakeFileChooser files;
    // Set before start() to dictate through it; none leaves dictation unavailable.
    SpeechRecognizer *speechRecognizer = nullptr;
    TorvaneSettings *settings = nullptr;
    std::unique_ptr<DesktopBrowserModel> model;

    // Answers false if the service can't listen or the session isn't authenticated within 15
    // seconds.
    bool start(QObject *owner)
    {
        if (service.listen() == 0)
            return false;
        service.addAccount(email, QStringLiteral("pw"), QStringLiteral("Ada Lovelace"));
        // Process-wide variables, in force until stop() unsets them.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        settings = TestSupport::freshSharedSettings(owner);
        settings->setValue(QStringLiteral("Torvane.openAIAPIBaseURL"), service.baseUrl().toString());

        profile = std::make_unique<WebProfile>(storage.filePath(QStringLiteral("data")),
                                               storage.filePath(QStringLiteral("cache")));
        engine = std::make_unique<QQmlEngine>();
        views = std::make_unique<WebEngineViewFactory>(profile.get());
        mirror = std::make_unique<SessionCookieMirror>(storage.filePath(QStringLiteral("cookies")));
        // The account must exist before a session can start for it. The cookie goes into the
        // mirror before the mirror is attached to the profile's store, and both steps come before
        // the model is built.
        const QNetworkCookie cookie = TestSupport::sessionCookie(service.startSession(email), service.baseUrl().host());
        mirror->storeCookies({cookie});
        mirror->attach(profile->quickProfile()->cookieStore());
        DesktopBrowserModel::Collaborators collaborators{settings, views.get(), &launcher, &microphone,
                                                         speechRecognizer};
        collaborators.files = &files;
        model = std::make_unique<DesktopBrowserModel>(collaborators);
        model->setSessionCookieMirror(mirror.get());
        model->setOpenAIKeySource(&keys);
        views->setQmlEngine(engine.get());
        return QTest::qWaitFor([&] { return model->workspaceSessionState().isAuthenticated(); }, 15000);
    }

    // The model goes first because it points to the views and the mirror; the profile goes last
    // because the views and the mirror were set up on it.
    void stop()
    {
        model.reset();
        views.reset();
        engine.reset();
        mirror.reset();
        profile.reset();
        TorvaneSettings::setShared(nullptr);
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    QString evaluate(const QString &script, int timeoutMs = 5000)
    {
        // Shared with the callback, which may still run after a timeout has ended this call. The
        // optional tells a script that answered undefined (an empty string here) from one that
        // hasn't answered ("<no result>").
        auto result = std::make_shared<std::optional<QVariant>>();
        model->webView()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        if (!QTest::qWaitFor([result] { return result->has_value(); }, timeoutMs))
            return QStringLiteral("<no result>");
        return result->value_or(QVariant()).toString();
    }

    // Loads the chat page afresh and waits until it has loaded the account's state.
    bool showChat()
    {
        // Marks the window about to be replaced. A new document lacks the mark, so the wait below
        // can't be satisfied by the old page.
        evaluate(QStringLiteral("window.previousChatPage = true"));
        model->loadDesktopChat();
        return QTest::qWaitFor(
            [&] {
                return evaluate(QStringLiteral("(!window.previousChatPage && window.torvaneChatPageDebug && "
                                               "window.torvaneChatPageDebug.state().account.user.id) || ''"))
                    == QLatin1String("user-1");
            },
            30000);
    }

    QString text(const QString &id)
    {
        return evaluate(QStringLiteral("document.getElementById('%1').innerText").arg(id));
    }
    bool isBusy()
    {
        return evaluate(QStringLiteral("String(window.torvaneChatPageDebug.isBusy())")) == QLatin1String("true");
    }

    // Types the message into the editor and presses Enter in it.
    void send(const QString &message)
    {
        // The literal helper quotes the message for the script; an id passed to text() is inserted
        // as it stands.
        evaluate(QStringLiteral(
                     "(function(){ var e = document.getElementById('promptInput'); e.focus();"
                     " e.textContent = %1;"
                     " e.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));"
                     " return 'sent'; })()")
                     .arg(javaScriptLiteral(message)));
    }
};
