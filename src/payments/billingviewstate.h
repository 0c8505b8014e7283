#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "host/desktopbrowsermodel.h"

// The billing surface's section picker and plan cards. The chosen section lives in the user
// defaults under "Torvane.billingSection" (there is one window): "agentPayment" shows Agent
// Payment, every other text Plans.
class BillingViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(QStringList sectionTitles READ sectionTitles CONSTANT)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY sectionChanged)
    Q_PROPERTY(bool showsAgentPayment READ showsAgentPayment NOTIFY sectionChanged)
    // name, detail and tone of the three comparison tiles, in order.
    Q_PROPERTY(QVariantList comparisonTiles READ comparisonTiles CONSTANT)

public:
    static constexpr const char *SectionKey = "Torvane.billingSection";

    explicit BillingViewState(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);

    // "plans" or "agentPayment", from the stored text.
    static QString sectionRaw(const QString &stored);
    QStringList sectionTitles() const;
    int sectionIndex() const;
    bool showsAgentPayment() const { return sectionIndex() == 1; }
    Q_INVOKABLE void chooseSection(int index);

    // "Choose <name>", or "Review Free Plan" for the free plan when it is not featured.
    Q_INVOKABLE static QString planButtonTitle(const QString &planID, const QString &name, bool isFeatured);
    // Opens the hosted billing page for the plan in a new in-app tab, "Kov AI <name>".
    Q_INVOKABLE void selectPlan(const QString &planID, const QString &name);
    QVariantList comparisonTiles() const;

Q_SIGNALS:
    void browserChanged();
    void sectionChanged();

private:
    QPointer<DesktopBrowserModel> m_browser;
};
