#pragma once

#include "billingrecords.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/sessionmodels.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "host/desktopbrowsermodel.h"

// The cards of the connected wallet, in the service's order, keyed by their last four digits
// (cards without them, or with the same ones, still make a row each).
class WalletCardModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The wallet block makes its card list.")

public:
    enum Role { NumberRole = Qt::UserRole + 1, ModeRole };

    explicit WalletCardModel(QObject *parent = nullptr);
    void setCards(const QList<AgentCardConnection::Card> &cards);
};

// The "Agent wallet" block of the settings pane: whether the account's Agentcard wallet is
// connected, its cards, and connecting through the provider's authorization page, which
// opens in an in-app tab only after a strict check. The block's view creates it.
class AgentCardSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    // The only host an authorization link may open on; the build's by default (empty: none).
    Q_PROPERTY(QString authorizationHost READ authorizationHost WRITE setAuthorizationHost NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showsWallet READ showsWallet NOTIFY changed)
    Q_PROPERTY(QString walletEmail READ walletEmail NOTIFY changed)
    Q_PROPERTY(QString cardCountText READ cardCountText NOTIFY changed)
    Q_PROPERTY(bool showsAuthorizationSaved READ showsAuthorizationSaved NOTIFY changed)
    Q_PROPERTY(bool showsConnect READ showsConnect NOTIFY changed)
    Q_PROPERTY(bool connectEnabled READ connectEnabled NOTIFY changed)
    Q_PROPERTY(bool showsWebAppLink READ showsWebAppLink CONSTANT)
    Q_PROPERTY(WalletCardModel *cards READ cards CONSTANT)

public:
    static inline const QString BasePath = QStringLiteral("/api/wallet/agentcard");

    explicit AgentCardSettings(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    QString authorizationHost() const { return m_authorizationHost; }
    void setAuthorizationHost(const QString &host);

    // "" loads the wallet state (GET); "connect" and "refresh" post "{}".
    Q_INVOKABLE void request(const QString &action);
    // "Refresh wallet": asks the service to re-read a connected wallet, else loads the state.
    Q_INVOKABLE void refreshWallet();
    // Hands the wallet provider's web application to the desktop.
    Q_INVOKABLE void openWebApp();

    const std::optional<AgentCardConnection> &connection() const { return m_connection; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString statusText() const;
    bool isConnected() const;
    bool showsWallet() const;
    QString walletEmail() const;
    QString cardCountText() const;
    bool showsAuthorizationSaved() const;
    bool showsConnect() const { return !isConnected(); }
    bool connectEnabled() const;
    bool showsWebAppLink() const;
    WalletCardModel *cards() const { return m_cards; }

Q_SIGNALS:
    void browserChanged();
    void changed();
    // The authorization page opened in an in-app tab: the settings pane steps aside.
    void authorizationOpened();

private:
    void sessionStateChanged();
    void setConnection(const std::optional<AgentCardConnection> &connection);

    QPointer<DesktopBrowserModel> m_browser;
    QString m_authorizationHost;
    std::optional<AgentCardConnection> m_connection;
    bool m_busy = false;
    QString m_error;
    QUuid m_requestID = QUuid::createUuid();
    WalletCardModel *m_cards = nullptr;
};
