/*
 * Backs two input sheets: one links a phone line or edits its routing, the other requests an
 * outbound call. Typed values and the last failure live in the form, while agents, the line and
 * the busy flag are read from the browser model on demand. A field edit emits fieldsChanged, which
 * is chained to stateChanged; the model's phone signals emit stateChanged directly, so values
 * derived from both sources refresh either way. Setup takes a snapshot of the line in start(), and
 * that snapshot decides which request save() sends. An outbound call has to pass review() or an
 * equivalent write of the confirmation flag before placeCall() acts.
 */
#include "phone/agentphoneforms.h"

#include "foundation/text.h"
#include "host/desktopbrowsermodel.h"

namespace {
// Follows the model's phone state and busy flag.
QList<QMetaObject::Connection> followPhone(DesktopBrowserModel *browser, QObject *receiver,
                                           const std::function<void()> &changed)
{
    // Without a model there is nothing to follow; the empty list makes the caller's next
    // disconnect loop a no-op. Otherwise the two handles are kept so a later setBrowser can drop
    // them, and the receiver as context ends them when the form dies.
    if (!browser)
        return {};
    return {QObject::connect(browser, &DesktopBrowserModel::agentPhoneStateChanged, receiver, changed),
            QObject::connect(browser, &DesktopBrowserModel::isAgentPhoneActionInFlightChanged, receiver, changed)};
}
} // namespace

// ---- Agents -----------------------------------------------------------------------------

AgentPhoneAgentListModel::AgentPhoneAgentListModel(QObject *parent)
    : KeyedListModel({"id", "name", "voice"}, parent)
{ }

// Builds one row per agent, with the agent id as row key. The values follow the order of the role
// names passed to the constructor (id, name, voice), so a new column has to be added in both
// places and in the Role enum.
void AgentPhoneAgentListModel::setAgents(const QList<AgentPhoneAgent> &agents)
{
    QList<Row> rows;
    rows.reserve(agents.size());
    for (const AgentPhoneAgent &agent : agents)
        rows.append(Row{agent.id, {agent.id, agent.name, Text::capitalized(agent.voice)}});
    setRows(rows);
}

// ---- Setup ------------------------------------------------------------------------------

AgentPhoneSetupForm::AgentPhoneSetupForm(QObject *parent)
    : QObject(parent)
{
    // The chaining must exist before start() runs below, because start() only emits fieldsChanged
    // and relies on it to reach stateChanged and so fill the agent list.
    connect(this, &AgentPhoneSetupForm::fieldsChanged, this, &AgentPhoneSetupForm::stateChanged);
    // Connected first, so the rows are replaced before later listeners of stateChanged, such as
    // bindings on agentIndex, read an index into them.
    connect(this, &AgentPhoneSetupForm::stateChanged, this, [this] { m_agents.setAgents(phoneAgents()); });
    start();
}

// Swapping the model restarts the form: anything typed so far is dropped and the fields are taken
// from the new model's line. Setting the same model again returns early and keeps the input.
void AgentPhoneSetupForm::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_browser = browser;
    m_connections = followPhone(browser, this, [this] { Q_EMIT stateChanged(); });
    // Runs before browserChanged, so listeners of that signal already see the new model's fields.
    start();
    Q_EMIT browserChanged();
}

// Resets the form from the model's current state. Later phone updates do not come through here;
// they only emit stateChanged, so a background refresh cannot overwrite what is being typed.
void AgentPhoneSetupForm::start()
{
    // The line is fixed when the sheet opens: none links a new number.
    m_line = m_browser ? m_browser->agentPhoneState().line : std::nullopt;
    // Starts from a fresh value, so the account SID and auth token are never carried over from
    // earlier input; neither branch below fills them in.
    PhoneSectionRules::SetupFields fields;
    if (m_line) {
        fields.phoneNumber = m_line->phoneNumber;
        fields.label = m_line->label;
        fields.agentId = m_line->agentId;
        fields.inboundEnabled = m_line->inboundEnabled;
        fields.outboundEnabled = m_line->outboundEnabled;
        // The list is edited as text with one caller per line: callers A and B become "A", a
        // newline, then "B". allowedCallers() turns the text back into a list.
        fields.allowedInboundCallers = m_line->allowedInboundCallers.join(QLatin1Char('\n'));
    } else {
        const QList<AgentPhoneAgent> agents = phoneAgents();
        fields.label = QStringLiteral("Agent line");
        // Preselects the first agent offered. With no agents loaded yet the id is "main", and it
        // is not replaced when agents arrive later; agentIndex() stays -1 unless one of them has
        // that id.
        fields.agentId = agents.isEmpty() ? QStringLiteral("main") : agents.first().id;
    }
    m_fields = fields;
    m_errorMessage.clear();
    // Emitted even when the fields come out equal, since editing, title and lineNumber share this
    // signal but depend on m_line.
    Q_EMIT fieldsChanged();
    Q_EMIT errorMessageChanged();
}

