/*
 * Lists the account's channel connections and lets the user text, call or copy the number of each.
 * refresh() fetches the list and tells the browser model how messaging stands: Connecting at
 * first, then the signal drawn from the reply, or Offline on failure. A changed account session
 * empties the list and fetches it again. Row actions look up the same bindings the rows were built
 * from, and a link is opened only when an application is registered for its scheme.
 */
#include "messaging/connectedchannelsblock.h"

#include "platform/applicationlauncher.h"
#include "platform/clipboard.h"
#include "platform/desktoplauncher.h"

using namespace MessagingRules;

namespace {

bool isSms(const ChannelBinding &binding)
{
    return binding.channel == QLatin1String("sms");
}

bool isIMessage(const ChannelBinding &binding)
{
    return binding.channel == QLatin1String("imessage");
}

} // namespace

// The role names pair by position with the values setBindings() puts in each row, so a role added
// or moved here needs the same change there.
ChannelBindingsModel::ChannelBindingsModel(QObject *parent)
    : KeyedListModel({"channel", "sender", "recipient", "pinConfigured", "label", "symbol", "isSms", "qrPayload",
                      "senderLine", "stateLine", "canOpen", "canCall", "caption"},
                     parent)
{ }

void ChannelBindingsModel::setBindings(std::vector<ChannelBinding> bindings, bool enabled)
{
    m_bindings = std::move(bindings);
    m_enabled = enabled;
    QStringList identities;
    identities.reserve(qsizetype(m_bindings.size()));
    // A connection is identified by channel and sender, with a newline to keep the two parts
    // apart. The recipient is left out, so a connection whose recipient changes keeps its
    // identity.
    for (const ChannelBinding &binding : m_bindings)
        identities.append(binding.channel + u'\n' + binding.sender);
    const QStringList keys = distinctKeys(identities);
    const QString stateLine = enabled ? QStringLiteral("Scan to open Messages, then send your command.")
                                      : QStringLiteral("This connection is being set up. Sending is not enabled yet.");
    QList<Row> rows;
    rows.reserve(keys.size());
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const ChannelBinding &binding = m_bindings.at(i);
        const bool sms = isSms(binding);
        const bool iMessage = isIMessage(binding);
        QString caption;
        // A channel that is neither SMS nor iMessage gets no caption, though it shares the label
        // and phone symbol of text messages below.
        if (sms)
            caption = binding.pinConfigured
                ? QStringLiteral("Calls ask for your account PIN. Preview calls last up to two minutes.")
                : QStringLiteral("Create your call PIN in Settings \u2192 Calls & messages before calling.");
        else if (iMessage)
            caption = QStringLiteral(
                "Use the enrolled Apple phone number. iMessage availability depends on Photon and Apple Messages.");
        // Opening needs only an enabled connection, while calling also needs the SMS channel and a
        // PIN. An enabled SMS binding without a PIN thus has canOpen true, canCall false and the
        // caption about creating one.
        rows.append(Row{keys.at(qsizetype(i)),
                        {binding.channel, binding.sender, binding.recipient, binding.pinConfigured,
                         iMessage ? QStringLiteral("iMessage") : QStringLiteral("Text messages & calls"),
                         iMessage ? QStringLiteral("message") : QStringLiteral("phone"), sms,
                         QStringLiteral("sms:") + binding.recipient,
                         QStringLiteral("Send from your linked number: ") + binding.sender, stateLine, enabled,
                         sms && enabled && binding.pinConfigured, caption}});
    }
    setRows(rows);
}

ConnectedChannelsBlock::ConnectedChannelsBlock(QObject *parent)
    : QObject(parent)
{ }

void ConnectedChannelsBlock::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser)
        connect(m_browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &ConnectedChannelsBlock::sessionChanged);
    Q_EMIT browserChanged();
}

void ConnectedChannelsBlock::start()
{
    if (m_started || !m_browser)
        return;
    m_started = true;
    m_shownState = m_browser->workspaceSessionState();
    refresh();
}

void ConnectedChannelsBlock::sessionChanged()
{
    if (!m_started || !m_browser)
        return;
    // Only a change of value counts: the model also announces a re-check that found the same.
    const WorkspaceSessionState current = m_browser->workspaceSessionState();
    if (m_shownState && *m_shownState == current)
        return;
    m_shownState = current;
    // The former session's rows go at once rather than when the reply arrives; the enabled flag is
    // carried over until then.
    m_bindings.setBindings({}, m_bindings.enabled());
    Q_EMIT changed();
    refresh();
}

