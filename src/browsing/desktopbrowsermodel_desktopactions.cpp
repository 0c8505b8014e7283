// The desktop actions the agent page asks for through the bridge, and the hand-off of pages
// and applications to the desktop's browsers.

#include "host/desktopbrowsermodel.h"

#include "browsing/browsingrules.h"
#include "browsing/chatattachmentreader.h"
#include "platform/applicationlauncher.h"
#include "platform/desktoplauncher.h"
#include "platform/filechooser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>

namespace {

// These identifiers are the keys used to pick a browser and are only compared. What gets launched
// is the desktop ID of the InstalledBrowser found for them.
const QString chromeBundle = QStringLiteral("com.google.Chrome");
const QString safariBundle = QStringLiteral("com.apple.Safari");

// Safari does not exist here.
std::optional<InstalledBrowser> installedBrowser(const ApplicationLauncher &launcher, const QString &bundleIdentifier)
{
    // Any identifier but Chrome's, Safari's included, comes back empty, so each caller takes its
    // "not installed" path: openURL turns to the default browser and openApplication reports a
    // failure.
    if (bundleIdentifier != chromeBundle)
        return std::nullopt;
    return installedChrome(launcher);
}

const QString otherBrowserTabs
    = QStringLiteral("Controlling another browser's tabs is not available on this computer.");

} // namespace

// An injected launcher wins over the system one. The static is built on the first call and shared
// by all models, so callers must not delete what they get.
ApplicationLauncher *DesktopBrowserModel::applicationLauncher() const
{
    static GioApplicationLauncher system;
    return m_applications ? m_applications : &system;
}

FileChooser *DesktopBrowserModel::fileChooser() const
{
    static QuickFileChooser system;
    return m_fileChooser ? m_fileChooser : &system;
}

// An empty name means that Chrome was not found. The lookup runs again on each call, so no earlier
// answer is kept here.
QString DesktopBrowserModel::chromeHandOffName() const
{
    const auto browser = installedBrowser(*applicationLauncher(), chromeBundle);
    return browser ? browser->name : QString();
}

// The answer goes through completion on both paths: before this returns when the default browser
// is used, and from the launcher's callback when the named browser is started. Callers must cope
// with either timing.
void DesktopBrowserModel::openURL(const QUrl &url, const QString &bundleIdentifier, const QString &applicationName,
                                  const QString &label, DesktopActionCompletion completion)
{
    const auto browser = installedBrowser(*applicationLauncher(), bundleIdentifier);
    if (!browser) {
        // A missing browser does not lose the page, and the message says where it went instead. It
        // uses the caller's applicationName because there is no InstalledBrowser to take a name
        // from. With label "Docs" and Safari asked for, the answer reads "Safari is not installed,
        // so Kov AI opened Docs in your default browser."
        if (m_launcher->openUrl(url))
            completion(DesktopActionResult::success(applicationName
                                                    + QStringLiteral(" is not installed, so Kov AI opened ") + label
                                                    + QStringLiteral(" in your default browser.")));
        else
            completion(DesktopActionResult::failure(QStringLiteral("Could not open ") + label + QLatin1Char('.')));
        return;
    }
    // Copied because the callback may run after the local browser is gone. The lambda likewise
    // holds completion and label by value.
    const QString name = browser->name;
    applicationLauncher()->launch(
        browser->desktopID, {url}, this, [completion, name, label](const std::optional<QString> &error) {
            if (error)
                completion(DesktopActionResult::failure(name + QStringLiteral(" could not open ") + label
                                                        + QStringLiteral(": ") + *error));
            else
                completion(DesktopActionResult::success(QStringLiteral("Opened ") + label + QStringLiteral(" in ")
                                                        + name + QLatin1Char('.')));
        });
}

// Unlike openURL this has no fallback: there is no page that another browser could show, so a
// missing application is a plain failure.
void DesktopBrowserModel::openApplication(const QString &bundleIdentifier, const QString &name,
                                          DesktopActionCompletion completion)
{
    const auto browser = installedBrowser(*applicationLauncher(), bundleIdentifier);
    if (!browser) {
        completion(DesktopActionResult::failure(name + QStringLiteral(" is not installed on this computer.")));
        return;
    }
    const QString launched = browser->name;
    // The empty URL list starts the browser without a page to open.
    applicationLauncher()->launch(
        browser->desktopID, {}, this, [completion, launched](const std::optional<QString> &error) {
            if (error)
                completion(DesktopActionResult::failure(launched + QStringLiteral(" could not open: ") + *error));
            else
                completion(DesktopActionResult::success(QStringLiteral("Opened ") + launched + QLatin1Char('.')));
        });
}

