/*
 * Ties the workspace enumerations to their texts, resolves accent tones to colours, hashes the
 * record types and builds a skill's prompt. Each enumeration has one constant table pairing values
 * with raw strings, and its rawLookups hands that table to RawEnum. The hashed records carry such
 * enumerations as fields, so their hashes take them in beside the texts. Colours are worked out on
 * each read; nothing here caches them.
 */
#include "foundation/workspacemodels.h"

#include "foundation/rawenum.h"
#include "foundation/torvanetheme.h"

namespace {

// Passed to lookupsOf as a template argument, so this table and those below must stay constexpr
// arrays.
constexpr RawEnum::Row<WorkspaceSection::Value> kSections[] = {
    {WorkspaceSection::Overview, "overview"},     {WorkspaceSection::Agents, "agents"},
    {WorkspaceSection::Requests, "requests"},     {WorkspaceSection::Approvals, "approvals"},
    {WorkspaceSection::Connectors, "connectors"}, {WorkspaceSection::Browser, "browser"},
    {WorkspaceSection::Security, "security"},     {WorkspaceSection::Pricing, "pricing"},
};

constexpr RawEnum::Row<AccentTone::Value> kTones[] = {
    {AccentTone::Ink, "ink"},   {AccentTone::Green, "green"}, {AccentTone::Blue, "blue"},   {AccentTone::Clay, "clay"},
    {AccentTone::Gold, "gold"}, {AccentTone::Mint, "mint"},   {AccentTone::Slate, "slate"},
};

constexpr RawEnum::Row<AgentLoad::Value> kLoads[] = {
    {AgentLoad::Idle, "Idle"},
    {AgentLoad::Active, "Active"},
    {AgentLoad::Drafting, "Drafting"},
    {AgentLoad::Review, "Review"},
};

constexpr RawEnum::Row<RequestStatus::Value> kRequestStatuses[] = {
    {RequestStatus::Routed, "Routed"},
    {RequestStatus::Drafting, "Drafting"},
    {RequestStatus::Waiting, "Waiting"},
    {RequestStatus::Complete, "Complete"},
};

// The text need not match the enumerator: Waiting reads "Needs review" here, while
// RequestStatus::Waiting reads "Waiting".
constexpr RawEnum::Row<ApprovalState::Value> kApprovalStates[] = {
    {ApprovalState::Waiting, "Needs review"},
    {ApprovalState::Approved, "Approved"},
    {ApprovalState::Paused, "Paused"},
};

// Channels run from 0 to 1, and the result is fully opaque.
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

} // namespace

// ---- Enumerations

RawEnum::Lookups<WorkspaceSection::Value> WorkspaceSection::rawLookups()
{
    return RawEnum::lookupsOf<kSections>();
}

RawEnum::Lookups<AccentTone::Value> AccentTone::rawLookups()
{
    return RawEnum::lookupsOf<kTones>();
}

QColor AccentTone::color() const
{
    // Ink and clay read the stored theme on every call, so a theme change shows on the next
    // draw without any notification.
    switch (value()) {
    case Ink:
        return TorvaneTheme::current().palette().ink;
    case Green:
        return TorvaneBrand::green();
    case Blue:
        return TorvaneBrand::blue();
    case Clay:
        return TorvaneTheme::current().palette().accent;
    case Gold:
        return TorvaneBrand::gold();
    case Mint:
        // About 163, 163, 172 on a scale of 255: a grey with a slight blue tint.
        return rgb(0.64, 0.64, 0.675);
    case Slate:
        return rgb(0.43, 0.43, 0.455);
    }
    // Reached only when value() matches no enumerator, which then draws as Ink. The switch has no
    // default, so a compiler can warn about a tone left out.
    return TorvaneTheme::current().palette().ink;
}

QColor AccentTone::softColor() const
{
    QColor soft = color();
    // Replaces the alpha instead of scaling it, so the result does not depend on the opacity
    // color() returned.
    soft.setAlphaF(0.14f);
    return soft;
}

RawEnum::Lookups<AgentLoad::Value> AgentLoad::rawLookups()
{
    return RawEnum::lookupsOf<kLoads>();
}

RawEnum::Lookups<RequestStatus::Value> RequestStatus::rawLookups()
{
    return RawEnum::lookupsOf<kRequestStatuses>();
}

RawEnum::Lookups<ApprovalState::Value> ApprovalState::rawLookups()
{
    return RawEnum::lookupsOf<kApprovalStates>();
}

// ---- Records

size_t qHash(const AgentProfile &v, size_t seed)
{
    // Takes in the fields that the defaulted operator== compares. Equal values must hash alike, so
    // never add anything here that equality ignores; the same holds for the overloads below.
    return qHashMulti(seed, v.id, v.name, v.shortName, v.focus, v.currentWork, v.output, v.load, v.tone, v.signal);
}

size_t qHash(const RequestItem &v, size_t seed)
{
    // Minus zero equals zero, so both must hash alike.
    const double progress = v.progress == 0.0 ? 0.0 : v.progress;
    return qHashMulti(seed, v.id, v.title, v.agent, v.source, v.status, v.summary, progress, v.lastUpdated);
}

size_t qHash(const ApprovalItem &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.title, v.agent, v.source, v.summary, v.risk, v.steps, v.state);
}

size_t qHash(const ConnectorItem &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.name, v.category, v.symbol, v.isConnected, v.lastSync, v.tone, v.connectionStatus);
}

size_t qHash(const ActivityItem &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.title, v.detail, v.timestamp, v.tone);
}

size_t qHash(const PricingPlan &v, size_t seed)
{
    return qHashMulti(seed, v.id, v.name, v.price, v.audience, v.included, v.isFeatured, v.tone);
}

QString TorvaneSkill::agentPrompt() const
{
    // The detail text is followed by a space and no full stop, so it has to bring its own; tools
    // gets one from the template.
    return QStringLiteral("Use the ") + title + QStringLiteral(" skill from the ") + team
        + QStringLiteral(" team. Objective: ") + detail + QStringLiteral(" Preferred tools: ") + tools
        + QStringLiteral(". Start by confirming the target and success criteria, then follow the workflow and "
                         "keep any external or irreversible action behind explicit approval.");
}

#include "moc_workspacemodels.cpp"