void ConnectedChannelsBlock::refresh()
{
    if (!m_browser)
        return;
    m_loading = true;
    m_error.clear();
    checkHandlers();
    Q_EMIT changed();
    m_browser->setMessagingSignal(DesktopSurfaceSignal::Connecting);
    const WorkspaceSessionState captured = m_browser->workspaceSessionState();
    QPointer<ConnectedChannelsBlock> self(this);
    QPointer<DesktopBrowserModel> browser(m_browser);
    m_browser->performAuthenticatedAPIRequest(channelsPath(), QStringLiteral("GET"), std::nullopt, {},
                                              [self, browser, captured](const DesktopAPIResult &result) {
                                                  // Both objects may be gone by now, and a reply to
                                                  // the former session must not fill the new session's
                                                  // list.
                                                  if (!self || !browser || browser->workspaceSessionState() != captured)
                                                      return;
                                                  self->applyReply(result);
                                              });
}

void ConnectedChannelsBlock::applyReply(const DesktopAPIResult &result)
{
    m_loading = false;
    auto envelope = evaluateChannelsReply(result);
    if (envelope) {
        // The signal has to be worked out first, because the next line moves the bindings out of
        // the envelope.
        const DesktopSurfaceSignal::Value signal = channelsSignal(*envelope);
        m_bindings.setBindings(std::move(envelope->bindings), envelope->enabled);
        m_browser->setMessagingSignal(signal);
    } else {
        // A failed refresh keeps the rows already listed and sets the error beside them.
        m_error = channelsFailure();
        m_browser->setMessagingSignal(DesktopSurfaceSignal::Offline);
    }
    Q_EMIT changed();
}

void ConnectedChannelsBlock::open(const QString &prefix, int row)
{
    // The range is checked before the cast below, where a row of -1 would turn into a huge index.
    if (!m_browser || row < 0 || row >= m_bindings.rowCount())
        return;
    const auto link = rawLink(prefix, m_bindings.bindings().at(size_t(row)).recipient);
    // Only a registered application can take the link: the desktop's opener would report
    // success and then do nothing.
    checkHandlers();
    // Announced even when nothing is opened, so that the handler notes follow what was just found.
    Q_EMIT changed();
    // Every prefix other than "tel:" is judged by the handler for text messages.
    const bool handled = prefix == QLatin1String("tel:") ? m_hasCallHandler : m_hasMessagesHandler;
    if (link && handled)
        m_browser->launcher()->openUrl(*link);
}

void ConnectedChannelsBlock::openMessages(int row)
{
    if (m_bindings.enabled())
        open(QStringLiteral("sms:"), row);
}

void ConnectedChannelsBlock::copyNumber(int row)
{
    // Unlike openMessages(), this does not ask whether sending is enabled, so the number can be
    // copied while the connection is still being set up.
    if (!m_browser || row < 0 || row >= m_bindings.rowCount())
        return;
    Clipboard *board = m_browser->clipboard();
    board->clear();
    board->setText(m_bindings.bindings().at(size_t(row)).recipient);
}

void ConnectedChannelsBlock::callAgent(int row)
{
    if (row < 0 || row >= m_bindings.rowCount())
        return;
    const ChannelBinding &binding = m_bindings.bindings().at(size_t(row));
    // These are the conditions behind the row's canCall value; the two must stay in step, or a
    // call would be offered and then do nothing.
    if (binding.channel == QLatin1String("sms") && m_bindings.enabled() && binding.pinConfigured)
        open(QStringLiteral("tel:"), row);
}

void ConnectedChannelsBlock::showConversationSettings()
{
    if (m_browser)
        m_browser->requestSettings();
}

QString ConnectedChannelsBlock::messagesHandlerNote() const
{
    // The note reflects the last checkHandlers() run, made at each refresh and each attempt to
    // open a link.
    return m_hasMessagesHandler ? QString() : noTextMessageHandler();
}

QString ConnectedChannelsBlock::callHandlerNote() const
{
    return m_hasCallHandler ? QString() : noPhoneCallHandler();
}

// Asks anew each time, so an application registered while the list is on show is noticed at the
// next refresh or click. It uses m_browser without a test, so callers must have checked it, as
// refresh() and open() do.
void ConnectedChannelsBlock::checkHandlers()
{
    ApplicationLauncher *applications = m_browser->applicationLauncher();
    m_hasMessagesHandler = applications->defaultHandler(QStringLiteral("sms")).has_value();
    m_hasCallHandler = applications->defaultHandler(QStringLiteral("tel")).has_value();
}
