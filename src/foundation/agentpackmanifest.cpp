/*
 * Turns agent pack JSON into typed records and then into the pack shape used for display. Decoding
 * runs top down: decode parses the bytes, the envelope reads its list of packs, and each pack
 * hands its nested objects to the small decoders in the anonymous namespace. Each level has its
 * own Json::Reader with a context name, and ends in finish, which gives either the record or the
 * error. The AgentPackSource is passed down as far as the connectors, because built-in packs carry
 * display keys that are not read from others. makeDisplayPack later fills those gaps from the
 * lookup tables and from default texts.
 */
#include "foundation/agentpackmanifest.h"

#include <initializer_list>
#include <variant>

namespace {

// The reader hands back std::vector while the records store QList. Taking the vector by value lets
// the items be moved out one by one, and reserving first avoids regrowth. An empty vector gives an
// empty list.
template<typename T> QList<T> toList(std::vector<T> items)
{
    QList<T> out;
    out.reserve(qsizetype(items.size()));
    for (T &item : items)
        out.append(std::move(item));
    return out;
}

// One table per record keeps each key beside its member and in reading order, so that the
// first bad key still names the error; the member's type picks the strict reading.
template<typename T> struct Field
{
    // Read through fromLatin1, so keep keys to plain Latin-1 text.
    const char *key;
    std::variant<QString T::*, QStringList T::*> member;
};

// Walks the table in order and lets the type of the member pointer choose the read: {"status",
// &P::status} is a text member and goes to r.string, while {"connectedApps", &P::connectedApps} is
// a list and goes to r.stringList. The loop does not stop at a bad key; the outcome is settled
// once, in finish.
template<typename T>
Json::Decoded<T> decodeFields(const QJsonValue &value, const QString &context, std::initializer_list<Field<T>> fields)
{
    Json::Reader r(value, context);
    T out;
    for (const Field<T> &field : fields) {
        // The key is built once, for whichever of the two reads follows.
        const QString key = QString::fromLatin1(field.key);
        // get_if gives null when the variant holds the other type. With just two alternatives, the
        // else branch can then call std::get without it throwing. A third member type would need a
        // branch of its own here.
        if (const auto *text = std::get_if<QString T::*>(&field.member))
            out.*(*text) = r.string(key);
        else
            out.*std::get<QStringList T::*>(field.member) = r.stringList(key);
    }
    return r.finish(out);
}

// Written out by hand because Field covers text and text lists only, and these three members are
// booleans.
Json::Decoded<RemoteAgentPack::Execution> decodeExecution(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("execution"));
    RemoteAgentPack::Execution e;
    e.durableRuns = r.boolean(QStringLiteral("durableRuns"));
    e.scheduling = r.boolean(QStringLiteral("scheduling"));
    e.receipts = r.boolean(QStringLiteral("receipts"));
    return r.finish(e);
}

Json::Decoded<RemoteAgentPack::AccessPolicy> decodeAccessPolicy(const QJsonValue &value)
{
    using P = RemoteAgentPack::AccessPolicy;
    // The type has to be named, as T cannot be deduced from nested braces. A new key needs one row
    // here, placed where its error should rank among the others.
    return decodeFields<P>(value, QStringLiteral("accessPolicy"),
                           {{"id", &P::id},
                            {"status", &P::status},
                            {"requiredDataMode", &P::requiredDataMode},
                            {"requiredAttestationId", &P::requiredAttestationId},
                            {"connectedApps", &P::connectedApps},
                            {"prohibitedData", &P::prohibitedData},
                            {"unlockRequirements", &P::unlockRequirements}});
}

Json::Decoded<RemoteAgentPack::DomainContext> decodeDomainContext(const QJsonValue &value)
{
    using D = RemoteAgentPack::DomainContext;
    return decodeFields<D>(value, QStringLiteral("domainContext"),
                           {{"terminology", &D::terminology},
                            {"sourcePriority", &D::sourcePriority},
                            {"factsNeverToInfer", &D::factsNeverToInfer}});
}

