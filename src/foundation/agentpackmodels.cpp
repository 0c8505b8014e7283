#include "foundation/agentpackmodels.h"

#include "foundation/agentpackmanifest.h"
#include "foundation/rawenum.h"
#include "foundation/torvanelog.h"

#include <QFile>
#include <QMap>

namespace {
constexpr RawEnum::Row<AgentPackAudience> kAudiences[] = {
    {AgentPackAudience::Business, "business"},
    {AgentPackAudience::Personal, "personal"},
};
} // namespace

QList<AgentPackAudience> AgentPackAudiences::allCases() { return RawEnum::values(kAudiences); }
QString AgentPackAudiences::raw(AgentPackAudience audience) { return RawEnum::raw(kAudiences, audience); }
std::optional<AgentPackAudience> AgentPackAudiences::fromRaw(const QString &raw)
{
    return RawEnum::fromRaw(kAudiences, raw);
}

QString AgentUseCasePack::workspaceScopeInstruction() const
{
    QStringList helperLines;
    for (const AgentPackHelper &helper : helpers) {
        helperLines.append(helper.name + QStringLiteral(": ") + helper.role + QStringLiteral(" Procedure: ")
                           + helper.steps.join(QStringLiteral(" -> ")) + QStringLiteral(". Quality checks: ")
                           + helper.qualityChecks.join(QStringLiteral("; ")));
    }
    QStringList workflowLines;
    for (const AgentPackWorkflow &workflow : workflows) {
        workflowLines.append(workflow.title + QStringLiteral(": ") + workflow.detail + QStringLiteral(" Completion: ")
                             + workflow.completionCriteria.join(QStringLiteral("; ")));
    }
    const std::pair<const char *, const QStringList *> domain[] = {
        {"Industry terminology: ", &terminology},   {"Source priority: ", &sourcePriority},
        {"Facts never to infer: ", &factsNeverToInfer}, {"Safe preparation: ", &automaticActions},
        {"Forbidden actions: ", &forbiddenActions}, {"Escalation rules: ", &escalationRules},
    };
    QStringList domainLines;
    for (const auto &[label, list] : domain) {
        if (!list->isEmpty())
            domainLines.append(QString::fromUtf8(label) + list->join(QStringLiteral("; ")));
    }
    const QString outcomeText = outcome.isEmpty() ? overview : outcome;
    return QStringLiteral("This conversation belongs to the dedicated ") + title + QStringLiteral(" Workspace")
        + QStringLiteral(". The outcome is: ") + outcomeText + QLatin1Char('\n') + domainLines.join(QLatin1Char('\n'))
        + QStringLiteral("\nSpecialist playbooks:\n") + helperLines.join(QLatin1Char('\n'))
        + QStringLiteral("\nSupported workflows:\n") + workflowLines.join(QLatin1Char('\n'))
        + QStringLiteral("\nIf a request is unrelated to this pack, explain that it belongs in the general Kov AI "
                         "Agent or a different pack and do not perform it here. Keep this approval rule in force: ")
        + approvalDetail;
}

