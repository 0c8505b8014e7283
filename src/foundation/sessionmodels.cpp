/*
 * Models the signed-in user, the session, the synced preferences and the status replies, and words
 * them for display. Replies are read field by field through a Json::Reader, whose finish() yields
 * the decoded value or the failure. Labels are worked out from the stored fields on each call, so
 * they cannot go stale, and blank or unknown input ends in a fixed text. Preferences also travel
 * outwards: toJson() encodes them, and write() puts them into the local settings.
 */
#include "foundation/sessionmodels.h"

#include "foundation/text.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"

#include <cmath>

// ---- WorkspaceIdentity

QString WorkspaceIdentity::displayName() const
{
    // The name wins, then the part of the email before "@", then a fixed text. A name of spaces
    // counts as none, so with the email "sam@host" the result is "sam".
    const QString trimmedName = Text::trimmed(name);
    if (!trimmedName.isEmpty())
        return trimmedName;
    // Empty parts are skipped, so "@host" gives "host" and not an empty name. A blank email has no
    // parts at all and falls through to the fixed text.
    const QStringList pieces = Text::trimmed(email).split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        return pieces.first();
    return QStringLiteral("Kov AI user");
}

QString WorkspaceIdentity::detail() const
{
    const QString trimmedEmail = Text::trimmed(email);
    return trimmedEmail.isEmpty() ? QStringLiteral("Signed in") : trimmedEmail;
}

QString WorkspaceIdentity::initials() const
{
    const QString shown = displayName();
    // Working from displayName() means a user without a name still gets initials, taken from the
    // email or the fixed text. "Mary Ann Smith" gives "MA": only the first two words count.
    const QStringList words = Text::words(shown);
    QString out;
    if (words.isEmpty()) {
        // Without any word to draw on, the first two characters of the name stand in. Counting
        // graphemes keeps an accented letter or an emoji whole.
        out = Text::leftGraphemes(shown, 2);
    } else {
        for (qsizetype i = 0; i < words.size() && i < 2; ++i)
            out += Text::leftGraphemes(words.at(i), 1);
    }
    // Upper-casing can lengthen the text, as "ß" becomes "SS", so the result is not bound to two
    // characters.
    return out.toUpper();
}

QString WorkspaceIdentity::signInMethod() const
{
    // Case is ignored, and any provider not named below, an empty one included, reads as "Email".
    const QString provider = authProvider.toLower();
    if (provider == QLatin1String("google"))
        return QStringLiteral("Google");
    if (provider == QLatin1String("apple"))
        return QStringLiteral("Apple");
    if (provider == QLatin1String("password"))
        return QStringLiteral("Email and password");
    return QStringLiteral("Email");
}

// ---- WorkspaceSessionState

WorkspaceSessionState WorkspaceSessionState::authenticated(const WorkspaceIdentity &identity)
{
    // Each factory sets the kind and only the payload that belongs to it; the other payload keeps
    // its default.
    WorkspaceSessionState state;
    state.m_kind = Authenticated;
    state.m_identity = identity;
    return state;
}

WorkspaceSessionState WorkspaceSessionState::unavailable(const QString &message)
{
    WorkspaceSessionState state;
    state.m_kind = Unavailable;
    state.m_message = message;
    return state;
}

WorkspaceSessionState WorkspaceSessionState::checking()
{
    // A default-made state is the checking state, so the class's default kind must stay Checking
    // for this to hold.
    return WorkspaceSessionState();
}

WorkspaceSessionState WorkspaceSessionState::signedOut()
{
    WorkspaceSessionState state;
    state.m_kind = SignedOut;
    return state;
}

bool operator==(const WorkspaceSessionState &a, const WorkspaceSessionState &b)
{
    // Kinds are compared first, then only the payload that the shared kind uses: two signed-out
    // states are equal whatever else they hold.
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case WorkspaceSessionState::Authenticated:
        return a.m_identity == b.m_identity;
    case WorkspaceSessionState::Unavailable:
        return a.m_message == b.m_message;
    case WorkspaceSessionState::Checking:
    case WorkspaceSessionState::SignedOut:
        return true;
    }
    // Reached only by a kind outside the enumeration. The switch has no default label, which lets
    // a compiler warn when a new kind is not handled.
    return true;
}

