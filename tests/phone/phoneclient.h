#pragma once

// A signed-in client over the loopback stand-in for the agent phone tests: the real model
// with fake web views, its own cookie mirror and settings.

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "phoneroutes.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class PhoneClient
{
public:
    explicit PhoneClient(Standin::Service &service) : m_service(service)
    {
        settings = TestSupport::freshSharedSettings(&m_owner);
        mirror = std::make_unique<SessionCookieMirror>(m_folder.path());
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &views, &launcher, &microphone});
        model->setSessionCookieMirror(mirror.get());
    }
    ~PhoneClient()
    {
        model.reset();
        TorvaneSettings::setShared(nullptr);
    }

    // Gives the client a session of this account and waits until the session check and the
    // phone refresh it starts have both settled.
    bool signIn(const QString &email)
    {
        // The launch check (or an earlier one) ends first: the next one carries the new cookie.
        if (!QTest::qWaitFor([&] { return !model->isWorkspaceSessionRefreshInFlight(); }, 10000))
            return false;
        if (!m_service.account(email))
            m_service.addAccount(email, QStringLiteral("correct horse battery staple"), email.section('@', 0, 0));
        const QNetworkCookie cookie =
            TestSupport::sessionCookie(m_service.startSession(email), m_service.baseUrl().host());
        bool stored = false;
        mirror->storeCookies({cookie}, [&] { stored = true; });
        if (!QTest::qWaitFor([&] { return stored; }, 5000))
            return false;
        model->refreshWorkspaceSession();
        return QTest::qWaitFor([&] {
            const WorkspaceSessionState state = model->workspaceSessionState();
            return state.isAuthenticated() && state.identity().email == email && !model->isWorkspaceSessionRefreshInFlight()
                && !model->isAgentPhoneActionInFlight();
        }, 10000);
    }

    bool settled()
    {
        return QTest::qWaitFor([&] { return !model->isAgentPhoneActionInFlight(); }, 10000);
    }

    QList<Standin::RecordedRequest> phoneRequests() const
    {
        QList<Standin::RecordedRequest> out = m_service.requests(QStringLiteral("/api/account/phone"));
        out += m_service.requests(QStringLiteral("/api/account/phone/calls"));
        return out;
    }

    QObject m_owner;
    QTemporaryDir m_folder;
    Standin::Service &m_service;
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<DesktopBrowserModel> model;
};

// A request that links a number the stand-in accepts.
inline AgentPhoneLinkRequest acceptedLink()
{
    AgentPhoneLinkRequest request;
    request.accountSid = QStringLiteral("AC") + QString(32, QLatin1Char('0'));
    request.authToken = QStringLiteral("tok-") + QString(28, QLatin1Char('s'));
    request.phoneNumber = QStringLiteral("+14155550101");
    request.label = QStringLiteral("Agent line");
    request.agentId = QStringLiteral("main");
    request.allowedInboundCallers = {QStringLiteral("+14155550102"), QStringLiteral("+14155550103")};
    return request;
}
