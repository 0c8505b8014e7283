#pragma once

// A client over the loopback stand-in for the agent phone tests, signed in on demand: the
// stand-in client with the phone's waits.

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

class PhoneClient : public TestSupport::StandinClient
{
public:
    explicit PhoneClient(Standin::Service &service)
        : StandinClient(service)
    {
        build();
    }

    // Gives the client a session of this account and waits until the session check and the
    // phone refresh it starts have both settled.
    bool signIn(const QString &email)
    {
        // The launch check (or an earlier one) ends first: the next one carries the new cookie.
        if (!QTest::qWaitFor([&] { return !model->isWorkspaceSessionRefreshInFlight(); }, 10000))
            return false;
        if (!service.account(email))
            service.addAccount(email, QStringLiteral("correct horse battery staple"), email.section('@', 0, 0));
        const QNetworkCookie cookie = TestSupport::sessionCookie(service.startSession(email), service.baseUrl().host());
        bool stored = false;
        mirror->storeCookies({cookie}, [&] { stored = true; });
        if (!QTest::qWaitFor([&] { return stored; }, 5000))
            return false;
        model->refreshWorkspaceSession();
        return QTest::qWaitFor(
            [&] {
                const WorkspaceSessionState state = model->workspaceSessionState();
                return state.isAuthenticated() && state.identity().email == email
                    && !model->isWorkspaceSessionRefreshInFlight() && !model->isAgentPhoneActionInFlight();
            },
            10000);
    }

    bool settled()
    {
        return QTest::qWaitFor([&] { return !model->isAgentPhoneActionInFlight(); }, 10000);
    }

    QList<Standin::RecordedRequest> phoneRequests() const
    {
        QList<Standin::RecordedRequest> out = service.requests(QStringLiteral("/api/account/phone"));
        out += service.requests(QStringLiteral("/api/account/phone/calls"));
        return out;
    }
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
