/*
 * Derives what the phone settings section shows from the browser model, and keeps only the sheet
 * flags, the followed account id and the recent-call rows itself. The model's session, phone, busy
 * and error signals all funnel into one changed signal, on which the rows are rebuilt and bindings
 * read the getters again. The getters go through state() and line(), which have fallbacks for a
 * missing model or line. The present methods check whether an action is allowed before raising a
 * flag, and a change of account lowers all three flags.
 */
#include "phone/agentphonesection.h"

#include "host/desktopbrowsermodel.h"
#include "phone/phonesectionrules.h"
#include "platform/desktoplauncher.h"
#include "productconfig.h"

AgentPhoneCallListModel::AgentPhoneCallListModel(QObject *parent)
    : KeyedListModel({"remoteNumber", "detail", "status", "time", "inbound", "showsDivider"}, parent)
{ }

// The divider is worked out on the shortened list, not the full one: of 8 calls, rows 0 to 5 are
// kept, 0 to 4 have a divider and row 5 has none. The values follow the order of the names in the
// constructor.
void AgentPhoneCallListModel::setCalls(const QList<AgentPhoneCall> &calls)
{
    const QList<AgentPhoneCall> shown = calls.mid(0, maximumRows);
    QList<Row> rows;
    rows.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const AgentPhoneCall &call = shown.at(i);
        rows.append(Row{call.id,
                        {call.remoteNumber, call.purpose.isEmpty() ? call.agentName : call.purpose,
                         PhoneSectionRules::callStatusText(call.status), call.timestampLabel(), call.isInbound(),
                         i < shown.size() - 1}});
    }
    setRows(rows);
}

AgentPhoneSection::AgentPhoneSection(QObject *parent)
    : QObject(parent)
{
    // Connected in the constructor, ahead of outside listeners, so the rows are already up to date
    // when they react to the same signal.
    connect(this, &AgentPhoneSection::changed, this, [this] { m_calls.setCalls(state().calls); });
}

// Drops the old model's connections, then follows the new one. Setting the same model again does
// nothing, so signals are not connected twice.
void AgentPhoneSection::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_browser = browser;
    // Records the account already signed in as the baseline, so a later session signal for that
    // same account does not close an open sheet.
    m_accountID = browser && browser->workspaceSessionState().isAuthenticated()
        ? browser->workspaceSessionState().identity().id
        : QString();
    if (browser) {
        // Connected before the loop adds the same signal to changed. Slots run in connection
        // order, so the sheets of the previous account are closed before the section redraws for
        // the new one.
        m_connections.append(connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                                     &AgentPhoneSection::followAccount));
        // The braced list needs its signals to share one type; a signal with other parameters has
        // to be connected separately.
        for (auto signal :
             {&DesktopBrowserModel::workspaceSessionStateChanged, &DesktopBrowserModel::agentPhoneStateChanged,
              &DesktopBrowserModel::isAgentPhoneActionInFlightChanged, &DesktopBrowserModel::agentPhoneErrorChanged})
            m_connections.append(connect(browser, signal, this, &AgentPhoneSection::changed));
    }
    Q_EMIT browserChanged();
    Q_EMIT changed();
}

// Runs only from the model's own signal, so m_browser is set here. Signing out gives an empty id
// and counts as a change; a session update that keeps the id leaves the sheets alone.
void AgentPhoneSection::followAccount()
{
    const WorkspaceSessionState session = m_browser->workspaceSessionState();
    const QString accountID = session.isAuthenticated() ? session.identity().id : QString();
    if (accountID == m_accountID)
        return;
    m_accountID = accountID;
    // A sheet holds the previous account's line and whatever was typed for it (credentials
    // included); saved now, it would change the new account's line. It closes instead.
    setSetupPresented(false);
    setOutboundPresented(false);
    setDisconnectConfirmationPresented(false);
}

// The QPointer becomes null when the model is destroyed, so from then on the getters built on this
// report the unavailable state instead of reading a dead object.
AgentPhoneState AgentPhoneSection::state() const
{
    return m_browser ? m_browser->agentPhoneState() : AgentPhoneState::unavailable();
}

std::optional<AgentPhoneLine> AgentPhoneSection::line() const
{
    return state().line;
}

// The order of the tests matters. Checking applies only before the first load: not loaded and busy
// gives Checking, while loaded, busy and without a line gives Empty, so a refresh does not blank
// out what is already shown.
AgentPhoneSection::Face AgentPhoneSection::face() const
{
    if (!m_browser || !m_browser->workspaceSessionState().isAuthenticated())
        return Face::SignedOut;
    const AgentPhoneState phone = m_browser->agentPhoneState();
    if (!phone.loaded && m_browser->isAgentPhoneActionInFlight())
        return Face::Checking;
    return phone.line ? Face::Line : Face::Empty;
}

bool AgentPhoneSection::busy() const
{
    return m_browser && m_browser->isAgentPhoneActionInFlight();
}

QString AgentPhoneSection::errorText() const
{
    return m_browser ? m_browser->agentPhoneError() : QString();
}

QString AgentPhoneSection::warningText() const
{
    return state().warning;
}

