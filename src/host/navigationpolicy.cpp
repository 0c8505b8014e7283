// The model as navigation and UI delegate of every web view: which navigations run, where
// other addresses go, what a finished or failed load does, and who may use the microphone.

#include "host/desktopbrowsermodel.h"

#include "foundation/torvanelog.h"
#include "foundation/torvanetheme.h"
#include "platform/desktoplauncher.h"
#include "platform/microphoneauthorization.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Schemes the engine loads itself. Any other accepted address the engine would hand to the
// desktop on its own (unknown schemes reach the policy so that it never does).
bool isEngineScheme(const QString &scheme)
{
    static const QStringList schemes{QStringLiteral("https"), QStringLiteral("http"),      QStringLiteral("about"),
                                     QStringLiteral("data"),  QStringLiteral("blob"),      QStringLiteral("javascript"),
                                     QStringLiteral("file"),  QStringLiteral("filesystem")};
    return schemes.contains(scheme);
}

bool isHandOffScheme(const QString &scheme)
{
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

QString hostForLog(const QUrl &url)
{
    return url.host().isEmpty() ? QStringLiteral("unknown") : url.host();
}

// Answers a media request exactly once: with the first answer given, or with a refusal
// when nobody answers before the last copy is gone.
class MediaDecision
{
public:
    explicit MediaDecision(std::function<void(bool)> handler)
        : m_handler(std::move(handler))
    { }
    ~MediaDecision() { answer(false); }
    void answer(bool grant)
    {
        if (auto handler = std::exchange(m_handler, nullptr))
            handler(grant);
    }

private:
    std::function<void(bool)> m_handler;
};

// One e-mail address of a mail link: nothing that could smuggle another field or header.
bool isPlainMailAddress(const QString &address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[^\\s@<>\"(),;:\\\\\\[\\]]+@[^\\s@<>\"(),;:\\\\\\[\\]]+$"));
    return pattern.match(address).hasMatch();
}

std::optional<QString> plainMailAddressList(const QString &text)
{
    QStringList addresses;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        if (!isPlainMailAddress(address))
            return std::nullopt;
        addresses.append(address);
    }
    return addresses.join(QLatin1Char(','));
}

} // namespace

bool DesktopBrowserModel::decidePolicyForNavigationAction(WebViewHandle *webView, const WebNavigationAction &action)
{
    const QUrl &url = action.url;
    const bool mainView = isMainWebView(webView);
    if (url.isEmpty())
        return !mainView;
    const QString scheme = url.scheme().toLower();

    if (mainView) {
        // A room may let its own page through (the built-in chat page, which arrives as a
        // data: address).
        if (action.targetFrameIsMainFrame.value_or(false) && m_roomHooks.letsMainFrameThrough(action))
            return true;
        using D = PrivilegedWorkspaceNavigationDisposition;
        const D disposition = WorkspaceOrigins::privilegedNavigationDisposition(
            url, action.targetFrameIsMainFrame, WorkspaceOrigins::trustedWorkspaceOrigins());
        switch (disposition) {
        case D::loadInMainView:
            return true;
        case D::openExternally:
            QMetaObject::invokeMethod(
                this, [this, url] { openExternally(url); }, Qt::QueuedConnection);
            return false;
        case D::openInAppTab:
            QMetaObject::invokeMethod(
                this, [this, url] { openMainViewAddressInTab(url); }, Qt::QueuedConnection);
            return false;
        case D::ignore:
            return false;
        }
        return false;
    }

    // A room's own address (a connector's sign-in callback) is refused here and handed to
    // the room that claims it, on the next turn; it asks again then, in case it went meanwhile.
    const NavigationRequest request{url, false, action.targetFrameIsMainFrame.value_or(false)};
    if (m_roomHooks.claimant(request)) {
        QMetaObject::invokeMethod(
            this,
            [this, request] {
                if (NavigationHook *hook = m_roomHooks.claimant(request))
                    hook->handle(request);
            },
            Qt::QueuedConnection);
        return false;
    }
    if (isHandOffScheme(scheme)) {
        // A frame's own navigation never leaves the client; one that targets the main frame
        // is checked against the person's click in that frame.
        if (action.targetFrameIsMainFrame.value_or(false)) {
            QMetaObject::invokeMethod(
                this, [this, view = QPointer<WebViewHandle>(webView), url] { askToHandOff(view, url); },
                Qt::QueuedConnection);
        } else {
            qCWarning(TorvaneLog::navigation()).noquote()
                << "Refused a hand-off to the desktop from a frame scheme=" + scheme;
        }
        return false;
    }
    // Tabs browse freely within what the engine loads itself (frames and documents of data:,
    // blob: and about: included); an address of any other scheme would be handed to the
    // desktop by the engine, so only the reduced mail and phone hand-off above reaches it.
    return isEngineScheme(scheme);
}