// ---- Themes

bool isKnownThemeId(const QString &id)
{
    return TorvaneTheme::fromId(id).has_value();
}

QString currentStoredThemeId()
{
    return TorvaneTheme::current().id();
}

// ---- DesktopAccountPreferences

Json::Decoded<DesktopAccountPreferences> DesktopAccountPreferences::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("preferences"));
    DesktopAccountPreferences p;
    // Each read passes the field's own default as the fallback. These are the struct's defaults,
    // not the user's current settings, so a key left out of the reply does not keep what is stored
    // locally.
    p.interfaceStyle = r.string(QStringLiteral("interfaceStyle"), p.interfaceStyle);
    p.showInspector = r.boolean(QStringLiteral("showInspector"), p.showInspector);
    p.dailyBriefEnabled = r.boolean(QStringLiteral("dailyBriefEnabled"), p.dailyBriefEnabled);
    p.useOpenAIFallback = r.boolean(QStringLiteral("useOpenAIFallback"), p.useOpenAIFallback);
    p.autoModelHandoffEnabled = r.boolean(QStringLiteral("autoModelHandoffEnabled"), p.autoModelHandoffEnabled);
    p.requireApprovalForSpend = r.boolean(QStringLiteral("requireApprovalForSpend"), p.requireApprovalForSpend);
    p.requireApprovalForCustomerMessages
        = r.boolean(QStringLiteral("requireApprovalForCustomerMessages"), p.requireApprovalForCustomerMessages);
    // Kept as plain text and not matched against the known providers, here or in write().
    p.modelProvider = r.string(QStringLiteral("modelProvider"), p.modelProvider);
    return r.finish(std::move(p));
}

Json::OrderedObject DesktopAccountPreferences::toJson() const
{
    Json::OrderedObject o;
    // The keys match those read in fromJson(). A new preference has to be added there, here and in
    // write(), or it is lost on one of the ways.
    o.insert(QStringLiteral("interfaceStyle"), interfaceStyle)
        .insert(QStringLiteral("showInspector"), showInspector)
        .insert(QStringLiteral("dailyBriefEnabled"), dailyBriefEnabled)
        .insert(QStringLiteral("useOpenAIFallback"), useOpenAIFallback)
        .insert(QStringLiteral("autoModelHandoffEnabled"), autoModelHandoffEnabled)
        .insert(QStringLiteral("requireApprovalForSpend"), requireApprovalForSpend)
        .insert(QStringLiteral("requireApprovalForCustomerMessages"), requireApprovalForCustomerMessages)
        .insert(QStringLiteral("modelProvider"), modelProvider);
    return o;
}

DesktopAccountPreferences DesktopAccountPreferences::localDefaults()
{
    DesktopAccountPreferences p;
    // Only the theme comes from this computer; the remaining fields keep the struct's defaults
    // even where the local settings differ.
    p.interfaceStyle = currentStoredThemeId();
    return p;
}

void DesktopAccountPreferences::write(TorvaneSettings &settings) const
{
    // A theme this client does not know is stored as "studio". The object itself is unchanged, so
    // its interfaceStyle can differ from the stored one afterwards.
    settings.setInterfaceStyle(isKnownThemeId(interfaceStyle) ? interfaceStyle : QStringLiteral("studio"));
    settings.setShowInspector(showInspector);
    settings.setDailyBriefEnabled(dailyBriefEnabled);
    settings.setUseOpenAIFallback(useOpenAIFallback);
    settings.setAutoModelHandoffEnabled(autoModelHandoffEnabled);
    settings.setRequireApprovalForSpend(requireApprovalForSpend);
    settings.setRequireApprovalForCustomerMessages(requireApprovalForCustomerMessages);
    settings.setModelProvider(modelProvider);
}

// ---- AgentInstructionProfile