// Built-in packs must bring their own symbol and tone. For any other source both stay unset, even
// if the JSON has them, and makeDisplayPack picks them by connector id.
Json::Decoded<RemoteAgentPack::Connector> decodeConnector(const QJsonValue &value, AgentPackSource source)
{
    Json::Reader r(value, QStringLiteral("connector"));
    RemoteAgentPack::Connector c;
    c.id = r.string(QStringLiteral("id"));
    c.name = r.string(QStringLiteral("name"));
    if (source == AgentPackSource::BuiltIn) {
        c.symbol = r.string(QStringLiteral("symbol"));
        const QString tone = r.string(QStringLiteral("tone"));
        // The tone is looked up only while all reads so far have succeeded. Otherwise a missing
        // key would also be looked up as if its placeholder text were a real tone.
        if (r.ok()) {
            // fromRaw gives an empty result for a text it does not know. A tone "abc" it cannot
            // match fails the record with: unknown value "abc" for key "tone".
            c.tone = AccentTone::fromRaw(tone);
            if (!c.tone)
                r.fail(QStringLiteral("unknown value \"%1\" for key \"tone\"").arg(tone));
        }
    }
    return r.finish(c);
}

Json::Decoded<RemoteAgentPack::Boundaries> decodeBoundaries(const QJsonValue &value)
{
    using B = RemoteAgentPack::Boundaries;
    return decodeFields<B>(value, QStringLiteral("boundaries"),
                           {{"automatic", &B::automatic},
                            {"approvalRequired", &B::approvalRequired},
                            {"forbidden", &B::forbidden},
                            {"escalation", &B::escalation}});
}

Json::Decoded<RemoteAgentPack::Helper> decodeHelper(const QJsonValue &value)
{
    using H = RemoteAgentPack::Helper;
    return decodeFields<H>(value, QStringLiteral("helper"),
                           {{"id", &H::id},
                            {"name", &H::name},
                            {"symbol", &H::symbol},
                            {"role", &H::role},
                            {"useWhen", &H::useWhen},
                            {"doNotUseWhen", &H::doNotUseWhen},
                            {"requiredInputs", &H::requiredInputs},
                            {"procedure", &H::procedure},
                            {"outputContract", &H::outputContract},
                            {"qualityChecks", &H::qualityChecks},
                            {"successCriteria", &H::successCriteria},
                            {"connectorIds", &H::connectorIds},
                            {"approvalRequired", &H::approvalRequired},
                            {"forbidden", &H::forbidden}});
}

Json::Decoded<RemoteAgentPack::Workflow> decodeWorkflow(const QJsonValue &value)
{
    using W = RemoteAgentPack::Workflow;
    return decodeFields<W>(value, QStringLiteral("workflow"),
                           {{"id", &W::id},
                            {"title", &W::title},
                            {"symbol", &W::symbol},
                            {"summary", &W::summary},
                            {"helperIds", &W::helperIds},
                            {"intake", &W::intake},
                            {"steps", &W::steps},
                            {"expectedOutputs", &W::expectedOutputs},
                            {"completionCriteria", &W::completionCriteria},
                            {"failureStates", &W::failureStates},
                            {"starterPrompt", &W::starterPrompt}});
}

} // namespace

