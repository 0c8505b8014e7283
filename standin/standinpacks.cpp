/*
 * Builds the agent pack manifest as one compact JSON document from literals compiled into the
 * program. Small builders each turn their arguments into a JSON object and fill the remaining keys
 * with fixed values; agentPackManifest() nests their results, helpers and workflows inside packs
 * and packs inside the envelope. Nothing is kept between calls and no input is read, so repeated
 * calls give the same bytes. QJsonObject sorts its keys, so the order in which keys are written
 * here does not show in the output.
 */
#include "standinpacks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Standin {

namespace {

// Turns a braced list of literals into a JSON array, reading them as UTF-8 and keeping their
// order. An empty list gives an empty array rather than null, which lets a helper without
// connectors pass {} for connectorIds.
QJsonArray strings(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

// Fills only what differs between helpers. The other lists are written as empty arrays instead of
// being left out, so a reader finds the same keys with the same types in each helper. The values
// in connectorIds should be ids from the connectors of the pack that holds the helper; nothing
// here checks that.
QJsonObject helper(const char *id, const char *name, const char *symbol, const char *role,
                   std::initializer_list<const char *> procedure, std::initializer_list<const char *> connectorIds)
{
    return QJsonObject{
        {QStringLiteral("id"), QString::fromUtf8(id)},
        {QStringLiteral("name"), QString::fromUtf8(name)},
        {QStringLiteral("symbol"), QString::fromUtf8(symbol)},
        {QStringLiteral("role"), QString::fromUtf8(role)},
        {QStringLiteral("useWhen"), QJsonArray()},
        {QStringLiteral("doNotUseWhen"), QJsonArray()},
        {QStringLiteral("requiredInputs"), QJsonArray()},
        {QStringLiteral("procedure"), strings(procedure)},
        {QStringLiteral("outputContract"), QJsonArray()},
        {QStringLiteral("qualityChecks"), strings({"Quote only verified facts"})},
        {QStringLiteral("successCriteria"), QJsonArray()},
        {QStringLiteral("connectorIds"), strings(connectorIds)},
        {QStringLiteral("approvalRequired"), QJsonArray()},
        {QStringLiteral("forbidden"), QJsonArray()},
    };
}

// Follows the same scheme as helper(): keys without content stay present as empty arrays. Since
// helperIds is one of them, a workflow built here names no helper, even when its pack has some.
QJsonObject workflow(const char *id, const char *title, const char *symbol, const char *summary,
                     const char *starterPrompt)
{
    return QJsonObject{
        {QStringLiteral("id"), QString::fromUtf8(id)},
        {QStringLiteral("title"), QString::fromUtf8(title)},
        {QStringLiteral("symbol"), QString::fromUtf8(symbol)},
        {QStringLiteral("summary"), QString::fromUtf8(summary)},
        {QStringLiteral("helperIds"), QJsonArray()},
        {QStringLiteral("intake"), QJsonArray()},
        {QStringLiteral("steps"), QJsonArray()},
        {QStringLiteral("expectedOutputs"), QJsonArray()},
        {QStringLiteral("completionCriteria"), strings({"Owner reviewed the draft"})},
        {QStringLiteral("failureStates"), QJsonArray()},
        {QStringLiteral("starterPrompt"), QString::fromUtf8(starterPrompt)},
    };
}

// Wraps ready-made connectors, helpers and workflows in the parts that all packs share. Outcome,
// execution flags, profile fields, domain context and boundaries are fixed here, so a change to
// one of them shows in the bakery and the household pack alike. An argument is needed for anything
// that must differ between packs.
QJsonObject pack(const char *id, const char *audience, const char *industry, const char *title, const char *symbol,
                 const char *summary, QJsonArray connectors, QJsonArray helpers, QJsonArray workflows)
{
    return QJsonObject{
        {QStringLiteral("id"), QString::fromUtf8(id)},
        {QStringLiteral("version"), 3},
        {QStringLiteral("audience"), QString::fromUtf8(audience)},
        {QStringLiteral("industry"), QString::fromUtf8(industry)},
        {QStringLiteral("title"), QString::fromUtf8(title)},
        {QStringLiteral("symbol"), QString::fromUtf8(symbol)},
        {QStringLiteral("outcome"), QStringLiteral("Keep daily operations moving with owner-approved drafts.")},
        {QStringLiteral("summary"), QString::fromUtf8(summary)},
        {QStringLiteral("execution"),
         QJsonObject{{QStringLiteral("durableRuns"), true},
                     {QStringLiteral("scheduling"), false},
                     {QStringLiteral("receipts"), true}}},
        {QStringLiteral("businessProfileFields"), strings({"Business name", "Opening hours"})},
        {QStringLiteral("domainContext"),
         QJsonObject{{QStringLiteral("terminology"), strings({"par level", "pre-order"})},
                     {QStringLiteral("sourcePriority"), strings({"Owner notes"})},
                     {QStringLiteral("factsNeverToInfer"), strings({"Allergen content"})}}},
        {QStringLiteral("connectors"), connectors},
        {QStringLiteral("boundaries"),
         QJsonObject{{QStringLiteral("automatic"), strings({"Draft replies"})},
                     {QStringLiteral("approvalRequired"),
                      strings({"Customer sends need approval.", "Price changes need approval.",
                               "Purchases need approval.", "Refunds need approval."})},
                     {QStringLiteral("forbidden"), strings({"Deleting orders"})},
                     {QStringLiteral("escalation"), strings({"Complaints about safety go to the owner"})}}},
        {QStringLiteral("helpers"), helpers},
        {QStringLiteral("workflows"), workflows},
    };
}

} // namespace

QByteArray agentPackManifest()
{
    // The ids here are the ones the bakery helpers refer to: "bakery-orders" uses both,
    // "bakery-bake-plan" only "shopify". Renaming one means renaming it in those helpers too.
    const QJsonArray connectors{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("gmail")}, {QStringLiteral("name"), QStringLiteral("Gmail")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("shopify")},
                    {QStringLiteral("name"), QStringLiteral("Shopify")}},
    };
    // The two packs cover both shapes a reader has to handle: the business pack has connectors,
    // two helpers and a workflow, while the personal one has a single helper and empty arrays for
    // connectors and workflows.
    const QJsonArray packs{
        pack("business-bakery", "business", "food_and_beverage", "Bakery", "birthday.cake.fill",
             "A bakery team for pre-orders, daily bakes and customer replies.", connectors,
             QJsonArray{helper("bakery-orders", "Pre-orders", "list.bullet.clipboard", "Collect and confirm pre-orders",
                               {"Read requests", "Check capacity", "Draft confirmation"}, {"gmail", "shopify"}),
                        helper("bakery-bake-plan", "Bake Plan", "oven.fill", "Plan the day's bakes from orders",
                               {"Count orders", "Plan batches"}, {"shopify"})},
             QJsonArray{workflow("bakery-tomorrow", "Plan tomorrow's bake", "calendar",
                                 "Turn pre-orders into a bake plan.",
                                 "Plan tomorrow's bake from the confirmed pre-orders and flag shortages.")}),
        pack("personal-household", "personal", "household", "Household", "house.fill", "Helpers for household admin.",
             QJsonArray(),
             QJsonArray{helper("household-bills", "Bills", "doc.text.fill", "Track bills and due dates",
                               {"List bills", "Flag due dates"}, {})},
             QJsonArray()),
    };
    // The packs sit beside the version fields in an object, not at the top level, and the compact
    // form adds no line breaks or indentation.
    return QJsonDocument(QJsonObject{{QStringLiteral("ok"), true},
                                     {QStringLiteral("schemaVersion"), 1},
                                     {QStringLiteral("contentVersion"), QStringLiteral("standin-2026.12")},
                                     {QStringLiteral("packs"), packs}})
        .toJson(QJsonDocument::Compact);
}

} // namespace Standin