Json::Decoded<AgentInstructionProfile> AgentInstructionProfile::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("agent instruction profile"));
    AgentInstructionProfile p;
    p.id = r.string(QStringLiteral("id"));
    p.name = r.string(QStringLiteral("name"));
    p.voice = r.string(QStringLiteral("voice"));
    p.role = r.string(QStringLiteral("role"));
    p.instructions = r.stringList(QStringLiteral("instructions"));
    // These two stay optional so that a key that was not sent differs from an empty list or false.
    p.defaultInstructions = r.optionalStringList(QStringLiteral("defaultInstructions"));
    p.customized = r.optionalBool(QStringLiteral("customized"));
    return r.finish(std::move(p));
}

QString AgentInstructionProfile::symbolName() const
{
    // Built on the first call and shared afterwards. IDs match exactly, so "seo" finds its symbol
    // while "SEO" gets the general person symbol.
    static const QHash<QString, QString> symbols{
        {QStringLiteral("main"), QStringLiteral("sparkles")},
        {QStringLiteral("architect"), QStringLiteral("point.3.connected.trianglepath.dotted")},
        {QStringLiteral("ads"), QStringLiteral("megaphone")},
        {QStringLiteral("developer"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("integration"), QStringLiteral("link")},
        {QStringLiteral("seo"), QStringLiteral("magnifyingglass")},
        {QStringLiteral("testing"), QStringLiteral("checkmark.seal")},
    };
    return symbols.value(id, QStringLiteral("person.crop.circle"));
}

// ---- PendingAgentPrompt

std::optional<PendingAgentPrompt> PendingAgentPrompt::make(const QString &prompt,
                                                           const std::optional<QString> &subagent)
{
    // A prompt of nothing but white space yields no value, so a prompt made here always has text.
    // Callers must test the result before using it.
    const QString trimmedPrompt = Text::trimmed(prompt);
    if (trimmedPrompt.isEmpty())
        return std::nullopt;
    PendingAgentPrompt out;
    out.m_prompt = trimmedPrompt;
    if (subagent) {
        const QString trimmedSubagent = Text::trimmed(*subagent);
        // A blank subagent counts as none given and does not reject the prompt.
        if (!trimmedSubagent.isEmpty())
            out.m_subagent = trimmedSubagent;
    }
    return out;
}

// ---- ConversationHistoryStatus

Json::Decoded<ConversationHistoryStatus> ConversationHistoryStatus::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("conversation history status"));
    ConversationHistoryStatus s;
    s.enabled = r.boolean(QStringLiteral("enabled"));
    s.accountScoped = r.boolean(QStringLiteral("accountScoped"));
    s.resumable = r.boolean(QStringLiteral("resumable"));
    s.provider = r.string(QStringLiteral("provider"));
    return r.finish(std::move(s));
}

QString ConversationHistoryStatus::providerLabel() const
{
    // The label depends on the provider's name alone, not on `enabled`. An empty name counts as
    // disabled, and any name not listed is taken for the cloud.
    const QString key = provider.toLower();
    if (key == QLatin1String("local") || key == QLatin1String("local-jsonl"))
        return QStringLiteral("This computer");
    if (key == QLatin1String("disabled") || key.isEmpty())
        return QStringLiteral("Unavailable");
    return QStringLiteral("Kov AI Cloud");
}

// ---- RealtimeVoiceAccessStatus

