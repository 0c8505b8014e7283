/*
 * Holds the choice between the two billing sections in the shared settings and opens plan pages in
 * the in-app browser. The object keeps no copy of the choice: chooseSection writes the setting,
 * sectionIndex reads it afresh, and the constructor turns a change of that key into sectionChanged
 * so that bound views read again.
 */
#include "billingviewstate.h"

#include "foundation/modelprovider.h"
#include "foundation/torvanesettings.h"
#include "foundation/workspacemodels.h"
#include "host/desktopbrowsermodel.h"

BillingViewState::BillingViewState(QObject *parent)
    : QObject(parent)
{
    // The settings signal carries every changed key, so others are filtered out. Passing this as
    // context ends the connection with the object.
    connect(TorvaneSettings::shared(), &TorvaneSettings::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(SectionKey))
            Q_EMIT sectionChanged();
    });
}

void BillingViewState::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    m_browser = browser;
    Q_EMIT browserChanged();
}

QString BillingViewState::sectionRaw(const QString &stored)
{
    // Empty or unknown stored text falls back to "plans", which keeps sectionIndex at 0 or 1.
    return stored == QLatin1String("agentPayment") ? stored : QStringLiteral("plans");
}

QStringList BillingViewState::sectionTitles() const
{
    // The order must match the indexes in sectionIndex and chooseSection: 0 is Plans, 1 is Agent
    // Payment.
    return {QStringLiteral("Plans"), QStringLiteral("Agent Payment")};
}

int BillingViewState::sectionIndex() const
{
    const QString stored = TorvaneSettings::shared()->stringValue(QLatin1String(SectionKey), QStringLiteral("plans"));
    return sectionRaw(stored) == QLatin1String("agentPayment") ? 1 : 0;
}

void BillingViewState::chooseSection(int index)
{
    // Any index but 1, even -1, stores "plans". Nothing is emitted here; sectionChanged follows
    // from the settings' own signal.
    TorvaneSettings::shared()->setValue(QLatin1String(SectionKey),
                                        index == 1 ? QStringLiteral("agentPayment") : QStringLiteral("plans"));
}

QString BillingViewState::planButtonTitle(const QString &planID, const QString &name, bool isFeatured)
{
    // The free plan is recognised by id, not by name. When featured, it gets the ordinary "Choose"
    // title.
    if (!isFeatured && planID == QLatin1String("free"))
        return QStringLiteral("Review Free Plan");
    return QStringLiteral("Choose ") + name;
}

void BillingViewState::selectPlan(const QString &planID, const QString &name)
{
    // The QPointer also turns null when the browser is destroyed, and a click then does nothing.
    if (!m_browser)
        return;
    m_browser->openInAppBrowserTab(TorvaneBillingRoute::url(planID, QStringLiteral("mac_app")),
                                   QStringLiteral("Kov AI ") + name);
}

QVariantList BillingViewState::comparisonTiles() const
{
    const auto tile = [](const char *name, const char *detail, AccentTone tone) {
        return QVariantMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("detail"), QString::fromUtf8(detail)},
                           {QStringLiteral("tone"), QVariant::fromValue(tone)}};
    };
    return {
        tile("Kov AI", "Always-on agents, connected apps, browser context, phone/message access, and approvals.",
             AccentTone::Green),
        tile("General AI chat",
             "Useful responses, but follow-up, routing, app context, and approval tracking stay manual.",
             AccentTone::Slate),
        tile("Developer tools",
             "Strong for software work, while Kov AI focuses on operations, customers, ads, orders, and finance.",
             AccentTone::Blue),
    };
}
