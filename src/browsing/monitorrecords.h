#pragma once

#include "foundation/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// The live monitor's wire: the records the service sends about cloud browser runs and the
// guest demo, the rule that picks the run to show, and the one step that turns a live-content
// reply into what the monitor shows. Everything here is a pure function of its arguments.

struct DaytonaRunSummary
{
    struct Input
    {
        std::optional<QString> objective;
        friend bool operator==(const Input &, const Input &) = default;
    };
    struct LiveSession
    {
        std::optional<QString> provider;
        std::optional<QString> frameMode;
        std::optional<QString> sessionId;
        std::optional<QString> status;
        std::optional<QString> pageTitle;
        std::optional<QString> pageUrl;
        std::optional<QString> snapshotUrl;
        std::optional<QString> controlUrl;
        std::optional<QString> sandboxId;
        std::optional<QString> updatedAt;

        // An embeddable live view on the provider's domain: named so, or, without a provider,
        // declared by its frame mode.
        bool isBrowserbase() const;
        // Something the monitor can show: a live view, the runner's page or screenshots.
        bool isWatchable() const;
        // The provider lower-cased; empty when absent.
        QString providerKey() const;
        friend bool operator==(const LiveSession &, const LiveSession &) = default;
    };

    QString id;
    std::optional<QString> definition;
    std::optional<QString> status;
    std::optional<QString> updatedAt;
    std::optional<QString> createdAt;
    std::optional<Input> input;
    std::optional<LiveSession> liveSession;

    static Json::Decoded<DaytonaRunSummary> fromJson(const QJsonValue &value);
    // The run to show: the followed workflow when one is given (none when it is invalid or
    // not listed); otherwise the newest run with a watchable session, else the newest
    // "cloud-agent" run.
    static std::optional<DaytonaRunSummary> preferredRun(const std::vector<DaytonaRunSummary> &runs,
                                                         const std::optional<QString> &followedWorkflowID);
    friend bool operator==(const DaytonaRunSummary &, const DaytonaRunSummary &) = default;
};

// The reply of the run list: `ok`, the runs, the service's error.
struct PlatformRunsEnvelope
{
    bool ok = false;
    std::optional<std::vector<DaytonaRunSummary>> result;
    std::optional<QString> error;
    static Json::Decoded<PlatformRunsEnvelope> decode(const QByteArray &body);
};

struct LiveContentEnvelope
{
    bool ok = false;
    std::optional<QString> provider;
    std::optional<QString> frameMode;
    std::optional<QString> sessionId;
    std::optional<QString> liveViewUrl;
    std::optional<QString> debuggerFullscreenUrl;
    std::optional<QString> url;
    std::optional<QString> screenshot;
    std::optional<QString> capturedAt;
    std::optional<QString> status;
    std::optional<QString> error;
    static Json::Decoded<LiveContentEnvelope> decode(const QByteArray &body);
};

struct DemoStartEnvelope
{
    bool ok = false;
    std::optional<QString> demoId;
    std::optional<QString> sessionId;
    std::optional<QString> provider;
    std::optional<QString> frameMode;
    std::optional<QString> error;
    static Json::Decoded<DemoStartEnvelope> decode(const QByteArray &body);
};

namespace MonitorText {
QString httpStatus(int status); // "Live browser returned HTTP <status>."
QString browserSessionUnavailable();
QString couldNotLoadRuns();
QString demoCouldNotOpenTabs();
QString couldNotStartDemo();
QString liveBrowserUnavailable();
QString invalidDesktopFrame();
QString invalidViewingURL();
// The guest demo's four stops, as the card's title shows them.
QString demoRouteTitle();
QString demoPageLabel();
QString defaultRunTitle();
QString defaultPageLabel();
} // namespace MonitorText

namespace MonitorPaths {
QString runList();
// "/api/platform/workflows/<id>/<action>"; none when the id cannot be one path segment.
std::optional<QString> run(const QString &id, const QString &action);
QString demoStart();
// "/api/browser/demo/<id>/live" or ".../snapshot"; none for an id that cannot be one segment.
std::optional<QString> demoContent(const QString &demoID, bool snapshot);
QByteArray runListBody();
} // namespace MonitorPaths

// Where the monitor stands.
enum class MonitorConnection { failed, discovering, waiting, live, paused, signInRequired };

// What the monitor shows of one run or the demo; the part that live content changes.
struct MonitorPicture
{
    MonitorConnection connection = MonitorConnection::discovering;
    QString failure; // the text of `failed`
    QImage frame; // null: none
    std::optional<QUrl> liveViewURL;
    std::optional<QString> liveViewSessionID;
    std::optional<QDateTime> capturedAt;
    // Only while a demo is active.
    bool demoActive = false;
    std::optional<QString> demoProvider;
    std::optional<QString> demoStatus;
};

struct LiveContentOutcome
{
    MonitorPicture next;
    // The step failed with this text; `next` then holds only what the reply had already
    // recorded (the demo's provider and state).
    std::optional<QString> error;
};

namespace MonitorRules {
// An internet date-time without fractional seconds ("2026-01-02T03:04:05Z", "+01:00"
// offsets); none for anything else.
std::optional<QDateTime> internetDateTime(const QString &text);
// The bytes of strict Base64 after an optional data-URL prefix (up to the last comma);
// none when the text is not Base64 throughout.
std::optional<QByteArray> screenshotBytes(const QString &text);
// One live-content reply applied to the current picture. runnerBase is the managed
// browser base (none when the model is gone); browserbaseDomain the provider's live-view
// domain.
LiveContentOutcome applyLiveContent(const QByteArray &body, const std::optional<QString> &expectedProvider,
                                    const MonitorPicture &current, const std::optional<QUrl> &runnerBase,
                                    const QString &browserbaseDomain, const QDateTime &now);
} // namespace MonitorRules