Json::Decoded<RealtimeVoiceAccessStatus> RealtimeVoiceAccessStatus::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("voice status"));
    RealtimeVoiceAccessStatus s;
    // Two reply shapes are accepted, and the presence of `realtimeReady` selects the first. The
    // test is on the optional, not on its value, so `false` also takes this branch; the call count
    // and reset time are then not read and stay unset.
    if (const auto ready = r.optionalBool(QStringLiteral("realtimeReady"))) {
        s.realtimeReady = *ready;
        s.realtimeAuthRequired = r.boolean(QStringLiteral("realtimeAuthRequired"), false);
        s.realtimeUpgradeRequired = r.boolean(QStringLiteral("realtimeUpgradeRequired"), false);
        s.realtimeReason = r.optionalString(QStringLiteral("realtimeReason"));
        return r.finish(std::move(s));
    }
    // An empty result can also come from a failed read, so the second shape is tried only while
    // the reader is still in order.
    if (!r.ok())
        return r.finish(std::move(s));

    const auto available = r.optionalBool(QStringLiteral("available"));
    if (!available) {
        // Raised only when nothing has failed yet, so an earlier error about `available` itself is
        // the one kept.
        if (r.ok())
            r.fail(QStringLiteral("Voice status needs either `available` or `realtimeReady`."));
        return r.finish(std::move(s));
    }
    s.realtimeReady = *available;
    // No sign-in key is read from this shape, so the flag is fixed at false.
    s.realtimeAuthRequired = false;
    s.remainingCalls = r.optionalInteger(QStringLiteral("remainingCalls"));
    if (const auto millis = r.optionalNumber(QStringLiteral("resetsAt"))) {
        // Milliseconds since the epoch. Sub-millisecond fractions do not matter to a date
        // shown to the minute; a value no date can hold is refused rather than wrapped.
        constexpr double limit = 8.64e15; // 100 million days either side of 1970
        // The finite test is needed because NaN is not greater than any limit and would pass the
        // second one. Converting a double beyond the range of qint64 is undefined, so the range is
        // settled before the cast. floor() rounds towards the past on both sides of 1970: -0.5
        // becomes -1, where a bare cast would give 0.
        if (!std::isfinite(*millis) || std::abs(*millis) > limit)
            r.fail(QStringLiteral("key \"resetsAt\" is out of range"));
        else
            s.resetsAt = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(*millis)), Qt::UTC);
    }
    s.realtimeReason = r.optionalString(QStringLiteral("reason"));
    // This shape has no upgrade key, so the flag is derived: the reason "allowance" sets it, while
    // "busy" or no reason leaves it false.
    s.realtimeUpgradeRequired = s.realtimeReason && *s.realtimeReason == QLatin1String("allowance");
    return r.finish(std::move(s));
}

QString RealtimeVoiceAccessStatus::detail(const QLocale &locale) const
{
    // The first match wins, and a reason outranks every flag: even a ready status shows its reason
    // when it has one. Two reasons are codes with their own sentences; any other text is shown as
    // it came, only trimmed.
    const QString reason = Text::trimmed(realtimeReason.value_or(QString()));
    if (reason == QLatin1String("allowance")) {
        // Only the second reply shape fills in the reset time, so "allowance" from the first shape
        // gets the sentence without a date.
        if (resetsAt) {
            // The time is held in UTC and turned into local time for the reader.
            return QStringLiteral("Your realtime call allowance is used up until ")
                + Text::abbreviatedDateTime(resetsAt->toLocalTime(), locale) + QLatin1Char('.');
        }
        return QStringLiteral("Your realtime call allowance is used up for now.");
    }
    if (reason == QLatin1String("busy"))
        return QStringLiteral("Realtime voice is busy with another call. Please try again.");
    if (!reason.isEmpty())
        return reason;
    // Signing in comes before upgrading, so a status with both flags asks for the sign-in.
    if (realtimeAuthRequired)
        return QStringLiteral("Sign in to start a realtime call.");
    // For a decoded status this is reached only from the first shape; in the second, the flag
    // comes with the reason "allowance", which was answered above.
    if (realtimeUpgradeRequired)
        return QStringLiteral("Review your plan before starting a realtime call.");
    if (!realtimeReady)
        return QStringLiteral("Realtime voice is unavailable. Please try again.");
    // No count means the number is unknown, not zero, so none is mentioned.
    if (!remainingCalls)
        return QStringLiteral("Ready to start");
    if (*remainingCalls == 1)
        return QStringLiteral("Ready to start · 1 call available");
    // Covers every count but 1: 3 gives "3 calls available", and 0 also takes the plural.
    return QStringLiteral("Ready to start · %1 calls available").arg(*remainingCalls);
}

#include "moc_sessionmodels.cpp"