// The id ties the answer to the request it belongs to, since answers can arrive late and out of
// order when dialogs or launches are pending.
void DesktopBrowserModel::publishDesktopActionUpdate(const QString &id, bool ok, const std::optional<QString> &text,
                                                     const std::optional<QString> &error)
{
    m_webView->runJavaScript(desktopActionUpdateScript(id, ok, text, error));
}

// Each branch handles one action or a family of them and returns, so the last line is reached only
// by an action that nothing matched. A new action needs its own return, or it would be answered a
// second time as unknown.
void DesktopBrowserModel::handleDesktopActionRequest(const QVariantMap &body)
{
    const BrowsingRules::DesktopActionRequest request(QJsonObject::fromVariantMap(body), newUpperCaseUUID());
    // Both references point into the local request and end with this call. The reply lambda copies
    // the id, which lets a dialog or launch callback use it later.
    const QString &id = request.id();
    const QString &action = request.action();
    QPointer<DesktopBrowserModel> self(this);
    // Deferred answers hold the model weakly: a model gone by then answers nobody.
    auto reply = [self, id](const DesktopActionResult &result) {
        if (self)
            self->publishDesktopActionUpdate(id, result.ok, result.message, result.error);
    };

    // The only action without a reply: the page hands over its thread list and is told nothing
    // back.
    if (action == QLatin1String("syncConversationThreads")) {
        applyConversationThreadSnapshot(request.body());
        return;
    }
    if (action == QLatin1String("saveGeneratedImage")) {
        // The check comes before the dialog, so a refused image does not make the user pick a file
        // for nothing.
        const auto check = BrowsingRules::checkGeneratedImage(request.body().value(QLatin1String("data")));
        if (check.refusal != BrowsingRules::ImageRefusal::none) {
            reply(DesktopActionResult::failure(QStringLiteral("This image cannot be saved.")));
            return;
        }
        FileChooser::SaveOptions options;
        options.title = QStringLiteral("Save image");
        options.suggestedName = QStringLiteral("Kov-AI-image.jpg");
        // Both letter cases are listed because file name patterns can be case-sensitive.
        options.nameFilters = {QStringLiteral("JPEG image (*.jpg *.jpeg *.JPG *.JPEG)")};
        options.defaultSuffix = QStringLiteral("jpg");
        // The dialog may answer after this function has returned, so the callback needs its own
        // hold on the bytes.
        const QByteArray bytes = check.bytes;
        fileChooser()->chooseFileToSave(options, this, [reply, bytes](const std::optional<QUrl> &file) {
            // No choice and a choice without a local path end the same way, because QSaveFile can
            // only write to a path.
            if (!file || !file->isLocalFile()) {
                reply(DesktopActionResult::failure(QStringLiteral("Save cancelled.")));
                return;
            }
            QSaveFile out(file->toLocalFile());
            // QSaveFile writes to a temporary file and puts it in place on commit. A failed open
            // or a short write stops the chain before commit, so an existing file of that name
            // keeps its old content.
            const bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
            reply(written ? DesktopActionResult::success(QStringLiteral("Image saved."))
                          : DesktopActionResult::failure(QStringLiteral("The image could not be saved.")));
        });
        return;
    }
    if (action == QLatin1String("chooseAttachments")) {
        ChatAttachmentReader::choose(fileChooser(), this, [reply](const ChatAttachmentReader::Result &result) {
            // The result holds either an error text or the list of records, so once the error is
            // ruled out the std::get below cannot throw.
            if (const auto *error = std::get_if<QString>(&result)) {
                reply(DesktopActionResult::failure(*error));
                return;
            }
            QJsonArray records;
            for (const ChatAttachmentReader::Record &record : std::get<QList<ChatAttachmentReader::Record>>(result))
                records.append(record.toJson());
            // Here the success message is data, not a sentence: a compact JSON array with one
            // object per record, or "[]" for an empty list.
            reply(
                DesktopActionResult::success(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact))));
        });
        return;
    }
    if (action == QLatin1String("openManagedBrowserWorkflow")) {
        QString label = request.text(QStringLiteral("label"), QStringLiteral("Managed browser"));
        // Covers a label that is still empty after the default was offered, so the answer does not
        // read "Opened  in Kov AI".
        if (label.isEmpty())
            label = QStringLiteral("Managed browser");
        // The workflow is opened inside the condition because its result decides which answer is
        // sent.
        if (openManagedBrowserWorkflow(request.text(QStringLiteral("workflowId")), label))
            reply(DesktopActionResult::success(QStringLiteral("Opened ") + label
                                               + QStringLiteral(" in Kov AI and connected its Live Monitor.")));
        else
            reply(DesktopActionResult::failure(QStringLiteral("The managed browser workflow was not valid.")));
        return;
    }

    const bool chromeURL = action == QLatin1String("openChromeURL");
    const bool safariURL = action == QLatin1String("openSafariURL");
    if (action == QLatin1String("openInAppBrowser") || chromeURL || safariURL) {
        QString label = request.text(QStringLiteral("label"), QStringLiteral("page"));
        if (label.isEmpty())
            label = QStringLiteral("page");
        // The address is checked before the ways part, so the in-app tab and the external browser
        // both receive only what webAddress accepted.
        const auto url = BrowsingRules::webAddress(request.text(QStringLiteral("url")));
        if (!url) {
            reply(DesktopActionResult::failure(
                chromeURL       ? QStringLiteral("That Chrome destination is not a valid web URL.")
                    : safariURL ? QStringLiteral("That Safari destination is not a valid web URL.")
                                : QStringLiteral("That browser destination is not a valid web URL.")));
            return;
        }
        // Naming Chrome or Safari is not enough to leave the app. Without the explicitExternal
        // flag, openChromeURL with label "Docs" opens an in-app tab and answers "Opened Docs in a
        // new Kov AI browser tab."
        if ((chromeURL || safariURL) && request.flag(QStringLiteral("explicitExternal"))) {
            openURL(*url, chromeURL ? chromeBundle : safariBundle,
                    chromeURL ? QStringLiteral("Google Chrome") : QStringLiteral("Safari"), label, reply);
            return;
        }
        openInAppBrowserTab(*url, label);
        reply(DesktopActionResult::success(QStringLiteral("Opened ") + label
                                           + QStringLiteral(" in a new Kov AI browser tab.")));
        return;
    }
    if (action == QLatin1String("openInAppBrowserTabs")) {
        const auto tabs
            = BrowsingRules::batchToOpen(BrowsingRules::desktopActionTabs(request.body().value(QLatin1String("tabs"))),
                                         &DesktopBrowserModel::displayTitle);
        QStringList labels;
        for (const BrowsingRules::BatchTab &tab : tabs) {
            openInAppBrowserTab(tab.url, tab.label);
            labels.append(tab.label);
        }
        // A batch fails only if no tab is left to open. Otherwise the answer lists just the opened
        // ones, as in "Opened Docs, Mail in Kov AI browser tabs."
        if (labels.isEmpty())
            reply(DesktopActionResult::failure(QStringLiteral("Those browser destinations were not valid web URLs.")));
        else
            reply(DesktopActionResult::success(QStringLiteral("Opened ") + labels.join(QStringLiteral(", "))
                                               + QStringLiteral(" in Kov AI browser tabs.")));
        return;
    }
    if (action == QLatin1String("openChromeApp")) {
        openApplication(chromeBundle, QStringLiteral("Google Chrome"), reply);
        return;
    }
    // installedBrowser finds no Safari, so this ends in the "not installed" failure, yet the page
    // still gets an answer that names the application.
    if (action == QLatin1String("openSafariApp")) {
        openApplication(safariBundle, QStringLiteral("Safari"), reply);
        return;
    }
    if (action == QLatin1String("closeInAppBrowser")) {
        reply(closeSelectedInAppBrowserTab());
        return;
    }
    if (action == QLatin1String("switchInAppBrowserTab")) {
        reply(switchInAppBrowserTab(request.direction()));
        return;
    }
    // These actions are known but cannot be done, so they get their own message instead of the
    // unknown-action one below.
    if (action == QLatin1String("closeChromeTab") || action == QLatin1String("switchChromeTab")
        || action == QLatin1String("closeSafariTab") || action == QLatin1String("switchSafariTab")) {
        reply(DesktopActionResult::failure(otherBrowserTabs));
        return;
    }
    // An unknown action is answered too, so the page is not left waiting on its id.
    reply(DesktopActionResult::failure(QStringLiteral("Kov AI does not know that desktop action yet.")));
}
