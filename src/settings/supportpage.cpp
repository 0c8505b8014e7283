/*
 * Backs the support page's actions: copying a diagnostics text, handing a support mail to the
 * desktop, and opening the help center or settings through the browser model. The static functions
 * build the texts and addresses without touching the object, while the two private setters guard
 * the flags, so a change signal goes out only when a value really changes. Without a browser, the
 * actions do nothing.
 */
#include "settings/supportpage.h"

#include "foundation/appnotifier.h"
#include "host/desktopbrowsermodel.h"
#include "host/routechrome.h"
#include "platform/desktoplauncher.h"
#include "productconfig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

SupportPage::SupportPage(QObject *parent)
    : QObject(parent)
    , m_openingEmailTimer(new QTimer(this))
{
    m_openingEmailTimer->setSingleShot(true);
    m_openingEmailTimer->setInterval(openingEmailMs);
    connect(m_openingEmailTimer, &QTimer::timeout, this, [this] { setOpeningEmail(false); });
    // The failure itself is announced by the root view's hand-off notice.
    connect(AppNotifier::instance(), &AppNotifier::desktopHandOffFailed, this, [this](const QUrl &url) {
        // The notifier reports failures for other addresses too, so only one equal to the rebuilt
        // support address ends the waiting state.
        if (url == supportMailURL())
            setOpeningEmail(false);
    });
}

void SupportPage::setOpeningEmail(bool opening)
{
    // Stopped before the equality check, so a timeout left from an earlier attempt cannot clear
    // the flag of a later one.
    if (!opening)
        m_openingEmailTimer->stop();
    if (opening == m_openingEmail)
        return;
    m_openingEmail = opening;
    Q_EMIT openingEmailChanged();
}

void SupportPage::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    m_browser = browser;
    Q_EMIT browserChanged();
}

QString SupportPage::diagnosticsAddress(const QString &currentURL)
{
    const QUrl url(currentURL);
    // Text that does not parse as a URL is cut as plain text instead, first at "?" and then at
    // "#"; empty text stays empty.
    if (currentURL.isEmpty() || !url.isValid())
        return currentURL.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString SupportPage::diagnosticsText(const QString &version, const QString &surfaceTitle, const QString &currentURL,
                                     qsizetype browserTabCount)
{
    return QStringLiteral("Kov AI Desktop\nVersion: ") + version + QStringLiteral("\nSurface: ") + surfaceTitle
        + QStringLiteral("\nCurrent URL: ") + diagnosticsAddress(currentURL) + QStringLiteral("\nBrowser tabs: ")
        + QString::number(browserTabCount);
}

QString SupportPage::versionText()
{
    const QString version = ProductConfig::version();
    return version.isEmpty() ? QStringLiteral("development") : version;
}

QUrl SupportPage::supportMailURL()
{
    // Strict parsing repairs nothing, so the subject is written percent-encoded; a malformed
    // result is invalid and makes emailSupport return early.
    return QUrl(QStringLiteral("mailto:") + ProductConfig::supportMailbox()
                    + QStringLiteral("?subject=Kov%20AI%20Desktop%20Support"),
                QUrl::StrictMode);
}

QUrl SupportPage::helpCenterURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(ProductConfig::publicWebsiteHost());
    url.setPath(QStringLiteral("/page.html"));
    url.setQuery(QStringLiteral("view=contact"));
    return url;
}

void SupportPage::setCopiedDiagnostics(bool copied)
{
    if (copied == m_copiedDiagnostics)
        return;
    m_copiedDiagnostics = copied;
    Q_EMIT copiedDiagnosticsChanged();
}

void SupportPage::copyDiagnostics()
{
    if (!m_browser)
        return;
    const QString text = diagnosticsText(versionText(), RouteChrome::navigationTitle(m_browser->activeRoute()),
                                         m_browser->currentURLString(), m_browser->browserTabs().size());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    setCopiedDiagnostics(true);
    // Every copy schedules its own reset and none is cancelled: the row settles 1.5 s after
    // the first of several quick copies.
    QTimer::singleShot(copiedResetMs, this, [this] { setCopiedDiagnostics(false); });
}

void SupportPage::emailSupport()
{
    const QUrl url = supportMailURL();
    // While one hand-off is pending, further clicks are dropped, so the mail is not opened twice.
    if (!url.isValid() || !m_browser || !m_browser->launcher() || m_openingEmail)
        return;
    // Raised before openUrl, so a failure announced during that call finds the flag set and can
    // clear it. An immediate refusal clears it below; otherwise the failure signal or the 6 s
    // timer does.
    setOpeningEmail(true);
    m_openingEmailTimer->start();
    if (!m_browser->launcher()->openUrl(url))
        setOpeningEmail(false);
}

void SupportPage::openHelpCenter()
{
    if (m_browser)
        m_browser->openInAppBrowserTab(helpCenterURL(), QStringLiteral("Kov AI Support"));
}

void SupportPage::openSettings()
{
    if (m_browser)
        m_browser->requestSettings();
}
