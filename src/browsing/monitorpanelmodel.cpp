/*
 * Turns the account session and the monitor store's state into what the monitor card shows, and
 * sends button presses back to the store or its browser model. Static functions hold the rules;
 * the member overloads feed them the current session and store. A changed input or a store signal
 * leads to derivedChanged, which makes QML read the derived properties again and rebuilds the
 * button list. The rows carry text keys, and trigger maps the same keys to calls. A separate
 * painted item draws the store's frame and listens to the store by itself.
 */
#include "browsing/monitorpanelmodel.h"

#include "browsing/managedliveview.h"
#include "host/desktopbrowsermodel.h"

#include <QPainter>

using State = DaytonaMonitorStore::ConnectionState;
using Signal = DesktopSurfaceSignal::Value;

MonitorPanelModel::MonitorPanelModel(QObject *parent)
    : QObject(parent)
    , m_buttons(new MonitorButtonListModel(this))
{
    // Chained, so a setter emits inputsChanged alone and the derived properties and buttons
    // follow. Store updates enter at derivedChanged, as the inputs themselves have not changed.
    connect(this, &MonitorPanelModel::inputsChanged, this, &MonitorPanelModel::derivedChanged);
    connect(this, &MonitorPanelModel::derivedChanged, this, &MonitorPanelModel::refreshButtons);
}

// The account session outranks the store: only an authenticated one lets the store's state
// through. Signed out while the store still reports Live therefore gives SignInRequired. Focused
// and SetupRequired do not come out of here, though pillLabel can name them.
Signal MonitorPanelModel::effectiveSignal(const WorkspaceSessionState &session, State state)
{
    switch (session.kind()) {
    case WorkspaceSessionState::Checking:
        return DesktopSurfaceSignal::Connecting;
    case WorkspaceSessionState::SignedOut:
        return DesktopSurfaceSignal::SignInRequired;
    case WorkspaceSessionState::Unavailable:
        return DesktopSurfaceSignal::Offline;
    case WorkspaceSessionState::Authenticated:
        break;
    }
    switch (state) {
    case DaytonaMonitorStore::Discovering:
        return DesktopSurfaceSignal::Connecting;
    case DaytonaMonitorStore::Waiting:
        return DesktopSurfaceSignal::Ready;
    case DaytonaMonitorStore::Live:
        return DesktopSurfaceSignal::Live;
    case DaytonaMonitorStore::Paused:
        return DesktopSurfaceSignal::Paused;
    case DaytonaMonitorStore::SignInRequired:
        return DesktopSurfaceSignal::SignInRequired;
    case DaytonaMonitorStore::Failed:
        return DesktopSurfaceSignal::Offline;
    }
    return DesktopSurfaceSignal::Connecting;
}

QString MonitorPanelModel::pillLabel(Signal signal)
{
    switch (signal) {
    case DesktopSurfaceSignal::Connecting:
        return QStringLiteral("CONNECTING");
    case DesktopSurfaceSignal::Ready:
        return QStringLiteral("READY");
    case DesktopSurfaceSignal::Live:
        return QStringLiteral("LIVE");
    case DesktopSurfaceSignal::Focused:
        return QStringLiteral("FOCUSED");
    case DesktopSurfaceSignal::Paused:
        return QStringLiteral("PAUSED");
    case DesktopSurfaceSignal::SignInRequired:
        return QStringLiteral("SIGN IN");
    case DesktopSurfaceSignal::SetupRequired:
        return QStringLiteral("SETUP");
    case DesktopSurfaceSignal::Offline:
        return QStringLiteral("OFFLINE");
    }
    return {};
}

// Judges the session before the store, as effectiveSignal does, so text and pill describe the same
// cause. The failure text is used for Failed alone and returned as given, even when empty.
QString MonitorPanelModel::emptyMessage(const WorkspaceSessionState &session, State state, const QString &failure)
{
    switch (session.kind()) {
    case WorkspaceSessionState::Checking:
        return QStringLiteral("Checking Kov AI account access\u2026");
    case WorkspaceSessionState::SignedOut:
        return QStringLiteral("Sign in to view private browser sessions.");
    case WorkspaceSessionState::Unavailable:
        return session.message();
    case WorkspaceSessionState::Authenticated:
        break;
    }
    switch (state) {
    case DaytonaMonitorStore::Discovering:
    case DaytonaMonitorStore::Live:
        return QStringLiteral("Connecting to the live browser\u2026");
    case DaytonaMonitorStore::Waiting:
        return QStringLiteral("Start a cloud-agent run and its live browser will appear here.");
    case DaytonaMonitorStore::Paused:
        return QStringLiteral("Live updates are paused.");
    case DaytonaMonitorStore::SignInRequired:
        return QStringLiteral("Sign in to view your private browser sessions.");
    case DaytonaMonitorStore::Failed:
        return failure;
    }
    return {};
}