// Reads the keys in a fixed order, which also decides which problem is met first when a pack has
// several. The texts are taken as they are: an unknown audience passes here and is turned down
// only in makeDisplayPack.
Json::Decoded<RemoteAgentPack> RemoteAgentPack::fromJson(const QJsonValue &value, AgentPackSource source)
{
    Json::Reader r(value, QStringLiteral("pack"));
    RemoteAgentPack p;
    p.id = r.string(QStringLiteral("id"));
    p.version = r.integer(QStringLiteral("version"));
    p.audience = r.string(QStringLiteral("audience"));
    p.industry = r.string(QStringLiteral("industry"));
    p.title = r.string(QStringLiteral("title"));
    p.symbol = r.string(QStringLiteral("symbol"));
    p.outcome = r.string(QStringLiteral("outcome"));
    p.summary = r.string(QStringLiteral("summary"));
    if (source == AgentPackSource::BuiltIn) {
        // Braces evaluate their items from left to right, so the three keys are read in the order
        // written. Plain function arguments would not promise that.
        p.presentation = Presentation{r.string(QStringLiteral("subtitle")), r.string(QStringLiteral("approvalTitle")),
                                      r.string(QStringLiteral("approvalDetail"))};
    }
    // A record that could not be read comes back empty, so it is tested before being dereferenced.
    // The member then keeps its default value, and finish deals with the error.
    if (auto e = r.record<Execution>(QStringLiteral("execution"), decodeExecution, true))
        p.execution = *e;
    // The one nested object read with false as its last argument. The optional is stored as it
    // comes, and makeDisplayPack copies a policy only when there is one.
    p.accessPolicy = r.record<AccessPolicy>(QStringLiteral("accessPolicy"), decodeAccessPolicy, false);
    p.businessProfileFields = r.stringList(QStringLiteral("businessProfileFields"));
    if (auto d = r.record<DomainContext>(QStringLiteral("domainContext"), decodeDomainContext, true))
        p.domainContext = *d;
    // The callback takes just the JSON value, so the lambda captures source to bring it along.
    // Helpers and workflows decode the same way for both sources and pass their function directly.
    p.connectors = toList(r.records<Connector>(
        QStringLiteral("connectors"), [source](const QJsonValue &v) { return decodeConnector(v, source); }, true));
    if (auto b = r.record<Boundaries>(QStringLiteral("boundaries"), decodeBoundaries, true))
        p.boundaries = *b;
    p.helpers = toList(r.records<Helper>(QStringLiteral("helpers"), decodeHelper, true));
    p.workflows = toList(r.records<Workflow>(QStringLiteral("workflows"), decodeWorkflow, true));
    return r.finish(p);
}

// Decodes the outer object and every pack in it, using the same source for all of them.
Json::Decoded<AgentPackManifestEnvelope> AgentPackManifestEnvelope::fromJson(const QJsonValue &value,
                                                                             AgentPackSource source)
{
    Json::Reader r(value, QStringLiteral("manifest"));
    AgentPackManifestEnvelope e;
    e.ok = r.optionalBool(QStringLiteral("ok"));
    e.schemaVersion = r.integer(QStringLiteral("schemaVersion"));
    e.contentVersion = r.string(QStringLiteral("contentVersion"));
    // "catalog" is the older name of the list; it is read only when "packs" is not given.
    const QString listKey = r.has(QStringLiteral("packs")) ? QStringLiteral("packs") : QStringLiteral("catalog");
    // The key is settled before this read, so a "packs" entry that is present but malformed does
    // not fall back to "catalog". With neither key given, it is "catalog" that gets looked up.
    e.packs = toList(r.records<RemoteAgentPack>(
        listKey, [source](const QJsonValue &v) { return RemoteAgentPack::fromJson(v, source); }, true));
    return r.finish(e);
}

// Entry point for raw bytes. decodeObject does the parsing and calls the lambda with the top-level
// object, which converts to the QJsonValue that fromJson takes.
Json::Decoded<AgentPackManifestEnvelope> AgentPackManifestEnvelope::decode(const QByteArray &body,
                                                                           AgentPackSource source)
{
    return Json::decodeObject<AgentPackManifestEnvelope>(
        body, [source](const QJsonObject &o) { return fromJson(o, source); });
}

