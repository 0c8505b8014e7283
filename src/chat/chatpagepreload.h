#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The chat page loaded into the main view ahead of the agent route, while the person is on
// another screen: for whom and against which service it was loaded.
struct ChatPagePreload
{
    QString accountID;
    QUrl baseURL;
};

namespace ChatPagePreloadRules {

// Whether the agent route may show the page loaded ahead instead of loading it again. `kept`
// is what is left of the preload (none once anything else loaded or navigated in the main
// view, or once it was shown); `signedInAccountID` is empty unless an account is signed in;
// `baseURL` is the API base the route would load the page against now; `viewURL` is the
// address the main view stands at.
bool mayTake(const std::optional<ChatPagePreload> &kept, const QString &signedInAccountID, const QUrl &baseURL,
             const QUrl &viewURL);

} // namespace ChatPagePreloadRules
