#include "chat/chatpagepreload.h"

namespace ChatPagePreloadRules {

namespace {

// The engine writes a base without a path with its root path ("http://host/").
QUrl withRootPath(QUrl url)
{
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

bool sameAddress(const QUrl &a, const QUrl &b)
{
    return withRootPath(a) == withRootPath(b);
}

} // namespace

bool mayTake(const std::optional<ChatPagePreload> &kept, const QString &signedInAccountID, const QUrl &baseURL,
             const QUrl &viewURL)
{
    if (!kept || kept->accountID.isEmpty() || signedInAccountID.isEmpty())
        return false;
    // Another account's page (its threads, its composer's draft) is never shown to this one.
    if (kept->accountID != signedInAccountID)
        return false;
    // The page talks to the service it was loaded against: a changed base needs a new page.
    if (!baseURL.isValid() || !sameAddress(kept->baseURL, baseURL))
        return false;
    // The view still stands where the page was loaded (it has not committed it yet, or it has).
    return viewURL.isEmpty() || sameAddress(viewURL, kept->baseURL);
}

} // namespace ChatPagePreloadRules
