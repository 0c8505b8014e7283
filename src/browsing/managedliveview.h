#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A managed cloud browser workflow's identifier, checked once so that it can go into a URL
// path as it is: 1 to 180 ASCII letters, digits, "_" or "-".
class ManagedBrowserWorkflowReference
{
public:
    // None when the trimmed text is empty, too long or holds any other character.
    static std::optional<ManagedBrowserWorkflowReference> make(const QString &rawID);

    const QString &id() const { return m_id; }
    // "/api/platform/workflows/<id>/browser-control" on the base's origin; none unless the base
    // is an http or https address with a host and without user information.
    std::optional<QUrl> controlURL(const QUrl &base) const;

    friend bool operator==(const ManagedBrowserWorkflowReference &, const ManagedBrowserWorkflowReference &) = default;

    static constexpr qsizetype maximumLength = 180;

private:
    explicit ManagedBrowserWorkflowReference(QString id)
        : m_id(std::move(id))
    { }
    QString m_id;
};

// Which addresses a live view may load or navigate to: the cloud provider's live-view pages,
// and the service's browser runner control pages on the runner's own origin.
namespace ManagedLiveViewURLValidator {

// The provider's live-view domain this build was configured with. The rules take the domain
// as an argument, so the store and the live view pass this one and tests pass their own.
QString productBrowserbaseDomain();

// An https address on domain or any subdomain of it at any depth. An empty domain accepts
// nothing.
std::optional<QUrl> browserbaseURL(const std::optional<QString> &text, const QString &domain);
std::optional<QUrl> browserRunnerURL(const std::optional<QString> &text, const QUrl &runnerBase);
bool isAllowed(const QUrl &url, const std::optional<QUrl> &browserRunnerBase, const QString &browserbaseDomain);
// "/v1/sessions/<UUID>/control", the path percent-encoded as it arrived.
bool isBrowserRunnerControlPath(const QString &encodedPath);

} // namespace ManagedLiveViewURLValidator
