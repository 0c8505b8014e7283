#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace Standin {

struct RecordedRequest;

// The live monitor's endpoints: the run list per signed-in account, each run's live content
// or screenshot, the desktop start, the guest demo, and the browser runner's control pages
// ("/v1/sessions/<uuid>/control"). Runs and their replies are set by tests (or by the
// local-QA seed); a run without a set reply answers by its provider.
class MonitorRoutes : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    using QObject::QObject;

    // The account's runs as the list sends them (objects with id, liveSession, ...).
    void setRuns(const QString &email, const QJsonArray &runs) { m_runs.insert(email.toLower(), runs); }
    QJsonArray runs(const QString &email) const { return m_runs.value(email.toLower()); }
    // The live-content reply of a run (browser-live and browser-snapshot alike).
    void setLiveContent(const QString &runID, const QJsonObject &reply) { m_liveContent.insert(runID, reply); }
    // The demo start reply; by default a demo watched through screenshots.
    void setDemoStart(const QJsonObject &reply) { m_demoStart = reply; }
    void setDemoContent(const QString &demoID, int status, const QJsonObject &reply)
    {
        m_demoContent.insert(demoID, {status, reply});
    }
    // A run started with browser-session.
    const QStringList &startedRuns() const { return m_started; }
    // A few runs to look at in local QA: a runner live view, screenshots, and a run without
    // a browser, which gets a runner live view when it is started.
    void seedLocalQA(const QString &email);
    // A small PNG in Base64, as the screenshot endpoints send it.
    static QByteArray screenshotBase64(int shade = 0);

    // The reply for a monitor route; none when the request is not one. accountEmail is the
    // signed-in account of the request, empty when none. origin is "http://host:port".
    std::optional<Reply> route(const RecordedRequest &request, const QString &accountEmail, const QString &origin);

private:
    Reply runList(const QString &email);
    Reply runContent(const QString &email, const QString &runID, bool snapshot, const QString &origin);
    Reply controlPage(const QString &sessionID, const QString &origin);

    QHash<QString, QJsonArray> m_runs;
    QHash<QString, QJsonObject> m_liveContent;
    std::optional<QJsonObject> m_demoStart;
    QHash<QString, std::pair<int, QJsonObject>> m_demoContent;
    QStringList m_started;
    int m_nextDemo = 1;
    int m_frame = 0;
};

} // namespace Standin
