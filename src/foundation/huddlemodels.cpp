/*
 * Carries huddle data between C++ values and JSON. On the way out, a configuration drops the
 * participants not included and writes the rest, with the mode, as key-ordered JSON. On the way
 * in, a snapshot's bytes become one JSON value, and the snapshot and its turns are read key by key
 * through a Json::Reader that gathers the error while the fields fill up. Each read therefore ends
 * with finish(), which takes the filled record.
 */
#include "huddlemodels.h"

#include "foundation/rawenum.h"

namespace {
// The conversions to text, from text and the list of cases below all read this table, so a mode
// added to the enum needs a row here too.
constexpr RawEnum::Row<HuddleSelectionMode::Value> kSelectionModes[] = {
    {HuddleSelectionMode::Relevant, "relevant"},
    {HuddleSelectionMode::All, "all"},
};
} // namespace

QString HuddleSelectionMode::raw(Value mode)
{
    return RawEnum::raw(kSelectionModes, mode);
}
std::optional<HuddleSelectionMode::Value> HuddleSelectionMode::fromRaw(const QString &raw)
{
    return RawEnum::fromRaw(kSelectionModes, raw);
}
QList<HuddleSelectionMode::Value> HuddleSelectionMode::allCases()
{
    return RawEnum::values(kSelectionModes);
}

TorvaneModelProvider HuddleParticipant::provider() const
{
    // The comparison is case-sensitive: "Anthropic" with a capital reads as OpenAI.
    return modelMode == QLatin1String("anthropic") ? TorvaneModelProvider::Anthropic : TorvaneModelProvider::OpenAI;
}

void HuddleParticipant::setProvider(TorvaneModelProvider provider)
{
    modelMode = provider == TorvaneModelProvider::Anthropic ? QStringLiteral("anthropic") : QStringLiteral("openai");
}

Json::OrderedObject HuddleParticipant::toJson() const
{
    // The ordered object keeps the order of these calls, so the keys come out as id, name, role,
    // voice, modelMode.
    Json::OrderedObject object;
    object.insert(QStringLiteral("id"), id)
        .insert(QStringLiteral("name"), name)
        .insert(QStringLiteral("role"), role)
        .insert(QStringLiteral("voice"), voice)
        .insert(QStringLiteral("modelMode"), modelMode);
    return object;
}

const QList<HuddleParticipant> &HuddleParticipant::defaultRoster()
{
    // Built on the first call and shared by reference afterwards; a caller that wants to change an
    // entry works on a copy. The values fill the members by position (id, name, role, symbol,
    // voice, modelMode, isIncluded), so swapping two QString members in the class would still
    // compile and mix up the texts. Each symbol here has a row in the icon table.
    static const QList<HuddleParticipant> roster{
        {QStringLiteral("main"), QStringLiteral("Main Agent"),
         QStringLiteral("Facilitates, resolves conflicts, and names the next step."), QStringLiteral("sparkles"),
         QStringLiteral("Marin"), QStringLiteral("openai"), true},
        {QStringLiteral("architect"), QStringLiteral("Architect Agent"),
         QStringLiteral("Systems, product structure, tradeoffs, and sequencing."),
         QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("Cedar"), QStringLiteral("openai"),
         true},
        {QStringLiteral("ads"), QStringLiteral("Ads Agent"),
         QStringLiteral("Paid acquisition, audiences, creative testing, and spend."), QStringLiteral("megaphone"),
         QStringLiteral("Coral"), QStringLiteral("anthropic"), true},
        {QStringLiteral("developer"), QStringLiteral("Developer Agent"),
         QStringLiteral("Implementation, code, debugging, and technical changes."),
         QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Echo"), QStringLiteral("openai"),
         true},
        {QStringLiteral("integration"), QStringLiteral("Integration Agent"),
         QStringLiteral("Connectors, APIs, authentication, webhooks, and data flow."), QStringLiteral("link"),
         QStringLiteral("Ash"), QStringLiteral("openai"), true},
        {QStringLiteral("seo"), QStringLiteral("SEO Agent"),
         QStringLiteral("Organic search, content intent, page language, and demand."),
         QStringLiteral("magnifyingglass"), QStringLiteral("Shimmer"), QStringLiteral("anthropic"), true},
        {QStringLiteral("testing"), QStringLiteral("Testing Agent"),
         QStringLiteral("Regressions, acceptance criteria, and verification."), QStringLiteral("checkmark.seal"),
         QStringLiteral("Sage"), QStringLiteral("openai"), true},
    };
    return roster;
}

