#include "support/standinclient.h"

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/workspaceorigin.h"
#include "support/testmain.h"

#include <QTest>

namespace TestSupport {

QNetworkCookie sessionCookie(const QString &token, const QString &host, const QDateTime &expiry)
{
    QNetworkCookie cookie(WorkspaceOrigins::sessionCookieName().toUtf8(), token.toUtf8());
    cookie.setDomain(host);
    cookie.setPath(QStringLiteral("/"));
    // A valid expiry is kept even when it lies in the past, so a test can store an expired
    // session.
    cookie.setExpirationDate(expiry.isValid() ? expiry : QDateTime::currentDateTimeUtc().addDays(30));
    return cookie;
}

StandinClient::StandinClient(Standin::Service &service)
    : service(service)
{
    settings = freshSharedSettings(&m_owner);
}

StandinClient::~StandinClient()
{
    stop();
    // The settings end with this client.
    TorvaneSettings::setShared(nullptr);
}

QString StandinClient::storeSession(const QString &email, const QDateTime &expiry)
{
    if (!service.account(email))
        service.addAccount(email, QStringLiteral("correct horse battery staple"),
                           email.section(QLatin1Char('@'), 0, 0));
    const QString token = service.startSession(email);
    SessionCookieMirror(folder.path()).storeCookies({sessionCookie(token, service.baseUrl().host(), expiry)});
    return token;
}

void StandinClient::build(const Adjust &adjust)
{
    DesktopBrowserModel::Collaborators collaborators{settings, &views, &launcher, &microphone};
    if (adjust)
        adjust(collaborators);
    // The old model ends before its cookie store.
    model.reset();
    mirror = std::make_unique<SessionCookieMirror>(folder.path());
    model = std::make_unique<DesktopBrowserModel>(collaborators);
    model->setSessionCookieMirror(mirror.get());
}

bool StandinClient::start(bool signedIn, const Adjust &adjust)
{
    build(adjust);
    const auto wanted = signedIn ? WorkspaceSessionState::Authenticated : WorkspaceSessionState::SignedOut;
    // The wanted kind alone is not enough, as a check may still be running; false after ten
    // seconds.
    return QTest::qWaitFor(
        [&] { return model->workspaceSessionState().kind() == wanted && !model->isWorkspaceSessionRefreshInFlight(); },
        10000);
}

void StandinClient::stop()
{
    model.reset();
    mirror.reset();
}

} // namespace TestSupport