void DesktopBrowserModel::createWebViewWith(WebViewHandle *webView, const WebNewWindowAction &action)
{
    const QUrl url = action.url;
    if (url.isEmpty() || !url.isValid())
        return;
    if (isMainWebView(webView)) {
        using D = PrivilegedWorkspaceNavigationDisposition;
        switch (WorkspaceOrigins::privilegedNavigationDisposition(url, std::nullopt,
                                                                  WorkspaceOrigins::trustedWorkspaceOrigins())) {
        case D::loadInMainView:
            QMetaObject::invokeMethod(
                this, [this, url] { load(url); }, Qt::QueuedConnection);
            return;
        case D::openExternally:
            QMetaObject::invokeMethod(
                this, [this, url] { openExternally(url); }, Qt::QueuedConnection);
            return;
        case D::openInAppTab:
            QMetaObject::invokeMethod(
                this, [this, url] { openMainViewAddressInTab(url); }, Qt::QueuedConnection);
            return;
        case D::ignore:
            return;
        }
        return;
    }
    // A site in a tab may open tabs only when the user asked for it, as every browser's
    // pop-up rule has it; otherwise it could spawn tabs endlessly and pull the window along.
    if (!action.userInitiated) {
        qCInfo(TorvaneLog::browser()).noquote()
            << "Ignored a new-window request without a user gesture host=" + hostForLog(url);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, url] { openInAppBrowserTab(url); }, Qt::QueuedConnection);
}

void DesktopBrowserModel::openMainViewAddressInTab(const QUrl &url)
{
    // The main view's page can finish a navigation after the person moved on (a slow redirect,
    // a page still loading on a screen they left, a page behind Settings). Its tab then waits
    // in the browser instead of taking the screen from them; a link followed in the page they
    // are looking at opens and shows its tab.
    if (!m_mainViewCovered && m_webView && m_webView->isShown()) {
        openInAppBrowserTab(url);
        return;
    }
    openInAppBrowserTabBehind(url);
}

void DesktopBrowserModel::didStartProvisionalNavigation(WebViewHandle *webView)
{
    updateState(webView);
}

void DesktopBrowserModel::didCommitNavigation(WebViewHandle *webView)
{
    updateState(webView);
}

void DesktopBrowserModel::didFinishNavigation(WebViewHandle *webView)
{
    updateState(webView);
    const QString host = webView->url().host();
    if (!host.isEmpty() && WorkspaceOrigins::isWorkspaceHost(host, WorkspaceOrigins::trustedWorkspaceOrigins()))
        refreshWorkspaceSession();
    if (!isMainWebView(webView))
        return;
    if (m_workspaceSessionState.isAuthenticated() && std::exchange(m_forgetMainViewHistory, false))
        m_webView->clearHistory();

    applyDesktopThemeToWebView(
        TorvaneTheme::fromId(m_desktopPreferences.interfaceStyle).value_or(TorvaneTheme::WashiStudio));
    publishModelProviderSelection();
    m_roomHooks.mainViewDidFinish();
}

void DesktopBrowserModel::didFailNavigation(WebViewHandle *webView, const WebLoadError &error, bool provisional)
{
    if (isMainWebView(webView))
        m_roomHooks.mainViewDidFail(error);
    qCCritical(TorvaneLog::navigation()).noquote()
        << (provisional ? QStringLiteral("Provisional navigation failed host=")
                        : QStringLiteral("Navigation failed host="))
            + hostForLog(webView->url()) + QStringLiteral(" error=") + error.description;
    updateState(webView);
}

void DesktopBrowserModel::requestMediaCapturePermission(WebViewHandle * /*webView*/, const QUrl &securityOrigin,
                                                        WebMediaCaptureType type,
                                                        std::function<void(bool grant)> decisionHandler)
{
    auto decision = std::make_shared<MediaDecision>(std::move(decisionHandler));
    if (type != WebMediaCaptureType::microphone || !isTrustedMediaCaptureOrigin(securityOrigin)) {
        decision->answer(false);
        return;
    }
    switch (m_microphone->status()) {
    case MicrophoneAuthorization::Status::authorized:
        decision->answer(true);
        return;
    case MicrophoneAuthorization::Status::denied:
    case MicrophoneAuthorization::Status::restricted:
        decision->answer(false);
        return;
    case MicrophoneAuthorization::Status::notDetermined:
        m_microphone->requestAccess(this, [decision](bool granted) { decision->answer(granted); });
        return;
    }
    decision->answer(false);
}

bool DesktopBrowserModel::isTrustedMediaCaptureOrigin(const QUrl &securityOrigin)
{
    return WorkspaceOrigins::isTrustedOrigin(securityOrigin, WorkspaceOrigins::trustedWorkspaceOrigins());
}