QString AgentPhoneSetupForm::title() const
{
    return editing() ? QStringLiteral("Edit agent phone") : QStringLiteral("Connect agent phone");
}

QString AgentPhoneSetupForm::confirmTitle() const
{
    return editing() ? QStringLiteral("Save") : QStringLiteral("Connect");
}

// Generates the text setters. The equality check keeps a two-way binding from echoing: writing
// back the value just read emits nothing. The macro covers QString fields only, so the two
// switches have handwritten setters.
#define KOV_FORM_SETTER(Setter, member)                                                                                \
    void AgentPhoneSetupForm::Setter(const QString &value)                                                             \
    {                                                                                                                  \
        if (m_fields.member == value)                                                                                  \
            return;                                                                                                    \
        m_fields.member = value;                                                                                       \
        Q_EMIT fieldsChanged();                                                                                        \
    }
KOV_FORM_SETTER(setAccountSid, accountSid)
KOV_FORM_SETTER(setAuthToken, authToken)
KOV_FORM_SETTER(setPhoneNumber, phoneNumber)
KOV_FORM_SETTER(setLabel, label)
KOV_FORM_SETTER(setAgentId, agentId)
KOV_FORM_SETTER(setAllowedInboundCallers, allowedInboundCallers)
#undef KOV_FORM_SETTER

void AgentPhoneSetupForm::setInboundEnabled(bool value)
{
    if (m_fields.inboundEnabled == value)
        return;
    m_fields.inboundEnabled = value;
    Q_EMIT fieldsChanged();
}

void AgentPhoneSetupForm::setOutboundEnabled(bool value)
{
    if (m_fields.outboundEnabled == value)
        return;
    m_fields.outboundEnabled = value;
    Q_EMIT fieldsChanged();
}

// An unchanged message emits nothing, which is why save() clears it first: the same failure twice
// in a row is then announced again.
void AgentPhoneSetupForm::setErrorMessage(const QString &value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    Q_EMIT errorMessageChanged();
}

// Read from the model on each call rather than cached, and empty without a model. The picker rows,
// agentIndex() and selectAgent() share this source, so their indexes agree.
QList<AgentPhoneAgent> AgentPhoneSetupForm::phoneAgents() const
{
    return m_browser ? m_browser->agentPhoneState().agents : QList<AgentPhoneAgent>();
}

// Gives nullopt when the field's id matches no offered agent, for example a line routed to an
// agent that is no longer listed.
std::optional<AgentPhoneAgent> AgentPhoneSetupForm::chosenAgent() const
{
    const QList<AgentPhoneAgent> agents = phoneAgents();
    for (const AgentPhoneAgent &agent : agents) {
        if (agent.id == m_fields.agentId)
            return agent;
    }
    return std::nullopt;
}

int AgentPhoneSetupForm::agentIndex() const
{
    const QList<AgentPhoneAgent> agents = phoneAgents();
    for (qsizetype i = 0; i < agents.size(); ++i) {
        if (agents.at(i).id == m_fields.agentId)
            return int(i);
    }
    return -1;
}

QString AgentPhoneSetupForm::agentNote() const
{
    const std::optional<AgentPhoneAgent> agent = chosenAgent();
    return agent ? PhoneSectionRules::agentNote(*agent) : QString();
}

// The rules get the editing flag as well as the fields, so the outcome may differ between linking
// and editing. Whether an action is running is left to saveEnabled().
bool AgentPhoneSetupForm::canSave() const
{
    return PhoneSectionRules::canSave(m_fields, editing());
}

QStringList AgentPhoneSetupForm::allowedCallers() const
{
    return PhoneSectionRules::allowedCallers(m_fields.allowedInboundCallers);
}

bool AgentPhoneSetupForm::saveEnabled() const
{
    return canSave() && cancelEnabled();
}

// Stays true without a model, so the sheet can still be closed. saveEnabled() builds on this,
// hence the separate model check in save().
bool AgentPhoneSetupForm::cancelEnabled() const
{
    return !m_browser || !m_browser->isAgentPhoneActionInFlight();
}

// An index outside the list, such as -1 for no selection, is ignored and leaves the agent as it
// was.
void AgentPhoneSetupForm::selectAgent(int index)
{
    const QList<AgentPhoneAgent> agents = phoneAgents();
    if (index >= 0 && index < agents.size())
        setAgentId(agents.at(index).id);
}