// Matches the id exactly, including case: "slack" finds its symbol, while "Slack" gets the general
// one at the end. The table is built on the first call and reused after that.
QString RemoteAgentPack::connectorSymbol(const QString &connectorID)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("gmail"), QStringLiteral("envelope.fill")},
        {QStringLiteral("googlecalendar"), QStringLiteral("calendar")},
        {QStringLiteral("googledrive"), QStringLiteral("folder.fill")},
        {QStringLiteral("googlesheets"), QStringLiteral("tablecells.fill")},
        {QStringLiteral("github"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("shopify"), QStringLiteral("cart.fill")},
        {QStringLiteral("stripe"), QStringLiteral("creditcard.fill")},
        {QStringLiteral("slack"), QStringLiteral("bubble.left.and.bubble.right.fill")},
        {QStringLiteral("teams"), QStringLiteral("bubble.left.and.bubble.right.fill")},
        {QStringLiteral("hubspot"), QStringLiteral("person.2.fill")},
    };
    return table.value(connectorID, QStringLiteral("point.3.connected.trianglepath.dotted"));
}

// The colour counterpart of connectorSymbol, with the same exact matching. Its table is shorter:
// "github" has a symbol there but no row here, so it comes out as Slate, as an unknown id does.
AccentTone RemoteAgentPack::connectorTone(const QString &connectorID)
{
    static const QHash<QString, AccentTone::Value> table{
        {QStringLiteral("gmail"), AccentTone::Clay},          {QStringLiteral("shopify"), AccentTone::Clay},
        {QStringLiteral("googlecalendar"), AccentTone::Blue}, {QStringLiteral("googledrive"), AccentTone::Blue},
        {QStringLiteral("googlesheets"), AccentTone::Green},  {QStringLiteral("hubspot"), AccentTone::Green},
        {QStringLiteral("slack"), AccentTone::Mint},          {QStringLiteral("teams"), AccentTone::Mint},
        {QStringLiteral("stripe"), AccentTone::Gold},
    };
    return AccentTone(table.value(connectorID, AccentTone::Slate));
}

// Makes a readable title from an id-like text: "real-estate_sales" is split at both marks and
// becomes "Real Estate Sales". Only the first letter of a piece is changed, so capitals further on
// survive. Doubled or leading marks give empty pieces, which are skipped, and an empty input gives
// an empty result.
QString RemoteAgentPack::displayName(const QString &industry)
{
    QStringList words;
    for (const QString &piece : industry.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts))
        words.append(piece.left(1).toUpper() + piece.mid(1));
    return words.join(QLatin1Char(' '));
}