// A ready configuration wins even before loading is done. When it is not ready, SetupRequired is
// reported only once the state is loaded; until then the answer is Unknown, so no setup is asked
// for too early.
AgentPhoneSection::Backend AgentPhoneSection::backend() const
{
    const AgentPhoneState phone = state();
    if (phone.configuration.ready)
        return Backend::Ready;
    return phone.loaded ? Backend::SetupRequired : Backend::Unknown;
}

QString AgentPhoneSection::missingText() const
{
    return PhoneSectionRules::missingText(state().configuration.missing);
}

// Applies to linking a new number. Editing an existing line does not need a ready configuration;
// see presentSetup().
bool AgentPhoneSection::connectEnabled() const
{
    return state().configuration.ready && !busy();
}

// The line getters from here on share one pattern: take a copy of the line, and return empty text
// or false when there is none.
QString AgentPhoneSection::lineLabel() const
{
    const auto l = line();
    return l ? l->label : QString();
}

QString AgentPhoneSection::statusText() const
{
    const auto l = line();
    return l ? PhoneSectionRules::statusBadgeText(l->status) : QString();
}

bool AgentPhoneSection::statusHealthy() const
{
    const auto l = line();
    return l && PhoneSectionRules::isHealthyStatus(l->status);
}

QString AgentPhoneSection::phoneNumber() const
{
    const auto l = line();
    return l ? l->phoneNumber : QString();
}

QString AgentPhoneSection::modelText() const
{
    return QStringLiteral("Twilio · ") + state().configuration.model;
}

QString AgentPhoneSection::agentName() const
{
    const auto l = line();
    return l ? l->agentName : QString();
}

QString AgentPhoneSection::voiceText() const
{
    const auto l = line();
    return l ? PhoneSectionRules::voiceText(l->voice) : QString();
}

bool AgentPhoneSection::inboundEnabled() const
{
    const auto l = line();
    return l && l->inboundEnabled;
}

QString AgentPhoneSection::inboundDetail() const
{
    const auto l = line();
    return l ? PhoneSectionRules::inboundDetail(*l) : QString();
}

bool AgentPhoneSection::outboundEnabled() const
{
    const auto l = line();
    return l && l->outboundEnabled;
}

// Also reads "Off" when there is no line, since outboundEnabled() is false then.
QString AgentPhoneSection::outboundDetail() const
{
    return outboundEnabled() ? QStringLiteral("Ready") : QStringLiteral("Off");
}

// Needs no separate test for a line, because outboundEnabled() already includes it.
bool AgentPhoneSection::placeCallEnabled() const
{
    return outboundEnabled() && !busy();
}

bool AgentPhoneSection::hasCalls() const
{
    return !state().calls.isEmpty();
}

// The three flag setters do not check whether opening is allowed; they also serve the bindings
// that lower a flag on closing. The conditions are in the present methods below.
void AgentPhoneSection::setSetupPresented(bool value)
{
    if (m_setupPresented == value)
        return;
    m_setupPresented = value;
    Q_EMIT setupPresentedChanged();
}

void AgentPhoneSection::setOutboundPresented(bool value)
{
    if (m_outboundPresented == value)
        return;
    m_outboundPresented = value;
    Q_EMIT outboundPresentedChanged();
}

void AgentPhoneSection::setDisconnectConfirmationPresented(bool value)
{
    if (m_disconnectConfirmationPresented == value)
        return;
    m_disconnectConfirmationPresented = value;
    Q_EMIT disconnectConfirmationPresentedChanged();
}

// Showing the section again after a load sends no new request; refresh() is the way to reload a
// state that is already loaded.
void AgentPhoneSection::appear()
{
    if (m_browser && m_browser->workspaceSessionState().isAuthenticated() && !m_browser->agentPhoneState().loaded)
        m_browser->refreshAgentPhone();
}

// Ignored while another phone action is running.
void AgentPhoneSection::refresh()
{
    if (m_browser && !busy())
        m_browser->refreshAgentPhone();
}

void AgentPhoneSection::presentSetup()
{
    // With a line the sheet edits it, so being idle is enough; without one it links a number,
    // which also needs a ready configuration.
    if (face() == Face::Line ? !busy() : connectEnabled())
        setSetupPresented(true);
}

void AgentPhoneSection::presentOutbound()
{
    if (placeCallEnabled())
        setOutboundPresented(true);
}

// Requires the line face, so there has to be a signed-in account with a line to disconnect.
void AgentPhoneSection::presentDisconnectConfirmation()
{
    if (face() == Face::Line && !busy())
        setDisconnectConfirmationPresented(true);
}

void AgentPhoneSection::confirmDisconnect()
{
    // Lowered first, so the confirmation is gone before the request starts. The empty completion
    // means nothing is reported back here; a failure can surface only through the model's error,
    // read by errorText().
    setDisconnectConfirmationPresented(false);
    if (m_browser)
        m_browser->disconnectAgentPhone({});
}

QUrl AgentPhoneSection::twilioConsoleURL()
{
    return QUrl(ProductConfig::twilioConsoleURL());
}

void AgentPhoneSection::openTwilioConsole()
{
    // Does nothing when there is no model or the model has no launcher.
    if (m_browser && m_browser->launcher())
        m_browser->launcher()->openUrl(twilioConsoleURL());
}

// Kept out of the header, where the model is only forward-declared and the QPointer conversion
// would lack the complete type.
DesktopBrowserModel *AgentPhoneSection::browser() const
{
    return m_browser;
}