namespace {

AgentPackConnector chip(const char *name)
{
    static const QMap<QString, std::pair<QString, AccentTone>> table{
        {QStringLiteral("Calendar"), {QStringLiteral("calendar"), AccentTone::Blue}},
        {QStringLiteral("Gmail"), {QStringLiteral("envelope.fill"), AccentTone::Clay}},
        {QStringLiteral("Messages"), {QStringLiteral("bubble.left.and.bubble.right.fill"), AccentTone::Mint}},
        {QStringLiteral("Browser"), {QStringLiteral("safari"), AccentTone::Blue}},
        {QStringLiteral("Documents"), {QStringLiteral("doc.text.fill"), AccentTone::Blue}},
        {QStringLiteral("Files"), {QStringLiteral("folder.fill"), AccentTone::Gold}},
        {QStringLiteral("Sheets"), {QStringLiteral("tablecells.fill"), AccentTone::Green}},
    };
    const QString key = QString::fromUtf8(name);
    const auto entry = table.value(key);
    return AgentPackConnector{QStringLiteral("needs_setup"), key, entry.first, entry.second};
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

AgentPackHelper helper(const char *id, const char *name, const char *symbol, const char *role,
                       std::initializer_list<const char *> steps, std::initializer_list<const char *> connectors)
{
    AgentPackHelper h;
    h.status = QStringLiteral("available");
    h.id = QString::fromUtf8(id);
    h.name = QString::fromUtf8(name);
    h.role = QString::fromUtf8(role);
    h.symbol = QString::fromUtf8(symbol);
    h.steps = texts(steps);
    for (const char *connector : connectors)
        h.connectors.append(chip(connector));
    return h;
}

AgentPackWorkflow workflow(const char *id, const char *title, const char *symbol, const char *detail,
                           const char *prompt)
{
    AgentPackWorkflow w;
    w.status = QStringLiteral("template");
    w.id = QString::fromUtf8(id);
    w.title = QString::fromUtf8(title);
    w.detail = QString::fromUtf8(detail);
    w.prompt = QString::fromUtf8(prompt);
    w.symbol = QString::fromUtf8(symbol);
    return w;
}

AgentUseCasePack pack(const char *id, const char *title, const char *subtitle, const char *symbol,
                      const char *approvalTitle, const char *overview, const char *approvalDetail,
                      QList<AgentPackHelper> helpers, QList<AgentPackWorkflow> workflows)
{
    AgentUseCasePack p;
    p.id = QString::fromUtf8(id);
    p.audience = AgentPackAudience::Business;
    p.title = QString::fromUtf8(title);
    p.subtitle = QString::fromUtf8(subtitle);
    p.overview = QString::fromUtf8(overview);
    p.symbol = QString::fromUtf8(symbol);
    p.helpers = std::move(helpers);
    p.workflows = std::move(workflows);
    p.approvalTitle = QString::fromUtf8(approvalTitle);
    p.approvalDetail = QString::fromUtf8(approvalDetail);
    return p;
}

AgentUseCasePack commerce()
{
    return pack("business-commerce", "Commerce", "Storefront, catalog, orders", "cart.fill", "Commerce approval gate",
                "A launch-and-operations team for product catalogs, fulfillment, customer care, and quality review.",
                "Publishing, customer sends, refunds, price changes, and purchases always require owner approval.",
                {helper("commerce-catalog", "Catalog", "shippingbox.fill",
                        "Curate product data and prepare publish-ready listings",
                        {"Collect product inputs", "Check variants", "Prepare listing"}, {"Files", "Sheets", "Browser"}),
                 helper("commerce-orders", "Orders", "bag.fill", "Track fulfillment and organize exceptions",
                        {"Read order status", "Flag exceptions", "Draft next step"}, {"Gmail", "Sheets", "Browser"}),
                 helper("commerce-care", "Customer Care", "headphones",
                        "Draft clear customer replies using order context",
                        {"Review history", "Draft response", "Queue approval"}, {"Gmail", "Messages", "Files"})},
                {workflow("commerce-launch", "Prepare a product launch", "rocket.fill",
                          "Coordinate listings, customer messaging, and a final review.",
                          "Prepare a commerce product launch. Ask for the products, launch date, channels, and owner "
                          "approvals, then coordinate the Catalog, Customer Care, and Launch Review helpers."),
                 workflow("commerce-order-triage", "Triage order exceptions", "shippingbox.and.arrow.backward.fill",
                          "Sort delays, missing details, and customer follow-ups.",
                          "Triage my current order exceptions. Organize them by urgency, identify missing context, and "
                          "draft only the follow-ups that are ready for owner review."),
                 workflow("commerce-catalog-audit", "Audit the catalog", "checklist",
                          "Find incomplete listings and inconsistent product data.",
                          "Audit my product catalog for missing details, inconsistent variants, broken links, and "
                          "customer-facing clarity. Return a prioritized review list before proposing edits.")});
}

AgentUseCasePack restaurants()
{
    return pack(
        "business-restaurants", "Restaurants", "Guests, menus, daily service", "fork.knife", "Restaurant manager gate",
        "A restaurant operations team for reservations, menu readiness, guest communication, and daily service review.",
        "Guest messages, reservation changes, menu publication, price changes, refunds, and purchases require manager "
        "approval.",
        {helper("restaurants-reservations", "Reservations", "calendar.badge.clock",
                "Organize booking requests, waitlists, and guest notes",
                {"Review requests", "Check availability", "Draft confirmation"}, {"Calendar", "Gmail", "Messages"}),
         helper("restaurants-menu", "Menu", "menucard.fill",
                "Maintain accurate menu details, availability, and pricing drafts",
                {"Collect updates", "Check details", "Prepare menu"}, {"Files", "Documents", "Sheets"}),
         helper("restaurants-guest-care", "Guest Care", "person.2.wave.2.fill",
                "Draft thoughtful replies to questions, feedback, and reviews",
                {"Review context", "Draft response", "Queue approval"}, {"Gmail", "Messages", "Browser"})},
        {workflow("restaurants-service", "Prepare today's service", "fork.knife",
                  "Coordinate reservations, menu availability, and the pre-service briefing.",
                  "Prepare today's restaurant service. Review reservations, menu availability, guest notes, and "
                  "operational gaps, then create a concise pre-service briefing for manager approval."),
         workflow("restaurants-menu-update", "Update a menu", "menucard.fill",
                  "Organize verified menu, pricing, and availability changes.",
                  "Prepare a restaurant menu update using only verified item names, descriptions, allergen notes, "
                  "prices, and availability. Clearly flag missing information and pause before publishing."),
         workflow("restaurants-feedback", "Triage guest feedback", "quote.bubble.fill",
                  "Group feedback and prepare manager-reviewed responses.",
                  "Triage this restaurant guest feedback by topic, urgency, and required follow-up. Draft empathetic "
                  "responses where appropriate and hold every outbound message for manager approval.")});
}

AgentUseCasePack healthcare()
{
    AgentUseCasePack p = pack(
        "business-healthcare", "Healthcare Administration", "Restricted synthetic preview", "cross.case.fill",
        "Restricted preview boundary",
        "A model-only healthcare administration preview for blank templates and synthetic or pre-de-identified "
        "scenarios. Connected apps and person-level data are disabled.",
        "Only synthetic or pre-de-identified administrative examples are accepted. Patient identifiers, source "
        "records, connected apps, clinical work, real scheduling, messages, and record changes are refused.",
        {helper("healthcare-intake", "De-identified Intake Template", "person.text.rectangle.fill",
                "Prototype administrative intake templates with synthetic scenario tokens",
                {"Confirm restricted data mode", "Review the blank or de-identified fixture",
                 "Prepare a role-based template handoff"},
                {}),
         helper("healthcare-scheduling", "Synthetic Scheduling Template", "calendar.badge.clock",
                "Prototype scheduling logic from fictional availability",
                {"Confirm synthetic inputs", "Apply generic scheduling rules", "Prepare a neutral fictional template"},
                {}),
         helper("healthcare-records", "Administrative Template Audit", "doc.text.magnifyingglass",
                "Check blank or synthetic fixtures for structural completeness",
                {"Confirm no source record is present", "Audit structural fields",
                 "Return a generic reconciliation list"},
                {})},
        {workflow("healthcare-intake-review", "Prototype a de-identified intake template", "person.badge.plus",
                  "Use a blank template or synthetic scenario only.",
                  "Prototype this administrative intake workflow using only a blank template or synthetic or "
                  "de-identified scenario tokens. Do not provide person-level data, clinical content, insurance or "
                  "member details, or source records."),
         workflow("healthcare-appointment-followup", "Prototype synthetic appointment follow-up",
                  "calendar.badge.clock", "Use a fictional availability fixture only.",
                  "Prototype a non-clinical appointment follow-up using only a synthetic scenario token and synthetic "
                  "availability fixture. Do not include real appointment, identity, contact, insurance, member, or "
                  "source-record data."),
         workflow("healthcare-records-audit", "Audit an administrative template", "doc.badge.magnifyingglass",
                  "Check a blank or synthetic fixture only.",
                  "Audit a blank administrative template or synthetic fixture for structural completeness. Do not "
                  "provide person-level data, insurance or member details, source records, clinical content, or "
                  "connected-app data.")});
    p.version = 2;
    p.industry = QStringLiteral("healthcare_administration");
    p.outcome = QStringLiteral(
        "Prototype non-clinical administrative templates using synthetic or de-identified scenarios only.");
    p.businessProfileFields = texts({"Synthetic scenario label", "Administrative workflow category",
                                     "Blank or de-identified template", "Generic workflow rules",
                                     "Role-based escalation category"});
    AgentPackAccessPolicy policy;
    policy.id = QStringLiteral("healthcare-deidentified-administrative-v1");
    policy.status = QStringLiteral("restricted_preview");
    policy.requiredDataMode = QStringLiteral("synthetic_or_deidentified");
    policy.requiredAttestationID = QStringLiteral("no-patient-identifiers-or-record-data");
    policy.connectedApps = QStringLiteral("disabled");
    policy.prohibitedData =
        texts({"Patient identifiers or contact details", "Insurance, member, claim, billing, or account identifiers",
               "Medical record numbers, source records, clinical documents, or real appointment data",
               "Any re-identifiable combination"});
    policy.unlockRequirements =
        texts({"Verified healthcare-organization authorization and documented compliance controls",
               "Covering provider and connector business associate agreements"});
    p.accessPolicy = policy;
    return p;
}

AgentUseCasePack realEstate()
{
    return pack(
        "business-real-estate", "Real Estate", "Leads, listings, transactions", "house.and.flag.fill",
        "Property workflow gate",
        "A property-workflow team for lead organization, listing preparation, transaction follow-through, and "
        "document review.",
        "Client messages, listing publication, offers, signatures, and legal or financial decisions always remain "
        "with the user and licensed professionals.",
        {helper("realestate-leads", "Lead Intake", "person.crop.circle.badge.questionmark",
                "Organize inquiries and prepare qualified follow-up",
                {"Capture inquiry", "Identify needs", "Draft follow-up"}, {"Gmail", "Messages", "Sheets"}),
         helper("realestate-listing", "Listing", "house.fill", "Prepare property details and marketing drafts",
                {"Collect details", "Check completeness", "Draft listing"}, {"Files", "Documents", "Browser"}),
         helper("realestate-transaction", "Transaction", "calendar.badge.checkmark",
                "Track milestones, documents, and deadlines", {"Read milestones", "Flag blockers", "Prepare update"},
                {"Calendar", "Gmail", "Documents"})},
        {workflow("realestate-lead-triage", "Triage new leads", "person.2.fill",
                  "Prioritize inquiries and prepare tailored replies.",
                  "Triage these real-estate leads by stated need, timing, location, and missing information. Draft "
                  "concise follow-ups and hold every send for approval."),
         workflow("realestate-listing-prep", "Prepare a listing", "house.fill",
                  "Organize details and draft listing-ready copy.",
                  "Prepare this property listing. Identify missing facts, organize the verified details, and draft "
                  "accurate marketing copy without inventing claims."),
         workflow("realestate-transaction-review", "Review transaction status", "calendar.badge.exclamationmark",
                  "Summarize milestones, blockers, and next dates.",
                  "Review this real-estate transaction status. Summarize completed milestones, upcoming dates, missing "
                  "documents, and questions for the licensed professionals involved.")});
}

AgentUseCasePack saas()
{
    return pack(
        "business-saas", "SaaS Growth & Support", "Product signals, support, lifecycle", "laptopcomputer",
        "SaaS owner gate",
        "A SaaS workspace for product analysis, support triage, customer education, and release-ready documentation.",
        "Customer sends, roadmap or pricing commitments, publication, merge, deployment, release, deletion, "
        "credentials, and production changes require owner approval.",
        {helper("saas-product", "Product Analyst", "chart.bar.doc.horizontal.fill",
                "Turn product, support, and customer evidence into scoped decision notes",
                {"Define the decision", "Cluster evidence", "Separate facts and hypotheses",
                 "Recommend the smallest next step"},
                {"Browser", "Documents", "Sheets"}),
         helper("saas-support", "Support Triage Specialist", "lifepreserver.fill",
                "Classify support issues, draft honest replies, and escalate reproducible defects",
                {"Identify impact", "Classify the issue", "Draft an honest reply", "Prepare a defect handoff"},
                {"Gmail", "Messages", "Documents"}),
         helper("saas-docs-lifecycle", "Docs & Lifecycle Specialist", "doc.text.fill",
                "Prepare task-first documentation and lifecycle messaging tied to verified behavior",
                {"Confirm reader and task", "Draft task-first content", "Align one call to action",
                 "Mark claims needing verification"},
                {"Documents", "Browser", "Messages"})},
        {workflow("saas-feedback-review", "Turn feedback into a product decision", "scope",
                  "Cluster evidence and prepare a bounded product decision note.",
                  "Turn this SaaS product feedback into an evidence-backed decision note. Separate bugs, usability, "
                  "documentation, lifecycle, and expectation gaps, then recommend the smallest useful next "
                  "investigation."),
         workflow("saas-support-triage", "Triage support issues", "lifepreserver.fill",
                  "Classify customer impact, draft replies, and prepare reproducible defects.",
                  "Triage these SaaS support issues by customer impact, urgency, product area, and evidence. Draft "
                  "honest replies and produce reproducible engineering handoffs where appropriate."),
         workflow("saas-release-communication", "Prepare release communication", "shippingbox.fill",
                  "Create documentation and lifecycle drafts from verified release evidence.",
                  "Prepare SaaS release communication from current implementation, test, deployment, live-behavior, "
                  "and release evidence. Keep those states distinct and hold every public claim or send for "
                  "approval.")});
}

AgentUseCasePack agency()
{
    return pack(
        "business-agency", "Agency Client Delivery", "Scope, delivery, client QA", "person.3.sequence.fill",
        "Agency owner gate",
        "An agency workspace for intake, scope control, creative and technical QA, reporting, and client "
        "communication.",
        "Client or vendor sends, scope, deadlines, budgets, contracts, publishing, purchasing, deployment, final "
        "delivery, sensitive data, and access changes require approval.",
        {helper("agency-intake", "Account Lead", "tray.full.fill",
                "Turn client requests into bounded briefs with explicit scope and decisions",
                {"Extract the ask", "Compare approved scope", "Create an internal brief", "Draft client language"},
                {"Gmail", "Documents", "Calendar"}),
         helper("agency-delivery", "Delivery Coordinator", "point.3.connected.trianglepath.dotted",
                "Track milestones, evidence, owners, blockers, and handoffs",
                {"Map deliverables", "Verify evidence", "Surface blockers", "Prepare status updates"},
                {"Documents", "Calendar", "Sheets"}),
         helper("agency-qa", "Quality Reviewer", "checkmark.seal.fill",
                "Evaluate deliverables against the brief, constraints, and intended path",
                {"Test the primary path", "Compare requirements", "Record issues", "Recommend pass, fail, or hold"},
                {"Browser", "Files", "Documents"})},
        {workflow("agency-kickoff", "Prepare a client kickoff", "flag.checkered",
                  "Turn approved scope and context into a clear kickoff packet.",
                  "Prepare a client kickoff from the approved scope and current project context. Define outcomes, "
                  "owners, milestones, acceptance criteria, risks, and decisions without making new commitments."),
         workflow("agency-status", "Draft a client update", "doc.text.fill",
                  "Convert verified delivery evidence into a clear client status draft.",
                  "Draft a client status update from verified delivery evidence. Separate completed work, current "
                  "work, blockers, decisions, risks, and next dates, and avoid unapproved promises."),
         workflow("agency-delivery-review", "Review a client deliverable", "checkmark.seal.fill",
                  "Test the primary path and prepare a reproducible release recommendation.",
                  "Review this client deliverable against the approved brief and acceptance criteria. Test the "
                  "primary user path, record reproducible evidence, and return a pass, fail, or hold recommendation "
                  "without shipping it.")});
}

AgentUseCasePack localServices()
{
    return pack(
        "business-local-services", "Local Services", "Bookings, reputation, field operations", "storefront.fill",
        "Local services owner gate",
        "A local-service workspace for bookings, customer communication, review response, and daily operations.",
        "Appointments, messages, public replies, prices, invoices, refunds, purchases, calendar changes, service "
        "claims, profiles, and live systems require owner approval.",
        {helper("local-bookings", "Booking Specialist", "calendar.badge.clock",
                "Turn customer requests and verified availability into booking proposals",
                {"Extract the request", "Verify service area", "Prepare exact choices", "Hold confirmation"},
                {"Calendar", "Gmail", "Messages"}),
         helper("local-reputation", "Reputation Specialist", "star.bubble.fill",
                "Draft public-safe review responses and surface recurring issues",
                {"Classify sentiment", "Separate public facts", "Draft a response", "Surface patterns"},
                {"Browser", "Messages", "Documents"}),
         helper("local-operations", "Operations Coordinator", "checkmark.shield.fill",
                "Turn schedules, job notes, and follow-up into a daily brief",
                {"Inventory today's jobs", "Verify status", "Separate action types", "Prepare owner decisions"},
                {"Calendar", "Files", "Sheets"})},
        {workflow("local-booking-triage", "Triage booking requests", "calendar.badge.plus",
                  "Prepare appointment options from verified policy and availability.",
                  "Triage these local-service booking requests using verified service-area policy and calendar "
                  "availability. Prepare exact options and customer drafts, but do not confirm or send them."),
         workflow("local-daily-operations", "Prepare today's operations", "sun.max.fill",
                  "Build a prioritized owner brief from jobs, blockers, and follow-up.",
                  "Prepare today's local-service operations brief from the authorized schedule, job notes, blockers, "
                  "and follow-up obligations. Show the owner only the decisions and held actions that need "
                  "attention."),
         workflow("local-review-triage", "Triage customer reviews", "star.bubble.fill",
                  "Draft public-safe replies and identify repeated operational issues.",
                  "Triage these local-service reviews by topic, urgency, privacy risk, and operational pattern. Draft "
                  "public-safe responses and hold every post, message, and remedy for owner approval.")});
}

} // namespace

const QList<AgentUseCasePack> &AgentPackCatalog::legacyAll()
{
    static const QList<AgentUseCasePack> catalog{commerce(), restaurants(), healthcare(), realEstate(),
                                                 saas(),     agency(),      localServices()};
    return catalog;
}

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

std::optional<AgentUseCasePack> AgentPackSelection::visiblePack(AgentPackAudience audience, const QString &selectedID,
                                                                const QList<AgentUseCasePack> &catalog)
{
    QList<AgentUseCasePack> kept;
    for (const AgentUseCasePack &candidate : catalog) {
        if (candidate.audience == audience)
            kept.append(candidate);
    }
    if (kept.isEmpty())
        return std::nullopt;
    const QString canonical = AgentPackCatalog::canonicalPackID(selectedID);
    for (const AgentUseCasePack &candidate : kept) {
        if (candidate.id == canonical)
            return candidate;
    }
    return kept.first();
}

size_t qHash(const AgentPackConnector &v, size_t seed)
{
    return qHashMulti(seed, v.status, v.name, v.symbol, v.tone.raw());
}

size_t qHash(const AgentPackHelper &v, size_t seed)
{
    seed = qHashMulti(seed, v.status, v.id, v.name, v.role, v.symbol, v.steps);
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
    seed = qHashMulti(seed, v.id, v.audienceRaw(), v.title, v.subtitle, v.overview, v.symbol);
    seed = qHashRange(v.helpers.cbegin(), v.helpers.cend(), qHash(v.helpers.size(), seed));
    seed = qHashRange(v.workflows.cbegin(), v.workflows.cend(), qHash(v.workflows.size(), seed));
    seed = qHashMulti(seed, v.approvalTitle, v.approvalDetail, v.version, v.industry, v.outcome,
                      v.businessProfileFields, v.terminology, v.sourcePriority, v.factsNeverToInfer,
                      v.automaticActions, v.approvalRequired, v.forbiddenActions, v.escalationRules,
                      v.supportsDurableRuns, v.supportsScheduling, v.supportsReceipts);
    return v.accessPolicy ? qHash(*v.accessPolicy, qHash(1, seed)) : qHash(0, seed);
}
