/*
 * Loads an account's wallet state over the workspace API and turns the reply into the texts, flags
 * and card rows that the settings pane binds to. Traffic goes through request(), which marks the
 * object busy, remembers which request is current and, on a reply, sets an error, opens an
 * authorization tab or hands the decoded state to setConnection(). The wallet getters are computed
 * on demand from the stored connection, so changed() must follow a change to it. When the
 * browser's session state changes, the connection is cleared and loaded again.
 */
#include "agentcardsettings.h"

#include "billinglinks.h"
#include "foundation/torvanelog.h"
#include "host/apiresponse.h"
#include "host/desktopbrowsermodel.h"
#include "platform/desktoplauncher.h"

#include <QScopeGuard>

// ---- Cards -----------------------------------------------------------------------------------

WalletCardModel::WalletCardModel(QObject *parent)
    : KeyedListModel({"number", "mode"}, parent)
{ }

void WalletCardModel::setCards(const QList<AgentCardConnection::Card> &cards)
{
    QStringList identities;
    identities.reserve(cards.size());
    for (const AgentCardConnection::Card &card : cards)
        identities.append(card.last4.value_or(QString()));
    // Keys are made over the whole list at once, because one card cannot tell whether its digits
    // repeat: cards ending in 4242, nothing and 4242 go in as "4242", "" and "4242". The loop
    // below pairs keys and cards by index, so it needs one key per card in the same order.
    const QStringList keys = distinctKeys(identities);
    QList<Row> rows;
    rows.reserve(cards.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const AgentCardConnection::Card &card = cards.at(i);
        rows.append(Row{keys.at(i), {BillingTexts::cardNumberText(card), BillingTexts::cardModeText(card)}});
    }
    setRows(rows);
}

// ---- Block -----------------------------------------------------------------------------------

AgentCardSettings::AgentCardSettings(QObject *parent)
    : QObject(parent)
    , m_authorizationHost(BillingLinks::walletAuthorizationHost())
    , m_cards(new WalletCardModel(this))
{ }

// Attaching a browser loads nothing by itself; a later session state change or a call to request()
// does.
void AgentCardSettings::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Without this, the former browser's session changes would still clear the wallet shown for
    // the new one.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser) {
        connect(m_browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &AgentCardSettings::sessionStateChanged);
        // The request layer drops replies of an ended session epoch without calling back.
        connect(m_browser, &DesktopBrowserModel::sessionGenerationRenewed, this, [this] {
            if (!m_busy)
                return;
            // No reply will come to clear the flag, so the status would otherwise stay at
            // "Checking…".
            m_busy = false;
            Q_EMIT changed();
        });
    }
    Q_EMIT browserChanged();
}

void AgentCardSettings::setAuthorizationHost(const QString &host)
{
    if (m_authorizationHost == host)
        return;
    m_authorizationHost = host;
    Q_EMIT changed();
}

// Emits nothing itself: callers emit changed() once the connection and the card rows agree. A
// connection without a wallet empties the list.
void AgentCardSettings::setConnection(const std::optional<AgentCardConnection> &connection)
{
    m_connection = connection;
    m_cards->setCards(connection && connection->wallet ? connection->wallet->cards
                                                       : QList<AgentCardConnection::Card>());
}

void AgentCardSettings::sessionStateChanged()
{
    setConnection(std::nullopt);
    Q_EMIT changed();
    request(QString());
}

