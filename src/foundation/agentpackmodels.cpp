/*
 * Builds the list of built-in packs from an embedded JSON document and answers lookups on it. The
 * first call to all() reads the resource, decodeBuiltIn() checks and converts it, and the result
 * is kept for the rest of the process. pack() and packs() scan that kept list, while visiblePack()
 * works on whichever catalog its caller passes in. The remaining code renders one pack as
 * instruction text for a conversation and hashes the pack records field by field.
 */
#include "foundation/agentpackmodels.h"

#include "foundation/agentpackmanifest.h"
#include "foundation/rawenum.h"
#include "foundation/torvanelog.h"

#include <QFile>

namespace {
// allCases(), raw() and fromRaw() all read this one table, so a new audience needs its row here to
// be listed and converted.
constexpr RawEnum::Row<AgentPackAudience> kAudiences[] = {
    {AgentPackAudience::Business, "business"},
    {AgentPackAudience::Personal, "personal"},
};
} // namespace

QList<AgentPackAudience> AgentPackAudiences::allCases()
{
    return RawEnum::values(kAudiences);
}
QString AgentPackAudiences::raw(AgentPackAudience audience)
{
    return RawEnum::raw(kAudiences, audience);
}
std::optional<AgentPackAudience> AgentPackAudiences::fromRaw(const QString &raw)
{
    return RawEnum::fromRaw(kAudiences, raw);
}

// Joins the pack's fields into one text: the outcome, the domain rules, a line per helper, a line
// per workflow, and the approval rule last.
QString AgentUseCasePack::workspaceScopeInstruction() const
{
    QStringList helperLines;
    for (const AgentPackHelper &helper : helpers) {
        // A helper A with role "R.", steps x and y and check q gives "A: R. Procedure: x -> y.
        // Quality checks: q".
        helperLines.append(helper.name + QStringLiteral(": ") + helper.role + QStringLiteral(" Procedure: ")
                           + helper.steps.join(QStringLiteral(" -> ")) + QStringLiteral(". Quality checks: ")
                           + helper.qualityChecks.join(QStringLiteral("; ")));
    }
    QStringList workflowLines;
    for (const AgentPackWorkflow &workflow : workflows) {
        workflowLines.append(workflow.title + QStringLiteral(": ") + workflow.detail + QStringLiteral(" Completion: ")
                             + workflow.completionCriteria.join(QStringLiteral("; ")));
    }
    // Holds pointers to this pack's own lists, so nothing is copied; the order here is the order
    // of the lines in the text.
    const std::pair<const char *, const QStringList *> domain[] = {
        {"Industry terminology: ", &terminology},       {"Source priority: ", &sourcePriority},
        {"Facts never to infer: ", &factsNeverToInfer}, {"Safe preparation: ", &automaticActions},
        {"Forbidden actions: ", &forbiddenActions},     {"Escalation rules: ", &escalationRules},
    };
    QStringList domainLines;
    for (const auto &[label, list] : domain) {
        // An empty list gets no line, so the text never shows a label with nothing after it.
        if (!list->isEmpty())
            domainLines.append(QString::fromUtf8(label) + list->join(QStringLiteral("; ")));
    }
    // A pack without an outcome of its own is described by its overview instead.
    const QString outcomeText = outcome.isEmpty() ? overview : outcome;
    return QStringLiteral("This conversation belongs to the dedicated ") + title + QStringLiteral(" Workspace")
        + QStringLiteral(". The outcome is: ") + outcomeText + QLatin1Char('\n') + domainLines.join(QLatin1Char('\n'))
        + QStringLiteral("\nSpecialist playbooks:\n") + helperLines.join(QLatin1Char('\n'))
        + QStringLiteral("\nSupported workflows:\n") + workflowLines.join(QLatin1Char('\n'))
        + QStringLiteral("\nIf a request is unrelated to this pack, explain that it belongs in the general Kov AI "
                         "Agent or a different pack and do not perform it here. Keep this approval rule in force: ")
        + approvalDetail;
}

// All or nothing: packs converted before a bad one are dropped with the local list, and the caller
// receives only the reason.
Json::Decoded<QList<AgentUseCasePack>> AgentPackCatalog::decodeBuiltIn(const QByteArray &document)
{
    using Result = Json::Decoded<QList<AgentUseCasePack>>;
    const auto envelope = AgentPackManifestEnvelope::decode(document, AgentPackSource::BuiltIn);
    if (!envelope)
        return Result::failure(envelope.error());
    if (envelope->packs.isEmpty())
        return Result::failure(QStringLiteral("no packs"));
    QList<AgentUseCasePack> packs;
    for (const RemoteAgentPack &remote : envelope->packs) {
        std::optional<AgentUseCasePack> display = remote.makeDisplayPack();
        if (!display)
            return Result::failure(
                QStringLiteral("pack \"%1\": unknown audience \"%2\"").arg(remote.id, remote.audience));
        // Lookups take the first pack of an id; a second one would never be reachable.
        for (const AgentUseCasePack &earlier : packs) {
            if (earlier.id == display->id)
                return Result::failure(QStringLiteral("pack \"%1\" appears twice").arg(display->id));
        }
        // The move empties the display record, so it has to come after the last use of its id
        // above.
        packs.append(std::move(*display));
    }
    return packs;
}