// Builds the display pack by copying, leaving this record unchanged. An audience that fromRaw does
// not know is the sole case that returns nothing; other gaps are filled with defaults.
std::optional<AgentUseCasePack> RemoteAgentPack::makeDisplayPack() const
{
    const auto packAudience = AgentPackAudiences::fromRaw(audience);
    if (!packAudience)
        return std::nullopt;

    // Index of connectors by id, so that helpers can refer to them by id alone.
    QHash<QString, AgentPackConnector> connectorsByID;
    for (const Connector &connector : connectors) {
        // With a repeated id the first connector wins and later ones are ignored. Without this
        // check, insert would replace the earlier entry.
        if (!connectorsByID.contains(connector.id)) {
            // The status is a fixed starting text and not part of the JSON. Symbol and tone come
            // from the connector when it has them, else from the tables by id.
            connectorsByID.insert(connector.id,
                                  AgentPackConnector{QStringLiteral("needs_setup"), connector.name,
                                                     connector.symbol.value_or(connectorSymbol(connector.id)),
                                                     connector.tone.value_or(connectorTone(connector.id))});
        }
    }

    AgentUseCasePack pack;
    for (const Helper &remote : helpers) {
        AgentPackHelper h;
        h.status = QStringLiteral("available");
        h.id = remote.id;
        h.name = remote.name;
        h.role = remote.role;
        h.symbol = remote.symbol;
        // Some names change on the way: a helper's procedure becomes its steps and, further down,
        // a workflow's summary becomes its detail and its starterPrompt the prompt.
        h.steps = remote.procedure;
        for (const QString &connectorID : remote.connectorIds) {
            // An id with no connector in this pack is skipped without an error. The rest keep the
            // order of connectorIds, and an id listed twice is added twice. Connectors reach the
            // display pack only this way, so one that no helper names is not shown.
            if (const auto found = connectorsByID.constFind(connectorID); found != connectorsByID.cend())
                h.connectors.append(*found);
        }
        h.useWhen = remote.useWhen;
        h.doNotUseWhen = remote.doNotUseWhen;
        h.requiredInputs = remote.requiredInputs;
        h.outputContract = remote.outputContract;
        h.qualityChecks = remote.qualityChecks;
        h.successCriteria = remote.successCriteria;
        h.approvalRequired = remote.approvalRequired;
        h.forbidden = remote.forbidden;
        pack.helpers.append(h);
    }
    for (const Workflow &remote : workflows) {
        AgentPackWorkflow w;
        // Also fixed here, like the helpers' "available"; the JSON has no say in either status.
        w.status = QStringLiteral("template");
        w.id = remote.id;
        w.title = remote.title;
        w.detail = remote.summary;
        w.prompt = remote.starterPrompt;
        w.symbol = remote.symbol;
        w.helperIDs = remote.helperIds;
        w.intake = remote.intake;
        w.expectedOutputs = remote.expectedOutputs;
        w.completionCriteria = remote.completionCriteria;
        w.failureStates = remote.failureStates;
        pack.workflows.append(w);
    }
    pack.id = id;
    pack.audience = *packAudience;
    pack.title = title;
    // The suffix belongs to the fallback alone, since + binds tighter than the conditional.
    // Without a presentation, the industry "real-estate" gives "Real Estate operations".
    pack.subtitle = presentation ? presentation->subtitle : displayName(industry) + QStringLiteral(" operations");
    pack.overview = summary;
    pack.symbol = symbol;
    pack.approvalTitle = presentation ? presentation->approvalTitle : QStringLiteral("Owner approval boundary");
    // The fallback joins the first three approval rules with spaces. From "Send mail.", "Pay
    // bills.", "Sign forms." and "Post ads." it makes "Send mail. Pay bills. Sign forms." Shorter
    // lists are used whole, and an empty one gives an empty text.
    pack.approvalDetail
        = presentation ? presentation->approvalDetail : boundaries.approvalRequired.mid(0, 3).join(QLatin1Char(' '));
    pack.version = version;
    pack.industry = industry;
    pack.outcome = outcome;
    pack.businessProfileFields = businessProfileFields;
    pack.terminology = domainContext.terminology;
    pack.sourcePriority = domainContext.sourcePriority;
    pack.factsNeverToInfer = domainContext.factsNeverToInfer;
    pack.automaticActions = boundaries.automatic;
    pack.approvalRequired = boundaries.approvalRequired;
    pack.forbiddenActions = boundaries.forbidden;
    pack.escalationRules = boundaries.escalation;
    pack.supportsDurableRuns = execution.durableRuns;
    pack.supportsScheduling = execution.scheduling;
    pack.supportsReceipts = execution.receipts;
    if (accessPolicy) {
        // Filled by position, so this order must follow the member order of AgentPackAccessPolicy.
        // Swapping two neighbours of the same type would still compile and would mix up their
        // values.
        pack.accessPolicy = AgentPackAccessPolicy{accessPolicy->id,
                                                  accessPolicy->status,
                                                  accessPolicy->requiredDataMode,
                                                  accessPolicy->requiredAttestationId,
                                                  accessPolicy->connectedApps,
                                                  accessPolicy->prohibitedData,
                                                  accessPolicy->unlockRequirements};
    }
    return pack;
}