// Sends one request and returns at once; the completion either shows the failure and leaves the
// input in place for another try, or emits finished().
void AgentPhoneSetupForm::save()
{
    if (!m_browser || !saveEnabled())
        return;
    setErrorMessage(QString());
    // The sheet may be destroyed while the request is running. The guarded pointer becomes null
    // then, and the completion does nothing.
    QPointer<AgentPhoneSetupForm> self(this);
    // The sheet shows the failure as it came; the section behind it shows the mapped text.
    AgentPhoneCompletion done = [self](const std::optional<AgentPhoneFailure> &failure) {
        if (!self)
            return;
        if (failure)
            self->setErrorMessage(failure->description());
        else
            Q_EMIT self->finished();
    };
    // Decided by the snapshot from start(), not by the model's present line, so the request
    // matches the title and button the user saw.
    if (m_line)
        m_browser->updateAgentPhoneRouting(PhoneSectionRules::routingRequest(m_fields), std::move(done));
    else
        m_browser->connectAgentPhone(PhoneSectionRules::linkRequest(m_fields), std::move(done));
}

// ---- Outbound call ----------------------------------------------------------------------

AgentPhoneOutboundForm::AgentPhoneOutboundForm(QObject *parent)
    : QObject(parent)
{
    connect(this, &AgentPhoneOutboundForm::fieldsChanged, this, &AgentPhoneOutboundForm::stateChanged);
}

// Unlike the setup form, a new model keeps the typed destination and purpose.
void AgentPhoneOutboundForm::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_browser = browser;
    m_connections = followPhone(browser, this, [this] { Q_EMIT stateChanged(); });
    Q_EMIT browserChanged();
    // No field changed here, so stateChanged is emitted by hand; the enabled flags and the
    // confirmation text depend on the model too.
    Q_EMIT stateChanged();
}

void AgentPhoneOutboundForm::setDestination(const QString &value)
{
    if (m_destination == value)
        return;
    m_destination = value;
    Q_EMIT fieldsChanged();
}

void AgentPhoneOutboundForm::setPurpose(const QString &value)
{
    if (m_purpose == value)
        return;
    m_purpose = value;
    Q_EMIT fieldsChanged();
}

bool AgentPhoneOutboundForm::canPlaceCall() const
{
    return PhoneSectionRules::canPlaceCall(m_destination, m_purpose);
}

bool AgentPhoneOutboundForm::reviewEnabled() const
{
    return canPlaceCall() && cancelEnabled();
}

bool AgentPhoneOutboundForm::cancelEnabled() const
{
    return !m_browser || !m_browser->isAgentPhoneActionInFlight();
}

void AgentPhoneOutboundForm::setConfirmationPresented(bool value)
{
    if (m_confirmationPresented == value)
        return;
    m_confirmationPresented = value;
    Q_EMIT confirmationPresentedChanged();
}

// Names the line as it is now, not as it was when the sheet opened; the text is refreshed through
// stateChanged while the confirmation is up.
QString AgentPhoneOutboundForm::confirmationText() const
{
    return PhoneSectionRules::confirmationText(m_browser ? m_browser->agentPhoneState().line : std::nullopt,
                                               m_destination);
}

void AgentPhoneOutboundForm::setErrorMessage(const QString &value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    Q_EMIT errorMessageChanged();
}

void AgentPhoneOutboundForm::review()
{
    if (reviewEnabled())
        setConfirmationPresented(true);
}

void AgentPhoneOutboundForm::placeCall()
{
    // Only from the confirmation: no call is requested without the second step.
    if (!m_confirmationPresented)
        return;
    // Lowered before the checks, so each attempt uses up its confirmation: a second trigger stops
    // at the test above, and a retry after a failure needs the confirmation again.
    setConfirmationPresented(false);
    // Checked again because the model may have become busy since review(), and the confirmation
    // flag can also be set from outside without it.
    if (!m_browser || !reviewEnabled())
        return;
    setErrorMessage(QString());
    QPointer<AgentPhoneOutboundForm> self(this);
    m_browser->placeAgentPhoneCall(PhoneSectionRules::outboundRequest(m_destination, m_purpose),
                                   [self](const std::optional<AgentPhoneFailure> &failure) {
                                       if (!self)
                                           return;
                                       if (failure)
                                           self->setErrorMessage(failure->description());
                                       else
                                           Q_EMIT self->finished();
                                   });
}

// Defined here because the header only forward-declares the model, and converting the QPointer
// needs the complete type.
DesktopBrowserModel *AgentPhoneSetupForm::browser() const
{
    return m_browser;
}

DesktopBrowserModel *AgentPhoneOutboundForm::browser() const
{
    return m_browser;
}