const QList<AgentUseCasePack> &AgentPackCatalog::all()
{
    // Read once, thread-safely, on first use. The document is part of the program and its test
    // reads it; should it still fail, the catalog is empty and says why in the log.
    static const QList<AgentUseCasePack> catalog = [] {
        QFile file(QString::fromLatin1(builtInResource));
        // The empty list returned here is what the static keeps, so a failed read is logged once
        // and not tried again in this process.
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(TorvaneLog::lifecycle()) << "The built-in agent packs are missing:" << file.errorString();
            return QList<AgentUseCasePack>();
        }
        auto decoded = decodeBuiltIn(file.readAll());
        if (!decoded) {
            qCCritical(TorvaneLog::lifecycle()) << "The built-in agent packs could not be read:" << decoded.error();
            return QList<AgentUseCasePack>();
        }
        return std::move(decoded).value();
    }();
    return catalog;
}

// Ids that are already current pass through unchanged, so mapping twice gives the same result as
// mapping once.
QString AgentPackCatalog::canonicalPackID(const QString &id)
{
    if (id == QLatin1String("business-services"))
        return QStringLiteral("business-local-services");
    if (id == QLatin1String("business-software"))
        return QStringLiteral("business-saas");
    return id;
}

std::optional<AgentUseCasePack> AgentPackCatalog::pack(const QString &id)
{
    const QString canonical = canonicalPackID(id);
    // Compares with the mapped id, so asking for "business-software" finds the pack stored as
    // "business-saas".
    for (const AgentUseCasePack &candidate : all()) {
        if (candidate.id == canonical)
            return candidate;
    }
    return std::nullopt;
}

QList<AgentUseCasePack> AgentPackCatalog::packs(AgentPackAudience audience)
{
    QList<AgentUseCasePack> out;
    for (const AgentUseCasePack &candidate : all()) {
        if (candidate.audience == audience)
            out.append(candidate);
    }
    return out;
}

// Filters by audience before looking at the id, so a selection left over from the other audience
// cannot match. With packs p1 (personal), b1 and b2 (business), selecting p1 for Business yields
// b1.
std::optional<AgentUseCasePack> AgentPackSelection::visiblePack(AgentPackAudience audience, const QString &selectedID,
                                                                const QList<AgentUseCasePack> &catalog)
{
    QList<AgentUseCasePack> kept;
    for (const AgentUseCasePack &candidate : catalog) {
        if (candidate.audience == audience)
            kept.append(candidate);
    }
    // Must precede the fallback below, since first() on an empty list is invalid.
    if (kept.isEmpty())
        return std::nullopt;
    const QString canonical = AgentPackCatalog::canonicalPackID(selectedID);
    for (const AgentUseCasePack &candidate : kept) {
        if (candidate.id == canonical)
            return candidate;
    }
    return kept.first();
}

// Each field hashed in these functions also takes part in the defaulted equality; hashing anything
// equality ignores would let equal values get different hashes.
size_t qHash(const AgentPackConnector &v, size_t seed)
{
    return qHashMulti(seed, v.status, v.name, v.symbol, v.tone.raw());
}

size_t qHash(const AgentPackHelper &v, size_t seed)
{
    seed = qHashMulti(seed, v.status, v.id, v.name, v.role, v.symbol, v.steps);
    // The length goes into the seed before the elements, because hashing an empty range returns
    // its seed unchanged and would leave no trace of the list.
    seed = qHashRange(v.connectors.cbegin(), v.connectors.cend(), qHash(v.connectors.size(), seed));
    return qHashMulti(seed, v.useWhen, v.doNotUseWhen, v.requiredInputs, v.outputContract, v.qualityChecks,
                      v.successCriteria, v.approvalRequired, v.forbidden);
}

size_t qHash(const AgentPackWorkflow &v, size_t seed)
{
    return qHashMulti(seed, v.status, v.id, v.title, v.detail, v.prompt, v.symbol, v.helperIDs, v.intake,
                      v.expectedOutputs, v.completionCriteria, v.failureStates);
}

size_t qHash(const AgentPackAccessPolicy &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.status, v.requiredDataMode, v.requiredAttestationID, v.connectedApps,
                      v.prohibitedData, v.unlockRequirements);
}

size_t qHash(const AgentUseCasePack &v, size_t seed)
{
    // Each stage passes its result on as the next seed, so the order of the statements is part of
    // the hash value.
    seed = qHashMulti(seed, v.id, v.audienceRaw(), v.title, v.subtitle, v.overview, v.symbol);
    seed = qHashRange(v.helpers.cbegin(), v.helpers.cend(), qHash(v.helpers.size(), seed));
    seed = qHashRange(v.workflows.cbegin(), v.workflows.cend(), qHash(v.workflows.size(), seed));
    seed = qHashMulti(seed, v.approvalTitle, v.approvalDetail, v.version, v.industry, v.outcome,
                      v.businessProfileFields, v.terminology, v.sourcePriority, v.factsNeverToInfer, v.automaticActions,
                      v.approvalRequired, v.forbiddenActions, v.escalationRules, v.supportsDurableRuns,
                      v.supportsScheduling, v.supportsReceipts);
    // Mixing in 1 or 0 keeps a pack whose policy has only blank fields apart from a pack with no
    // policy, which equality also treats as different.
    return v.accessPolicy ? qHash(*v.accessPolicy, qHash(1, seed)) : qHash(0, seed);
}

#include "moc_agentpackmodels.cpp"