std::optional<QUrl> DesktopBrowserModel::externalHandOffURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        const auto addresses = plainMailAddressList(url.path(QUrl::FullyDecoded));
        if (!addresses)
            return std::nullopt;
        QByteArray text = "mailto:" + QUrl::toPercentEncoding(*addresses, "@,");
        QList<QByteArray> fields;
        const QUrlQuery query(url);
        for (const auto &[rawKey, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
            const QString key = rawKey.toLower();
            if (key == QLatin1String("to") || key == QLatin1String("cc") || key == QLatin1String("bcc")) {
                const auto list = plainMailAddressList(rawValue);
                if (!list)
                    return std::nullopt;
                if (!list->isEmpty())
                    fields.append(key.toLatin1() + '=' + QUrl::toPercentEncoding(*list, "@,"));
            } else if (key == QLatin1String("subject") || key == QLatin1String("body")) {
                fields.append(key.toLatin1() + '=' + QUrl::toPercentEncoding(rawValue));
            }
        }
        if (addresses->isEmpty() && fields.isEmpty())
            return std::nullopt;
        if (!fields.isEmpty())
            text += '?' + fields.join('&');
        return QUrl::fromEncoded(text, QUrl::StrictMode);
    }
    if (scheme == QLatin1String("tel")) {
        static const QRegularExpression number(QStringLiteral("^\\+?[0-9*#().\\- ]*[0-9][0-9*#().\\- ]*$"));
        const QString path = url.path(QUrl::FullyDecoded).section(QLatin1Char(';'), 0, 0).trimmed();
        if (!number.match(path).hasMatch())
            return std::nullopt;
        return QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(path, "+*#().-"), QUrl::StrictMode);
    }
    return std::nullopt;
}

WebUserScript DesktopBrowserModel::handOffClickRecorder()
{
    // Only the person's own clicks count (a script's click() or dispatched event is not
    // trusted; Enter on a link is a trusted click), and only in the main frame: a click in a frame reaches the frame's document
    // alone. The record lives in a world of its own, where the page cannot read or forge it,
    // and taking it spends it.
    static const QString source = QStringLiteral(R"JS((() => {
  let clickedAt = -1;
  const note = (event) => { if (event.isTrusted) clickedAt = performance.now(); };
  window.addEventListener('click', note, true);
  window.__kovTakeClick = () => {
    const recent = clickedAt >= 0 && performance.now() - clickedAt < 1000;
    clickedAt = -1;
    return recent;
  };
})();)JS");
    return {QStringLiteral("kov-handoff-click"), source, WebUserScript::InjectionPoint::documentCreation, true,
            handOffClickWorld};
}

void DesktopBrowserModel::askToHandOff(WebViewHandle *webView, const QUrl &url)
{
    if (!webView)
        return;
    const auto handOff = externalHandOffURL(url);
    if (!handOff) {
        qCWarning(TorvaneLog::navigation()).noquote() << "Refused a hand-off to the desktop scheme=" + url.scheme();
        return;
    }
    // One question at a time: a page that asks again while one is open or being checked is
    // not heard. A check whose answer never came (the page went) holds nothing up for long.
    if (m_handOffPrompt->isActive() || (m_handOffCheck.isValid() && m_handOffCheck.elapsed() < 2000)) {
        qCInfo(TorvaneLog::navigation()).noquote()
            << "Ignored a hand-off while another one is open scheme=" + url.scheme();
        return;
    }
    m_handOffCheck.start();
    QPointer<DesktopBrowserModel> self(this);
    QPointer<WebViewHandle> view(webView);
    webView->runJavaScriptInWorld(
        QStringLiteral("typeof __kovTakeClick === 'function' && __kovTakeClick() === true"), handOffClickWorld,
        [self, view, address = *handOff](const QVariant &clicked) {
            if (!self)
                return;
            self->m_handOffCheck.invalidate();
            if (!view)
                return;
            if (clicked.typeId() != QMetaType::Bool || !clicked.toBool()) {
                qCWarning(TorvaneLog::navigation()).noquote()
                    << "Refused a hand-off to the desktop without a click scheme=" + address.scheme();
                return;
            }
            self->m_handOffPrompt->ask(address, view->url().host(), view, [self](const QUrl &confirmed) {
                if (self)
                    self->m_launcher->openUrl(confirmed);
            });
        });
}

bool DesktopBrowserModel::openExternally(const QUrl &url)
{
    const auto handOff = externalHandOffURL(url);
    if (!handOff) {
        qCWarning(TorvaneLog::navigation()).noquote() << "Refused a hand-off to the desktop scheme=" + url.scheme();
        return false;
    }
    return m_launcher->openUrl(*handOff);
}