// Looks at the store alone; buttons() applies the session's rules first. A live view rules the
// demo out in each state, and Waiting qualifies only with no run selected, because with one the
// row offers Start.
bool MonitorPanelModel::canOfferGuestDemo(bool hasLiveView, State state, bool hasSelectedRun)
{
    if (hasLiveView)
        return false;
    return state == DaytonaMonitorStore::Failed || state == DaytonaMonitorStore::SignInRequired
        || (state == DaytonaMonitorStore::Waiting && !hasSelectedRun);
}

// An exclusive chain picks the first buttons; pause or resume and control are then appended
// independently of it. Waiting with a selected run must be caught before the general case, or it
// would get Refresh instead of Start. Authenticated and Paused with both flags set gives refresh,
// resume, control; Failed with no live view and both flags false gives refresh, runDemo.
QList<MonitorPanelModel::Button> MonitorPanelModel::buttons(const WorkspaceSessionState &session, State state,
                                                            bool hasLiveView, bool hasSelectedRun, bool canPause,
                                                            bool canTakeControl)
{
    QList<Button> out;
    if (session.kind() == WorkspaceSessionState::SignedOut)
        out << Button::signIn << Button::runDemo;
    else if (session.kind() != WorkspaceSessionState::Authenticated)
        out << Button::retryAccess;
    else if (state == DaytonaMonitorStore::SignInRequired)
        out << Button::signIn << Button::runDemo;
    else if (state == DaytonaMonitorStore::Waiting && hasSelectedRun)
        out << Button::start;
    else {
        out << Button::refresh;
        if (canOfferGuestDemo(hasLiveView, state, hasSelectedRun))
            out << Button::runDemo;
    }
    if (canPause)
        out << (state == DaytonaMonitorStore::Paused ? Button::resume : Button::pause);
    if (canTakeControl)
        out << Button::control;
    return out;
}

// trigger() compares against the same literals, so a key changed here alone leaves its button
// without effect. The keys also identify the list's rows and have to stay distinct.
QString MonitorPanelModel::buttonKey(Button button)
{
    switch (button) {
    case Button::signIn:
        return QStringLiteral("signIn");
    case Button::runDemo:
        return QStringLiteral("runDemo");
    case Button::retryAccess:
        return QStringLiteral("retryAccess");
    case Button::start:
        return QStringLiteral("start");
    case Button::refresh:
        return QStringLiteral("refresh");
    case Button::pause:
        return QStringLiteral("pause");
    case Button::resume:
        return QStringLiteral("resume");
    case Button::control:
        return QStringLiteral("control");
    }
    return {};
}

QString MonitorPanelModel::buttonTitle(Button button)
{
    switch (button) {
    case Button::signIn:
        return QStringLiteral("Sign in");
    case Button::runDemo:
        return QStringLiteral("Run demo");
    case Button::retryAccess:
        return QStringLiteral("Retry access");
    case Button::start:
        return QStringLiteral("Start");
    case Button::refresh:
        return QStringLiteral("Refresh");
    case Button::pause:
        return QStringLiteral("Pause");
    case Button::resume:
        return QStringLiteral("Resume");
    case Button::control:
        return QStringLiteral("Control");
    }
    return {};
}

// Asks the same validator that admits runner addresses from live content, so both agree on what a
// runner page is. Whatever it refuses is labelled browserbase without a check of its own.
QString MonitorPanelModel::liveViewIdentity(const QUrl &liveViewURL, const QUrl &runnerBase)
{
    if (ManagedLiveViewURLValidator::browserRunnerURL(liveViewURL.toString(QUrl::FullyEncoded), runnerBase))
        return QStringLiteral("browser-runner");
    return QStringLiteral("browserbase");
}

void MonitorPanelModel::setMonitor(DaytonaMonitorStore *monitor)
{
    if (m_monitor == monitor)
        return;
    // Otherwise the old store's signals would keep refreshing a card that shows another one. A
    // store already destroyed reads as null through the QPointer and is skipped.
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    if (monitor) {
        connect(monitor, &DaytonaMonitorStore::monitorChanged, this, &MonitorPanelModel::derivedChanged);
        connect(monitor, &DaytonaMonitorStore::liveViewURLChanged, this, &MonitorPanelModel::derivedChanged);
        connect(monitor, &DaytonaMonitorStore::frameChanged, this, &MonitorPanelModel::derivedChanged);
    }
    // Comes after the connections and also for null, so clearing the store empties the button
    // list.
    Q_EMIT inputsChanged();
}

void MonitorPanelModel::setSessionState(const WorkspaceSessionState &state)
{
    if (m_session == state)
        return;
    m_session = state;
    Q_EMIT inputsChanged();
}

void MonitorPanelModel::setBrowserRunnerBase(const QUrl &base)
{
    if (m_runnerBase == base)
        return;
    m_runnerBase = base;
    Q_EMIT inputsChanged();
}

// Without a store the state reads as Discovering, so an authenticated session then shows
// CONNECTING and the spinner.
State MonitorPanelModel::state() const
{
    return m_monitor ? m_monitor->connectionState() : DaytonaMonitorStore::Discovering;
}

Signal MonitorPanelModel::effectiveSignal() const
{
    return effectiveSignal(m_session, state());
}

