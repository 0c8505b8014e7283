#pragma once

#include "billingrecords.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/sessionmodels.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "host/desktopbrowsermodel.h"

// The upgrade rows of the usage block: every plan of the status reply but "free", in order,
// keyed by plan id.
class UpgradePlanModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The usage block makes its upgrade rows.")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailRole, ButtonTitleRole, IsCurrentRole, AvailableRole };

    explicit UpgradePlanModel(QObject *parent = nullptr);
    // No state: no rows.
    void setState(const std::optional<AccountPlan> &state);
};

// The "Usage and plan" block of the settings pane: the account's plan and monthly usage, the
// pause banner, upgrades through the hosted checkout, the subscription portal and the App
// Store link. The block's view creates it; it keeps what it learns for its own life.
class UsagePlanSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    // The hosts a checkout or portal link may open on; the build's by default.
    Q_PROPERTY(QStringList allowedHosts READ allowedHosts WRITE setAllowedHosts NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hasState READ hasState NOTIFY changed)
    Q_PROPERTY(bool showsPauseBanner READ showsPauseBanner NOTIFY changed)
    Q_PROPERTY(QString pauseMessage READ pauseMessage NOTIFY changed)
    Q_PROPERTY(QString resetText READ resetText NOTIFY changed)
    Q_PROPERTY(QString planTitle READ planTitle NOTIFY changed)
    Q_PROPERTY(bool hasTurnLimit READ hasTurnLimit NOTIFY changed)
    Q_PROPERTY(double usageFraction READ usageFraction NOTIFY changed)
    Q_PROPERTY(QString usageLine READ usageLine NOTIFY changed)
    Q_PROPERTY(bool purchasesEnabled READ purchasesEnabled NOTIFY changed)
    Q_PROPERTY(bool billingPortalAvailable READ billingPortalAvailable NOTIFY changed)
    Q_PROPERTY(bool showsAppStoreLink READ showsAppStoreLink NOTIFY changed)
    Q_PROPERTY(UpgradePlanModel *upgrades READ upgrades CONSTANT)

public:
    static inline const QString StatusPath = QStringLiteral("/api/billing/status");
    static inline const QString CheckoutPath = QStringLiteral("/api/billing/checkout");
    static inline const QString PortalPath = QStringLiteral("/api/billing/portal");

    explicit UsagePlanSettings(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    QStringList allowedHosts() const { return m_allowedHosts; }
    void setAllowedHosts(const QStringList &hosts);

    // Sends one request: the status path loads, any other posts (with the plan when given).
    void request(const QString &path, const std::optional<QString> &plan = std::nullopt);
    Q_INVOKABLE void loadStatus() { request(StatusPath); }
    Q_INVOKABLE void checkout(const QString &planID) { request(CheckoutPath, planID); }
    Q_INVOKABLE void openPortal() { request(PortalPath); }
    // Hands the App Store's subscription page to the desktop.
    Q_INVOKABLE void openAppStore();

    const std::optional<AccountPlan> &state() const { return m_state; }
    bool loading() const { return m_loading; }
    QString message() const { return m_message; }
    bool hasState() const { return m_state.has_value(); }
    bool showsPauseBanner() const;
    QString pauseMessage() const;
    QString resetText() const;
    QString planTitle() const;
    bool hasTurnLimit() const;
    double usageFraction() const;
    QString usageLine() const;
    bool purchasesEnabled() const;
    bool billingPortalAvailable() const;
    bool showsAppStoreLink() const;
    UpgradePlanModel *upgrades() const { return m_upgrades; }

Q_SIGNALS:
    void browserChanged();
    void changed();
    // A checkout or portal page opened in an in-app tab: the settings pane steps aside.
    void billingOpened();

private:
    void sessionStateChanged();

    QPointer<DesktopBrowserModel> m_browser;
    QStringList m_allowedHosts;
    std::optional<AccountPlan> m_state;
    bool m_loading = false;
    QString m_message;
    QUuid m_requestID = QUuid::createUuid();
    UpgradePlanModel *m_upgrades = nullptr;
};