void AgentCardSettings::request(const QString &action)
{
    if (!m_browser)
        return;
    const WorkspaceSessionState snapshot = m_browser->workspaceSessionState();
    const QUuid id = QUuid::createUuid();
    // Taking over the current id retires an earlier request: its late reply fails the comparison
    // below and leaves the busy flag to this one.
    m_requestID = id;
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();

    const bool isLoad = action.isEmpty();
    // An empty action reads /api/wallet/agentcard without a body, while "refresh" posts to
    // /api/wallet/agentcard/refresh.
    const QString path = isLoad ? BasePath : BasePath + QLatin1Char('/') + action;
    QPointer<AgentCardSettings> self(this);
    m_browser->performAuthenticatedAPIRequest(
        path, isLoad ? QStringLiteral("GET") : QStringLiteral("POST"),
        isLoad ? std::nullopt : std::optional<QByteArray>(QByteArray("{}")), {},
        [self, id, snapshot](const DesktopAPIResult &result) {
            if (!self || !self->m_browser || self->m_requestID != id
                || !(self->m_browser->workspaceSessionState() == snapshot))
                return;
            self->m_busy = false;
            // Runs on each return below, after the error or connection is set, so bindings read
            // the final values.
            const auto finish = qScopeGuard([&] { Q_EMIT self->changed(); });
            if (!result.isSuccess()) {
                self->m_error = QStringLiteral("Could not check your wallet. Please try again.");
                return;
            }
            const DesktopAPIResponse &response = result.response();
            auto decoded = AgentCardConnection::fromJson(response.data);
            if (!decoded) {
                self->m_error = QStringLiteral("Could not check your wallet. Please try again.");
                return;
            }
            // The body is decoded before the status is judged so that a failing reply can supply
            // its own message; a 503 whose body has no error text gets the fallback.
            if (response.statusCode != 200 || !decoded->ok) {
                self->m_error = decoded->error.value_or(QStringLiteral("Wallet connection is unavailable."));
                return;
            }
            // A redirect leaves the stored connection as it was, so the wallet state changes only
            // with a later reply.
            if (decoded->redirectUrl) {
                const auto link
                    = BillingLinks::walletAuthorizationLink(*decoded->redirectUrl, self->m_authorizationHost);
                if (!link) {
                    qCWarning(TorvaneLog::browser) << "Refused a wallet connection link host="
                                                   << TorvaneLog::privateHash(QUrl(*decoded->redirectUrl).host());
                    self->m_error = QStringLiteral("Invalid wallet connection link.");
                    return;
                }
                self->m_browser->openInAppBrowserTab(*link, QStringLiteral("Connect Agentcard"));
                Q_EMIT self->authorizationOpened();
                return;
            }
            self->setConnection(std::move(decoded).value());
        });
}

void AgentCardSettings::refreshWallet()
{
    request(isConnected() ? QStringLiteral("refresh") : QString());
}

void AgentCardSettings::openWebApp()
{
    const QUrl url = BillingLinks::walletWebAppURL();
    if (url.isValid() && m_browser && m_browser->launcher())
        m_browser->launcher()->openUrl(url);
}

QString AgentCardSettings::statusText() const
{
    if (m_busy)
        return QStringLiteral("Checking…");
    return isConnected() ? QStringLiteral("Connected") : QStringLiteral("Not connected");
}

bool AgentCardSettings::isConnected() const
{
    // No reply yet, or one that leaves the field out, counts as not connected.
    return m_connection && m_connection->connected.value_or(false);
}

bool AgentCardSettings::showsWallet() const
{
    return m_connection && m_connection->wallet;
}

QString AgentCardSettings::walletEmail() const
{
    return showsWallet() ? m_connection->wallet->email.value_or(QString()) : QString();
}

QString AgentCardSettings::cardCountText() const
{
    return showsWallet() ? BillingTexts::cardCountText(m_connection->wallet->cards.size()) : QString();
}

bool AgentCardSettings::showsAuthorizationSaved() const
{
    return m_connection && !m_connection->wallet && isConnected();
}

bool AgentCardSettings::connectEnabled() const
{
    // Before the first reply there is no connection to consult, so only a running request disables
    // the button.
    return !m_busy && !(m_connection && m_connection->configured == false);
}

bool AgentCardSettings::showsWebAppLink() const
{
    return BillingLinks::walletWebAppURL().isValid();
}