QString MonitorPanelModel::emptyMessage() const
{
    return emptyMessage(m_session, state(), m_monitor ? m_monitor->failureMessage() : QString());
}

bool MonitorPanelModel::canOfferGuestDemo() const
{
    return m_monitor && canOfferGuestDemo(m_monitor->liveViewURL().has_value(), state(), m_monitor->hasSelectedRun());
}

// Runs on each derivedChanged, new frames included. Without a store the row is empty even when
// signed out, since trigger() would ignore a press.
void MonitorPanelModel::refreshButtons()
{
    if (!m_monitor) {
        m_buttons->setButtons({});
        return;
    }
    m_buttons->setButtons(buttons(m_session, state(), m_monitor->liveViewURL().has_value(), m_monitor->hasSelectedRun(),
                                  m_monitor->canPause(), m_monitor->canTakeControl()));
}

// The names follow the order of the Role enum and of the values setButtons puts in a row; the
// three have to change together.
MonitorButtonListModel::MonitorButtonListModel(QObject *parent)
    : KeyedListModel({"buttonKey", "title", "symbol"}, parent)
{ }

void MonitorButtonListModel::setButtons(const QList<MonitorPanelModel::Button> &buttons)
{
    using Button = MonitorPanelModel::Button;
    // Built once, on the first call. A button missing here would get an empty symbol, as value()
    // then returns a default-constructed string.
    static const QHash<Button, QString> symbols{
        {Button::signIn, QStringLiteral("person.crop.circle")},
        {Button::runDemo, QStringLiteral("play.fill")},
        {Button::retryAccess, QStringLiteral("arrow.clockwise")},
        {Button::start, QStringLiteral("play.fill")},
        {Button::refresh, QStringLiteral("arrow.clockwise")},
        {Button::pause, QStringLiteral("eye")},
        {Button::resume, QStringLiteral("eye")},
        {Button::control, QStringLiteral("cursorarrow.motionlines")},
    };
    QList<Row> rows;
    rows.reserve(buttons.size());
    for (const Button button : buttons) {
        const QString key = MonitorPanelModel::buttonKey(button);
        rows.append(Row{key, {key, MonitorPanelModel::buttonTitle(button), symbols.value(button)}});
    }
    setRows(rows);
}

QString MonitorPanelModel::liveViewIdentity() const
{
    if (!m_monitor || !m_monitor->liveViewURL())
        return {};
    return liveViewIdentity(*m_monitor->liveViewURL(), m_runnerBase);
}

// Spins only while an answer is pending: the session check, or discovery once authenticated.
// Signed out gives false even if the store is still Discovering.
bool MonitorPanelModel::showsSpinner() const
{
    if (!m_session.isAuthenticated())
        return m_session.kind() == WorkspaceSessionState::Checking;
    return state() == DaytonaMonitorStore::Discovering;
}

// An unknown key is ignored. Pause and resume make the same call because the store toggles, so the
// key pressed does not choose the direction.
void MonitorPanelModel::trigger(const QString &key)
{
    if (!m_monitor)
        return;
    if (key == QLatin1String("refresh"))
        m_monitor->refreshNow();
    else if (key == QLatin1String("start"))
        m_monitor->startDesktop();
    else if (key == QLatin1String("runDemo"))
        m_monitor->runGuestDemo();
    else if (key == QLatin1String("pause") || key == QLatin1String("resume"))
        m_monitor->toggleWatching();
    else if (key == QLatin1String("control")) {
        // With a live address the card's sheet takes over, so only the signal is sent; takeControl
        // is called when there is no address.
        if (m_monitor->liveViewURL())
            Q_EMIT controlSheetRequested();
        else
            m_monitor->takeControl();
    } else if (key == QLatin1String("signIn")) {
        if (DesktopBrowserModel *browser = m_monitor->browser())
            browser->presentAuthentication(DesktopAuthIntent::SignIn);
    } else if (key == QLatin1String("retryAccess")) {
        if (DesktopBrowserModel *browser = m_monitor->browser())
            browser->refreshWorkspaceSession();
    }
}

MonitorFrameItem::MonitorFrameItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The fill is laid down before paint() draws, so the bars around a fitted frame, and the whole
    // item when there is no frame, are black.
    setFillColor(Qt::black);
}

void MonitorFrameItem::setMonitor(DaytonaMonitorStore *monitor)
{
    if (m_monitor == monitor)
        return;
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    if (monitor)
        connect(monitor, &DaytonaMonitorStore::frameChanged, this, [this] { update(); });
    Q_EMIT monitorChanged();
    // Repaints at once, as the former store's picture would otherwise stay until the new one
    // reports a frame, or for good after null.
    update();
}

void MonitorFrameItem::paint(QPainter *painter)
{
    if (!m_monitor || m_monitor->frame().isNull())
        return;
    const QImage &frame = m_monitor->frame();
    // Scales up as well as down. A 1280 by 720 frame in a 400 by 300 item becomes 400 by 225 and
    // starts at y = 37.5, leaving equal bars above and below.
    const QSizeF fitted = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, frame);
}
