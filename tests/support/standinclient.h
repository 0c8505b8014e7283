#pragma once

#include "host/desktopbrowsermodel.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class SessionCookieMirror;
class TorvaneSettings;

namespace TestSupport {

// The session cookie a sign-in on the service leaves in the client: the client's own cookie
// name, the service's host, path "/", valid until `expiry` (30 days from now when invalid).
QNetworkCookie sessionCookie(const QString &token, const QString &host, const QDateTime &expiry = {});

// A client model over the stand-in, as most tests of the service's rooms need it: the
// recording platform doubles, fresh shared settings, and a cookie store in a folder of its own.
// A returning person's session is stored before start(), so that the first session check
// finds it.
class StandinClient
{
public:
    explicit StandinClient(Standin::Service &service);
    ~StandinClient();
    StandinClient(const StandinClient &) = delete;
    StandinClient &operator=(const StandinClient &) = delete;

    // Stores, in the client's cookie folder, the session of a sign-in of this account that
    // happened earlier (the account is added when the stand-in does not know it yet); returns
    // the session's token.
    QString storeSession(const QString &email, const QDateTime &expiry = {});
    using Adjust = std::function<void(DesktopBrowserModel::Collaborators &)>;
    // Builds the model over the stored cookies and waits until its first session check has
    // settled: signed in, or signed out. `adjust` may hand the model other collaborators.
    bool start(bool signedIn = true, const Adjust &adjust = {});
    // Builds the model alone, for tests that look at it before its first check settles.
    void build(const Adjust &adjust = {});
    // Ends the model and its cookie store; start() may build them again over the same folder.
    void stop();

    Standin::Service &service;
    QTemporaryDir folder;
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<DesktopBrowserModel> model;

private:
    QObject m_owner;
};

} // namespace TestSupport
