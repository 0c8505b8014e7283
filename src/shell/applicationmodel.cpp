#include "shell/applicationmodel.h"

#include "browsing/browsinghooks.h"
#include "chat/chathooks.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "host/webviewhandle.h"
#include "packs/packhooks.h"
#include "packs/packworkspacedriver.h"
#include "packs/storedpackcachepurger.h"
#include "phone/phonehooks.h"
#include "platform/desktoplauncher.h"
#include "platform/microphoneauthorization.h"
#include "voice/speechrecognizer.h"
#include "voice/voicehooks.h"

#include <QQuickWebEngineProfile>

namespace {

// Declared in the order they are built, so they end in the reverse: the recogniser's worker
// thread and the view factory first, then the mirror, and the profile last, after every page.
struct ApplicationResources final : DesktopBrowserModel::Resources
{
    std::unique_ptr<WebProfile> profile = std::make_unique<WebProfile>();
    std::unique_ptr<SessionCookieMirror> mirror;
    SystemMicrophoneAuthorization microphone;
    SystemDesktopLauncher launcher;
    WebEngineViewFactory views{profile.get()};
    std::unique_ptr<SpeechRecognizer> speech = makeSystemSpeechRecognizer();
};

} // namespace

void installRoomHooks(DesktopBrowserModel &model)
{
    installChatRoomHooks(model);
    installVoiceRoomHooks(model);
    installBrowsingRoomHooks(model);
    installPackRoomHooks(model);
    installPhoneRoomHooks(model);
}

DesktopBrowserModel *makeApplicationModel(QObject *parent)
{
    DesktopBrowserModel::setRoomHookInstaller(&installRoomHooks);
    auto resources = std::make_unique<ApplicationResources>();
    auto *model = new DesktopBrowserModel(
        DesktopBrowserModel::Collaborators{TorvaneSettings::shared(), &resources->views, &resources->launcher,
                                           &resources->microphone, resources->speech.get()},
        parent);
    // The service's session lives in the mirror, loaded from the profile's folder before the
    // first session request (which the initialiser scheduled for a later turn).
    WebProfile *profile = resources->profile.get();
    resources->mirror = std::make_unique<SessionCookieMirror>(profile->quickProfile()->persistentStoragePath());
    resources->mirror->attach(profile->quickProfile()->cookieStore());
    QObject::connect(profile, &WebProfile::networkContextStarted, resources->mirror.get(),
                     &SessionCookieMirror::noteWebStoreLive);
    model->setSessionCookieMirror(resources->mirror.get());
    if (PackWorkspaceDriver *packs = model->packWorkspaceDriver())
        packs->setPurgeStarter(StoredPackCachePurger::starter(profile));
    model->keepResources(std::move(resources));
    return model;
}