QList<HuddleParticipant> HuddleConfiguration::activeParticipants() const
{
    // The roster order is kept. The list is empty when nobody is included, and toJson() then
    // writes "participants":[].
    QList<HuddleParticipant> active;
    for (const HuddleParticipant &participant : participants) {
        if (participant.isIncluded)
            active.append(participant);
    }
    return active;
}

QByteArray HuddleConfiguration::toJson() const
{
    Json::OrderedArray list;
    for (const HuddleParticipant &participant : activeParticipants())
        list.append(participant.toJson());
    // Inserting the list copies it, so it has to be complete before this point.
    Json::OrderedObject object;
    object.insert(QStringLiteral("mode"), HuddleSelectionMode::raw(mode)).insert(QStringLiteral("participants"), list);
    // Slashes escaped as the platform encoders write them; the text goes into a script.
    return object.toJson(Json::WriteOptions{true});
}

Json::Decoded<HuddleTurn> HuddleTurn::fromJson(const QJsonValue &value)
{
    // A failed read does not stop the ones after it. The reader keeps its first message, so a turn
    // without id and kind reports id.
    Json::Reader r(value, QStringLiteral("huddle turn"));
    HuddleTurn turn;
    turn.id = r.string(QStringLiteral("id"));
    turn.kind = r.string(QStringLiteral("kind"));
    turn.agentId = r.string(QStringLiteral("agentId"));
    turn.speaker = r.string(QStringLiteral("speaker"));
    turn.provider = r.string(QStringLiteral("provider"));
    turn.model = r.string(QStringLiteral("model"));
    // Null counts as absent, so both leave the voice unset; hasVoice() tells that apart from an
    // empty text.
    turn.voice = r.optionalString(QStringLiteral("voice"));
    turn.text = r.string(QStringLiteral("text"));
    turn.available = r.boolean(QStringLiteral("available"));
    turn.createdAt = r.string(QStringLiteral("createdAt"));
    return r.finish(std::move(turn));
}

Json::Decoded<HuddleSnapshot> HuddleSnapshot::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("huddle snapshot"));
    HuddleSnapshot snapshot;
    snapshot.enabled = r.boolean(QStringLiteral("enabled"));
    snapshot.mode = r.string(QStringLiteral("mode"));
    snapshot.status = r.string(QStringLiteral("status"));
    snapshot.activeAgentId = r.string(QStringLiteral("activeAgentId"));
    snapshot.microphoneMuted = r.boolean(QStringLiteral("microphoneMuted"));
    const std::vector<HuddleTurn> turns = r.records<HuddleTurn>(QStringLiteral("turns"), &HuddleTurn::fromJson, true);
    // The reader hands back a std::vector while the QML property is a QList; the copy keeps the
    // order of the turns.
    snapshot.turns = QList<HuddleTurn>(turns.begin(), turns.end());
    return r.finish(std::move(snapshot));
}

Json::Decoded<HuddleSnapshot> HuddleSnapshot::fromJson(const QByteArray &utf8)
{
    // The bare name fromJson stands for two overloads; calling it on a QJsonValue inside the
    // lambda picks the one that reads a parsed value.
    return Json::decodeValue<HuddleSnapshot>(utf8, [](const QJsonValue &value) { return fromJson(value); });
}

#include "moc_huddlemodels.cpp"
