// The connector rules without a store: the session fence, the wire format, the mapping
// tables with their aliases, the catalog and filters, link vetting, the callback page and
// the path segment of a connector id.

#include "connectors/connectorrules.h"
#include "connectors/connectorsessionfence.h"
#include "foundation/urlpath.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// The status text follows the connected flag, so the two cannot disagree in these items. Fields
// not set here, such as the tone and the last sync line, keep their defaults.
ConnectorItem item(const QString &id, const QString &name, const QString &category, bool connected)
{
    ConnectorItem c;
    c.id = id;
    c.name = name;
    c.category = category;
    c.isConnected = connected;
    c.connectionStatus = connected ? QStringLiteral("connected") : QStringLiteral("disconnected");
    return c;
}

// The seventeen catalog slugs plus two the catalog does not know, in service order.
QList<ConnectorItem> catalogList()
{
    // The expected lists in the filter and section tests rely on this order and on these flags.
    // Six entries are connected (gmail, browser, sheets, calendar, github, zendesk), which leaves
    // thirteen of nineteen available.
    return {
        item("gmail", "Gmail", "email", true),
        item("slack", "Slack", "messaging", false),
        item("notion", "Notion", "productivity", false),
        item("chrome", "Chrome", "browser", false),
        item("browser", "Browser", "browser", true),
        item("drive", "Google Drive", "files", false),
        item("docs", "Docs", "documents", false),
        item("sheets", "Google Sheets", "data", true),
        item("slides", "Slides", "documents", false),
        item("pdf", "PDF", "documents", false),
        item("calendar", "Google Calendar", "calendar", true),
        item("github", "GitHub", "development", true),
        item("shopify", "Shopify", "commerce", false),
        item("stripe", "Stripe", "payments", false),
        item("quickbooks", "QuickBooks", "accounting", false),
        item("meta", "Meta Ads", "marketing", false),
        item("whatsapp", "WhatsApp", "messaging", false),
        item("hubspot", "HubSpot", "CRM", false),
        item("zendesk", "Zendesk", "CRM", true),
    };
}

// Reduces items to their ids, so one comparison checks both membership and order.
QStringList ids(const QList<ConnectorItem> &items)
{
    QStringList out;
    for (const ConnectorItem &c : items)
        out.append(c.id);
    return out;
}

// The origins the callback tests accept: one https origin on its default port and one loopback
// origin with an explicit port. Both results are dereferenced without a check, so the two URLs
// must stay ones that fromUrl accepts.
QList<WorkspaceOrigin> trusted()
{
    return {*WorkspaceOrigin::fromUrl(QUrl("https://app.kov.ai")),
            *WorkspaceOrigin::fromUrl(QUrl("http://127.0.0.1:8787"))};
}

// Passed to the host check as an argument, so those cases do not depend on the hosts set for the
// build. The entries are lower case, as QUrl reports hosts.
const QStringList testProviderHosts{"connect.example.dev", "app.example.dev", "backend.example.dev"};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The names in QFETCH must match the column names, and the values of a row must
// follow the column order and types.
class TestConnectorRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Session fence

    void fenceTransitions_data()
    {
        QTest::addColumn<QStringList>("steps"); // "-" is an absent key
        // One flag per step, read by the same index, so both lists in a row need the same length.
        QTest::addColumn<QList<bool>>("changed");
        QTest::addColumn<QString>("finalKey"); // "-" for absent
        QTest::newRow("same key in other case and blanks")
            << QStringList{"  Ada@Example.COM\n", "ada@example.com"} << QList<bool>{true, false} << "ada@example.com";
        QTest::newRow("absent on a fresh fence") << QStringList{"-"} << QList<bool>{false} << "-";
        QTest::newRow("blanks on a fresh fence") << QStringList{"  \n"} << QList<bool>{false} << "-";
        // A key of blanks counts as no key. After a real key that is a change, while on a fresh
        // fence, as in the row above, it is none.
        QTest::newRow("blanks sign out") << QStringList{"ada@example.com", " \t"} << QList<bool>{true, true} << "-";
        // Returning to a@x is a third change, although the final key equals the first one.
        QTest::newRow("switch and back") << QStringList{"a@x", "b@x", "a@x"} << QList<bool>{true, true, true} << "a@x";
    }
    void fenceTransitions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, changed);
        QFETCH(QString, finalKey);
        ConnectorSessionFence fence;
        QVERIFY(!fence.accountKey);
        // Starts with the generation of the fresh fence, so a later period may not reuse that one
        // either.
        QList<QUuid> generations{fence.generation};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QUuid before = fence.generation;
            // Only "-" becomes an absent key. A string of blanks is passed on as it is, so that
            // the fence itself has to treat it as absent.
            const std::optional<QString> key = steps[i] == "-" ? std::nullopt : std::optional<QString>(steps[i]);
            QCOMPARE(fence.transition(key), changed[i]);
            // The return value and the generation must tell the same story: a new generation
            // exactly when a change is reported, and an untouched one otherwise.
            QCOMPARE(fence.generation != before, changed[i]);
            if (changed[i]) {
                // Comparing with the previous generation would miss one that comes back later, so
                // each new generation is checked against all earlier ones.
                QVERIFY(!generations.contains(fence.generation));
                generations.append(fence.generation);
            }
        }
        QCOMPARE(fence.accountKey.value_or("-"), finalKey);
    }

    void snapshotOfAnEarlierPeriodNeverMatchesAgain()
    {
        ConnectorSessionFence fence;
        fence.transition(QStringLiteral("a@x"));
        const auto first = fence.snapshot();
        QVERIFY(fence.matches(first));
        fence.transition(QStringLiteral("b@x"));
        fence.transition(QStringLiteral("a@x"));
        // The keys are equal again at this point, so only the generation can make the old snapshot
        // fail. Work begun in the first a@x period therefore stays distinguishable from work of
        // the second.
        QCOMPARE(fence.accountKey, first.accountKey);
        QVERIFY(!fence.matches(first));
    }

    void snapshotWithAndWithoutKeyDiffer()
    {
        ConnectorSessionFence fence;
        // Built by hand with the fence's current generation, so that the key is the only thing
        // that varies in this test.
        const ConnectorSessionFence::Snapshot keyless{std::nullopt, fence.generation};
        QVERIFY(fence.matches(keyless));
        const ConnectorSessionFence::Snapshot keyed{QStringLiteral("a@x"), fence.generation};
        QVERIFY(!fence.matches(keyed));
        fence.transition(QStringLiteral("a@x"));
        // The generation is current but the key is missing, the reverse of the keyed case above. A
        // match needs both parts to agree, and an absent key does not act as a wildcard.
        QVERIFY(!fence.matches({std::nullopt, fence.generation}));
    }

    void accountKey_data()
    {
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<QString>("key"); // "-" for none
        // Builds a signed-in state in which only the e-mail varies, since the account key is
        // derived from it.
        const auto signedIn = [](const QString &email) {
            return WorkspaceSessionState::authenticated(
                {QStringLiteral("id-1"), QStringLiteral("Ada"), email, QStringLiteral("email")});
        };
        // The key comes out trimmed and in lower case, the same form the fence stores, so both
        // sides can be compared directly.
        QTest::newRow("signed in") << signedIn(" Ada@Example.com\n") << "ada@example.com";
        // Being signed in is not enough: without a usable e-mail there is no key, just as in the
        // three states below that carry no user.
        QTest::newRow("blank e-mail") << signedIn("  ") << "-";
        QTest::newRow("empty e-mail") << signedIn("") << "-";
        QTest::newRow("checking") << WorkspaceSessionState::checking() << "-";
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << "-";
        QTest::newRow("unavailable") << WorkspaceSessionState::unavailable(QStringLiteral("down")) << "-";
    }
    void accountKey()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(QString, key);
        QCOMPARE(ConnectorRules::connectorAccountKey(state).value_or("-"), key);
    }

    // ---- Envelopes

    void listEnvelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // Leaves out reason, error and connectionStatus, which shows that these fields may be
        // missing.
        QTest::newRow("minimal") << QByteArray(
            R"({"ok":true,"configured":true,"available":true,"connectedCount":1,"connectors":[{"slug":"gmail","name":"Gmail","category":"email","status":"connected"}]})")
                                 << true;
        // An explicit null is accepted for an optional field, just like a field that is left out.
        QTest::newRow("null optionals") << QByteArray(
            R"({"ok":true,"configured":true,"available":true,"reason":null,"error":null,"connectedCount":0,"connectors":[{"slug":"a","name":"A","category":"c","status":"x","connectionStatus":null}]})")
                                        << true;
        // The count is required even when the connector list is empty; it is not derived from the
        // list.
        QTest::newRow("no connectedCount")
            << QByteArray(R"({"ok":true,"configured":true,"available":true,"connectors":[]})") << false;
        // One incomplete connector makes the whole envelope fail; it is not dropped from the list
        // with the rest kept.
        QTest::newRow("connector without category") << QByteArray(
            R"({"ok":true,"configured":true,"available":true,"connectedCount":0,"connectors":[{"slug":"a","name":"A","status":"x"}]})")
                                                    << false;
        // 1.5 is a valid JSON number but not a whole one, and it is refused instead of being
        // rounded.
        QTest::newRow("fractional count")
            << QByteArray(R"({"ok":true,"configured":true,"available":true,"connectedCount":1.5,"connectors":[]})")
            << false;
        QTest::newRow("not json") << QByteArray("<html>") << false;
        // Valid JSON, but the top level has to be an object.
        QTest::newRow("array") << QByteArray("[]") << false;
    }
    void listEnvelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QCOMPARE(DesktopConnectorEnvelope::fromJson(body).ok(), decodes);
    }

    void actionEnvelope()
    {
        const auto accepted = DesktopConnectorActionEnvelope::fromJson(
            R"({"ok":true,"redirectUrl":"https:\/\/x\/y","alreadyConnected":null})");
        QVERIFY(accepted);
        QCOMPARE(accepted->redirectUrl.value_or(QString()), QStringLiteral("https://x/y"));
        QVERIFY(!accepted->alreadyConnected);
        const QByteArray withoutOk = R"({"redirectUrl":"https:\/\/x"})";
        // A string is not converted to a bool, so "yes" fails just like a missing ok.
        const QByteArray wrongType = R"({"ok":"yes"})";
        const QByteArray refused = R"({"ok":false,"error":"Nope."})";
        const QByteArray errorWithoutOk = R"({"error":"no ok"})";
        QVERIFY(!DesktopConnectorActionEnvelope::fromJson(withoutOk));
        QVERIFY(!DesktopConnectorActionEnvelope::fromJson(wrongType));
        QCOMPARE(ConnectorRules::actionErrorText(refused).value_or(QString()), QStringLiteral("Nope."));
        // The body does hold an error text, but without ok it is not an action envelope, so no
        // text is taken from it.
        QVERIFY(!ConnectorRules::actionErrorText(errorWithoutOk));
    }

    // ---- Mapping

    void symbol_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("symbol");
        // An empty category shows that the slug alone decides here.
        QTest::newRow("gmail") << "gmail"
                               << ""
                               << "envelope.fill";
        // Slugs are compared with their case, so "Gmail" misses the entry for "gmail". Its
        // category "email" does not contain "data", which leaves the general fallback symbol.
        QTest::newRow("capital Gmail") << "Gmail"
                                       << "email"
                                       << "point.3.connected.trianglepath.dotted";
        // The slug misses again, but now the category contains "data" in some case, and that is
        // tried before the general fallback.
        QTest::newRow("capital Gmail, data") << "Gmail"
                                             << "Big Data"
                                             << "cylinder.fill";
        // The tables match exactly: a slug they do not name gets the fallbacks.
        QTest::newRow("googledrive is no table's slug") << "googledrive"
                                                        << ""
                                                        << "point.3.connected.trianglepath.dotted";
        QTest::newRow("drive") << "drive"
                               << ""
                               << "folder.fill";
        QTest::newRow("googlecalendar is no table's slug") << "googlecalendar"
                                                           << ""
                                                           << "point.3.connected.trianglepath.dotted";
        QTest::newRow("calendar") << "calendar"
                                  << ""
                                  << "calendar";
        QTest::newRow("googlesheets is no table's slug, data") << "googlesheets"
                                                               << "data"
                                                               << "cylinder.fill";
        QTest::newRow("sheets") << "sheets"
                                << ""
                                << "tablecells.fill";
        QTest::newRow("github") << "github"
                                << ""
                                << "chevron.left.forwardslash.chevron.right";
        QTest::newRow("teams") << "microsoft_teams"
                               << ""
                               << "bubble.left.and.bubble.right.fill";
        QTest::newRow("wix") << "wix"
                             << ""
                             << "cart.fill";
        QTest::newRow("stripe") << "stripe"
                                << ""
                                << "creditcard.fill";
        QTest::newRow("canva") << "canva"
                               << ""
                               << "paintbrush.fill";
        // The slug is known and the category is "data". The slug wins, so the category is
        // consulted only for slugs the table lacks.
        QTest::newRow("heygen") << "heygen"
                                << "data"
                                << "video.fill";
        // The word may stand anywhere in the category and in any case: "Cloud DATA warehouse" is
        // enough.
        QTest::newRow("unknown, DATA") << "snowflake"
                                       << "Cloud DATA warehouse"
                                       << "cylinder.fill";
        QTest::newRow("unknown") << "linear"
                                 << "project"
                                 << "point.3.connected.trianglepath.dotted";
    }
    void symbol()
    {
        QFETCH(QString, slug);
        QFETCH(QString, category);
        QFETCH(QString, symbol);
        QCOMPARE(ConnectorRules::connectorSymbol(slug, category), symbol);
    }

    void status_data()
    {
        QTest::addColumn<QString>("status");
        // The marker keeps an absent provider text apart from an empty one, which is a row of its
        // own.
        QTest::addColumn<QString>("provider"); // "-" for none
        QTest::addColumn<QString>("line");
        QTest::newRow("connected") << "connected"
                                   << "-"
                                   << "Connected";
        // Only this status shows the provider's text. "Continue " takes nine characters, so the
        // middle dot sits at index 9, the position tested below.
        QTest::newRow("action with provider text") << "action_required"
                                                   << "Pick Pages" << QString::fromUtf8("Continue \u00B7 Pick Pages");
        // An empty text is treated like an absent one; otherwise the line would end in a dangling
        // separator.
        QTest::newRow("action, empty provider") << "action_required"
                                                << ""
                                                << "Continue setup";
        QTest::newRow("action, no provider") << "action_required"
                                             << "-"
                                             << "Continue setup";
        // The provider text "x" is present but does not appear, because this status has a fixed
        // line.
        QTest::newRow("setup") << "setup_required"
                               << "x"
                               << "Sign-in connection coming soon";
        QTest::newRow("unavailable") << "unavailable"
                                     << "-"
                                     << "Unavailable in this project";
        QTest::newRow("disconnected") << "disconnected"
                                      << "-"
                                      << "Not connected";
        // The status is matched with its case, so "Connected" falls through to the same line as an
        // unknown status such as "pending".
        QTest::newRow("capital Connected") << "Connected"
                                           << "-"
                                           << "Not connected";
        QTest::newRow("other") << "pending"
                               << "-"
                               << "Not connected";
    }
    void status()
    {
        QFETCH(QString, status);
        QFETCH(QString, provider);
        QFETCH(QString, line);
        const auto providerStatus = provider == "-" ? std::nullopt : std::optional<QString>(provider);
        QCOMPARE(ConnectorRules::connectorStatus(status, providerStatus), line);
        // The separator is a space, U+00B7 and a space.
        if (line.startsWith("Continue \u00B7"))
            QCOMPARE(line.at(9), QChar(0x00B7));
    }

    void tone_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("tone");
        // Unlike slugs and statuses, categories are matched without regard to case here.
        QTest::newRow("EMAIL") << "EMAIL" << int(AccentTone::Clay);
        // Two words of the category could pick a tone. Clay is also the result for email alone, so
        // the position in the table decides and not the order of the words: design comes first in
        // this text.
        QTest::newRow("design and email: earlier row wins") << "design email" << int(AccentTone::Clay);
        QTest::newRow("project") << "Project tools" << int(AccentTone::Green);
        // The category only has to contain the word: "payments" matches through "payment", as
        // "Project tools" does through "project".
        QTest::newRow("payment") << "payments" << int(AccentTone::Gold);
        QTest::newRow("infrastructure") << "infrastructure" << int(AccentTone::Slate);
        QTest::newRow("video") << "Video" << int(AccentTone::Mint);
        // Blue is the tone when no word matches.
        QTest::newRow("none") << "crm" << int(AccentTone::Blue);
    }
    void tone()
    {
        QFETCH(QString, category);
        QFETCH(int, tone);
        QCOMPARE(int(ConnectorRules::connectorTone(category).value()), tone);
    }

    void rowFromRemoteRecord()
    {
        // The count of 5 disagrees with the two rows on purpose, so the detail line at the end
        // shows which of the two it uses.
        const auto envelope = DesktopConnectorEnvelope::fromJson(
            R"({"ok":true,"configured":true,"available":true,"connectedCount":5,"connectors":[
                {"slug":"github","name":"GitHub","category":"development","status":"action_required","connectionStatus":"Choose repositories"},
                {"slug":"Gmail","name":"Gmail","category":"email","status":"Connected"}]})");
        QVERIFY(envelope);
        const QList<ConnectorItem> rows = ConnectorRules::connectorItems(*envelope);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, QStringLiteral("github"));
        // The record's connectionStatus is the provider text and ends up in lastSync, composed
        // with the status line.
        QCOMPARE(rows[0].lastSync, QString::fromUtf8("Continue \u00B7 Choose repositories"));
        // The item's connectionStatus holds the record's status, not the record's field of the
        // same name. The two are easily confused when the mapping is changed.
        QCOMPARE(rows[0].connectionStatus, QStringLiteral("action_required"));
        QCOMPARE(rows[0].tone, AccentTone(AccentTone::Slate));
        // The status "Connected" has a capital, so the row does not count as connected, in line
        // with the status table.
        QVERIFY(!rows[1].isConnected);
        // The count is the service's, not the rows'.
        QCOMPARE(ConnectorRules::listDetail(*envelope, false), QStringLiteral("5 of 2 accounts connected."));
    }

    void listDetail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<QString>("line");
        QTest::newRow("not configured") << QByteArray(
            R"({"ok":true,"configured":false,"available":true,"connectedCount":0,"connectors":[]})")
                                        << false << "Composio server setup is required.";
        // Every condition applies at once: not configured, not available and awaiting. The missing
        // configuration is looked at first, and the service's reason replaces the built-in
        // sentence.
        QTest::newRow("not configured, reason") << QByteArray(
            R"({"ok":true,"configured":false,"available":false,"reason":"Set the key.","connectedCount":0,"connectors":[]})")
                                                << true << "Set the key.";
        QTest::newRow("not available") << QByteArray(
            R"({"ok":true,"configured":true,"available":false,"connectedCount":0,"connectors":[]})")
                                       << false << "Composio is temporarily unavailable.";
        // The sign-in hint shows only once the service is configured and available. Without
        // awaiting, the same body would give the count line that rowFromRemoteRecord checks.
        QTest::newRow("awaiting") << QByteArray(
            R"({"ok":true,"configured":true,"available":true,"connectedCount":0,"connectors":[]})")
                                  << true
                                  << "Finish sign-in in your browser, including choosing the pages or permissions to "
                                     "share. Kov AI will confirm when the connection is ready.";
    }
    void listDetail()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, awaiting);
        QFETCH(QString, line);
        const auto envelope = DesktopConnectorEnvelope::fromJson(body);
        QVERIFY(envelope);
        QCOMPARE(ConnectorRules::listDetail(*envelope, awaiting), line);
    }

    // ---- Catalog and filters

    void visible_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // The search text is trimmed and compared without case, so "  SLACK \n" works like
        // "slack".
        QTest::newRow("slack in capitals with blanks") << "  SLACK \n"
                                                       << "all"
                                                       << "all" << QStringList{"slack"};
        // None of the names or categories in the list contain "draft", so these hits must come
        // from text that the catalog adds.
        QTest::newRow("draft through capability texts") << "draft"
                                                        << "all"
                                                        << "all" << QStringList{"gmail", "slides", "whatsapp"};
        // Stripe and QuickBooks have the categories payments and accounting. They are found
        // because their section is Commerce.
        QTest::newRow("commerce through the section") << "commerce"
                                                      << "all"
                                                      << "all" << QStringList{"shopify", "stripe", "quickbooks"};
        // The name "Google Drive" contains a blank, so the joined spelling does not match it.
        QTest::newRow("slug alone finds nothing") << "googledrive"
                                                  << "all"
                                                  << "all" << QStringList{};
        QTest::newRow("drive gets its catalog text") << "drive files"
                                                     << "all"
                                                     << "all" << QStringList{"drive"};
        // Calendar is connected and whatsapp is not; the filter "all" keeps both, so only the
        // scope narrows this list.
        QTest::newRow("personal") << ""
                                  << "personal"
                                  << "all" << QStringList{"calendar", "whatsapp"};
        // The raw value of a scope differs from its title: "torvane" is shown as "By Kov AI".
        QTest::newRow("connected by Kov AI") << ""
                                             << "torvane"
                                             << "connected" << QStringList{"gmail", "browser", "sheets"};
        // Both CRM connectors match the search, but zendesk is connected and the filter asks for
        // available ones, so hubspot remains.
        QTest::newRow("unknown slugs are business") << "crm"
                                                    << "workspace"
                                                    << "available" << QStringList{"hubspot"};
        QTest::newRow("available business")
            << ""
            << "workspace"
            << "available" << QStringList{"shopify", "stripe", "quickbooks", "meta", "hubspot"};
    }
    void visible()
    {
        QFETCH(QString, search);
        QFETCH(QString, scope);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        // Both fromRaw results are dereferenced without a check, so a row may use only raw values
        // that exist. A misspelt scope or filter would be undefined behaviour here, not a failed
        // comparison.
        QCOMPARE(ids(ConnectorRules::visibleConnectors(catalogList(), search, *ConnectorScope::fromRaw(scope),
                                                       *ConnectorFilter::fromRaw(filter))),
                 expected);
    }

    void sectionsFollowServiceOrderAndSkipFeatured()
    {
        // An empty search with the default scope and filter keeps connected and unconnected items
        // alike, which the expected lists below depend on.
        const QList<ConnectorItem> visible = ConnectorRules::visibleConnectors(catalogList(), {}, {}, {});
        // Sections appear in the order in which the items first need them. The name comes from the
        // catalog before the category: gmail has the category email but opens Messaging.
        QCOMPARE(ConnectorRules::sectionNames(visible),
                 (QStringList{"Messaging", "Productivity", "Featured", "Development", "Commerce", "Marketing", "CRM"}));
        QCOMPARE(ids(ConnectorRules::featuredConnectors(visible)),
                 (QStringList{"gmail", "slack", "notion", "chrome", "browser", "drive", "github", "shopify"}));
        // Gmail belongs to Messaging too, but featured connectors are left out of the section
        // members, so whatsapp is the only one here.
        QCOMPARE(ids(ConnectorRules::sectionMembers(visible, "Messaging")), QStringList{"whatsapp"});
        // A section name can be listed although its member list is empty, because sectionNames
        // also counts featured items and sectionMembers does not. Code that shows sections has to
        // cope with that.
        QVERIFY(ConnectorRules::sectionMembers(visible, "Featured").isEmpty());
        QVERIFY(ConnectorRules::sectionMembers(visible, "Development").isEmpty());
        // Two unknown slugs with one category share one section.
        QCOMPARE(ids(ConnectorRules::sectionMembers(visible, "CRM")), (QStringList{"hubspot", "zendesk"}));
        QCOMPARE(ids(ConnectorRules::installedConnectors(catalogList())),
                 (QStringList{"gmail", "browser", "sheets", "calendar", "github", "zendesk"}));
        // Available is the complement of installed: nineteen items less the six connected ones.
        QCOMPARE(ConnectorRules::availableConnectors(catalogList()).size(), 13);
    }

    void unknownConnectorEdges()
    {
        // A category of exactly "Featured" gets its own section, and is not featured.
        const QList<ConnectorItem> list{item("gmail", "Gmail", "email", false), item("odd", "Odd", "Featured", false),
                                        item("blank", "Blank", "", true)};
        // The item with the empty category adds no name. Messaging is listed because of gmail,
        // although gmail is featured and the section has no other member.
        QCOMPARE(ConnectorRules::sectionNames(list), (QStringList{"Messaging", "Featured"}));
        // Being featured depends on the connector and not on the section's title, so this member
        // stays in its section and is missing from the featured list.
        QCOMPARE(ids(ConnectorRules::sectionMembers(list, "Featured")), QStringList{"odd"});
        QCOMPARE(ids(ConnectorRules::featuredConnectors(list)), QStringList{"gmail"});
        // An empty category: in no section, but in the Installed rail.
        QCOMPARE(ids(ConnectorRules::installedConnectors(list)), QStringList{"blank"});
        QVERIFY(ConnectorRules::sectionNames({}).isEmpty());
    }

    void scopeAndFilterRawValues()
    {
        // Raw values are matched with their case, so "All" is not the scope "all". The same holds
        // for the filters below.
        QVERIFY(!ConnectorScope::fromRaw("All"));
        QCOMPARE(ConnectorScope(ConnectorScope::Torvane).title(), QStringLiteral("By Kov AI"));
        QCOMPARE(ConnectorFilter::fromRaw("available")->title(), QStringLiteral("Available"));
        QVERIFY(!ConnectorFilter::fromRaw("Connected"));
    }

    void emptyResultTexts()
    {
        // The trimmed search is quoted: "  zz \n" appears as zz between curly quotation marks.
        QCOMPARE(ConnectorRules::emptyResultsDescription("  zz \n"),
                 QString::fromUtf8("No connectors match \u201Czz\u201D. Try another name or clear the search."));
        // A search of blanks counts as none, so the text speaks of the scope and filter instead of
        // quoting nothing.
        QCOMPARE(ConnectorRules::emptyResultsDescription(" "),
                 QStringLiteral("No connectors match the selected scope and filter."));
        QCOMPARE(ConnectorRules::emptyResultsButtonTitle("x"), QStringLiteral("Clear search"));
        // The button follows the same rule as the description. If the two judged blanks
        // differently, the text could blame the filters while the button offered to clear the
        // search.
        QCOMPARE(ConnectorRules::emptyResultsButtonTitle("\n"), QStringLiteral("Show all connectors"));
    }

    void detailsCornerRadius_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("radius");
        QTest::newRow("studio") << "studio" << 4;
        QTest::newRow("cinematic") << "cinematic" << 8;
        QTest::newRow("quiet-aperture") << "quiet-aperture" << 6;
        QTest::newRow("glass") << "glass" << 10;
        QTest::newRow("dovi-monochrome") << "dovi-monochrome" << 10;
    }
    void detailsCornerRadius()
    {
        QFETCH(QString, theme);
        QFETCH(int, radius);
        QCOMPARE(ConnectorRules::detailsPanelCornerRadius(theme), radius);
    }

    void logos_data()
    {
        QTest::addColumn<QString>("id");
        // For a connector with a logo of its own the kind is its slug and the text is empty.
        // "document" and "letters" are the kinds that carry a text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("gmail") << "gmail"
                               << "gmail"
                               << "";
        QTest::newRow("drive") << "drive"
                               << "drive"
                               << "";
        QTest::newRow("docs") << "docs"
                              << "document"
                              << "D";
        // Slugs that are not in the table get their first two characters in capitals, so
        // "googledrive" becomes "GO".
        QTest::newRow("googledrive is no table's slug") << "googledrive"
                                                        << "letters"
                                                        << "GO";
        QTest::newRow("googledocs is no table's slug") << "googledocs"
                                                       << "letters"
                                                       << "GO";
        QTest::newRow("pdf") << "pdf"
                             << "document"
                             << "PDF";
        // The lookup respects case, so "Gmail" gets letters and not the logo of "gmail".
        QTest::newRow("capital Gmail") << "Gmail"
                                       << "letters"
                                       << "GM";
        // The whole slug has to match; beginning with "drive" is not enough.
        QTest::newRow("longer drive slug") << "drive_v2"
                                           << "letters"
                                           << "DR";
        // Slugs shorter than two characters give what they have: "x" becomes "X", and the empty
        // slug below an empty text.
        QTest::newRow("one character") << "x"
                                       << "letters"
                                       << "X";
        QTest::newRow("empty") << ""
                               << "letters"
                               << "";
    }
    void logos()
    {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const ConnectorLogoChoice choice = ConnectorRules::logoChoice(id);
        QCOMPARE(choice.kind, kind);
        QCOMPARE(choice.text, text);
    }

    // ---- Authorization links

    void redirectLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("https") << "https://connect.example.dev/link/ln_1" << true;
        QTest::newRow("http") << "http://connect.example.dev/link" << false;
        // QUrl lower-cases the scheme while parsing, so this refusal must rest on the text as it
        // was written.
        QTest::newRow("HTTPS written in capitals") << "HTTPS://connect.example.dev/link" << false;
        QTest::newRow("user name") << "https://user@connect.example.dev/link" << false;
        // The user name before the @ is empty here, so a check for a non-empty user name would let
        // this link pass.
        QTest::newRow("empty user") << "https://@connect.example.dev/link" << false;
        QTest::newRow("password") << "https://:pw@connect.example.dev/" << false;
        QTest::newRow("relative") << "/link" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void redirectLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, acceptable);
        // Only the form of the link is judged here. Whether its host is one of the provider's is
        // the separate check in providerHosts.
        QCOMPARE(ConnectorRules::acceptableRedirectURL(link).has_value(), acceptable);
    }

    void providerHosts_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("connect host") << "https://connect.example.dev/link/1" << true;
        // QUrl lower-cases the host while parsing, so this one equals the entry app.example.dev.
        QTest::newRow("host in capitals") << "https://APP.Example.DEV/x" << true;
        // The port takes no part in the comparison; the host alone has to match.
        QTest::newRow("backend with port") << "https://backend.example.dev:8443/oauth" << true;
        // The host must be equal to an entry. This one ends with a listed host and the next one
        // begins with one, so neither a suffix nor a prefix test would do.
        QTest::newRow("sub-domain") << "https://evil.connect.example.dev/" << false;
        QTest::newRow("suffix trick") << "https://connect.example.dev.evil.test/" << false;
        QTest::newRow("foreign host") << "https://accounts.example.com/" << false;
        // The host is listed, but the rules on scheme and user info apply here as well.
        QTest::newRow("http") << "http://connect.example.dev/" << false;
        QTest::newRow("user info") << "https://a@connect.example.dev/" << false;
    }
    void providerHosts()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(ConnectorRules::isConnectorAuthorizationURL(QUrl(link), testProviderHosts), opens);
    }

    void buildHostsAreThreeLowerCaseHosts()
    {
        // Checks the hosts set for the build by their form only. They must be lower case because
        // QUrl reports hosts that way, and an entry with a capital would miss in an exact
        // comparison.
        const QStringList hosts = ConnectorRules::authorizationHosts();
        QCOMPARE(hosts.size(), 3);
        for (const QString &host : hosts)
            QCOMPARE(host, host.toLower());
    }

    // ---- Callback page

    void callbackSlug_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("slug"); // "-" for none
        QTest::newRow("plain") << "https://app.kov.ai/agent.html?surface=connectors&connector=gmail"
                               << "gmail";
        QTest::newRow("capital surface") << "https://app.kov.ai/agent.html?surface=Connectors&connector=slack"
                                         << "slack";
        // %20 and %0A decode to a blank and a line break. The value is decoded, trimmed and
        // lower-cased, which turns it into "google_drive"; the underscore is allowed.
        QTest::newRow("blanks and capitals")
            << "https://app.kov.ai/agent.html?surface=connectors&connector=%20Google_Drive%0A"
            << "google_drive";
        // Plain http passes because this exact origin, port included, is in the list from
        // trusted(). The order of the two parameters does not matter.
        QTest::newRow("loopback in local QA") << "http://127.0.0.1:8787/agent.html?connector=notion&surface=connectors"
                                              << "notion";
        QTest::newRow("trailing slash") << "https://app.kov.ai/agent.html/?surface=connectors&connector=gmail"
                                        << "-";
        // The path is compared exactly, with its case and without a trailing slash, although the
        // value of surface ignores case.
        QTest::newRow("capital path") << "https://app.kov.ai/Agent.html?surface=connectors&connector=gmail"
                                      << "-";
        QTest::newRow("hyphen") << "https://app.kov.ai/agent.html?surface=connectors&connector=google-drive"
                                << "-";
        // Eighty characters is the longest slug accepted; the next row is one over and is refused
        // whole, not cut.
        QTest::newRow("80 characters") << "https://app.kov.ai/agent.html?surface=connectors&connector="
                + QString(80, 'a') << QString(80, 'a');
        QTest::newRow("81 characters") << "https://app.kov.ai/agent.html?surface=connectors&connector="
                + QString(81, 'a') << "-";
        // When a parameter is repeated its first value counts. The second surface would fit, but
        // "agent" has already decided.
        QTest::newRow("first surface decides")
            << "https://app.kov.ai/agent.html?surface=agent&surface=connectors&connector=gmail"
            << "-";
        QTest::newRow("surface without value") << "https://app.kov.ai/agent.html?surface&connector=gmail"
                                               << "-";
        QTest::newRow("no connector") << "https://app.kov.ai/agent.html?surface=connectors"
                                      << "-";
        // %C3%A4 decodes to a letter outside ASCII, so a general test for letters would be too
        // wide for slugs.
        QTest::newRow("non-ASCII letter") << "https://app.kov.ai/agent.html?surface=connectors&connector=gm%C3%A4il"
                                          << "-";
        QTest::newRow("untrusted origin") << "https://evil.test/agent.html?surface=connectors&connector=gmail"
                                          << "-";
        // The port belongs to the origin: 444 is not the default https port of the listed one.
        QTest::newRow("other port") << "https://app.kov.ai:444/agent.html?surface=connectors&connector=gmail"
                                    << "-";
    }
    void callbackSlug()
    {
        QFETCH(QString, url);
        QFETCH(QString, slug);
        // A slug cannot contain a hyphen, as the row above shows, so "-" cannot be mistaken for a
        // real result.
        QCOMPARE(ConnectorRules::connectorCallbackSlug(QUrl(url), trusted()).value_or("-"), slug);
    }

    // ---- One path segment

    void pathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path"); // "-" when refused
        QTest::newRow("slug") << "gmail"
                              << "/api/connectors/gmail";
        // The encoded slash keeps the id within one segment. The dots may stay, because "..%2Fx"
        // as a whole is not a parent step.
        QTest::newRow("climbing") << "../x"
                                  << "/api/connectors/..%2Fx";
        QTest::newRow("slash") << "a/b"
                               << "/api/connectors/a%2Fb";
        // Left as they are, "?" and "#" would end the path and turn the rest of the id into a
        // query and a fragment.
        QTest::newRow("query and fragment") << "a?b#c"
                                            << "/api/connectors/a%3Fb%23c";
        // The percent sign itself is encoded, so decoding once gives back the id "a%2Fb" and not
        // "a/b".
        QTest::newRow("percent") << "a%2Fb"
                                 << "/api/connectors/a%252Fb";
        // Three dots are an ordinary name. Only a segment of exactly one or two dots has a meaning
        // in a path, and those two are refused below.
        QTest::newRow("dots inside") << "..."
                                     << "/api/connectors/...";
        QTest::newRow("dot") << "."
                             << "-";
        // Encoding would not help here, since dots are unreserved in URLs. Resolved as a path,
        // this would lead from /api/connectors/ up to /api/.
        QTest::newRow("dot dot") << ".."
                                 << "-";
        // An empty id would leave the bare prefix, which addresses no single connector.
        QTest::newRow("empty") << ""
                               << "-";
    }
    void pathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(ConnectorRules::itemPath(id).value_or("-"), path);
        // The general helper has to give the same result as itemPath for every row, refusals
        // included, so a change to either one shows up here.
        QCOMPARE(UrlPath::appendingSegment(QStringLiteral("/api/connectors/"), id).value_or("-"), path);
    }
};

// The test class declares Q_OBJECT inside a .cpp, so the moc output is included after it. The main
// function creates a QCoreApplication, which is enough because nothing here needs a window.
QTEST_GUILESS_MAIN(TestConnectorRules)
#include "tst_connectorrules.moc"
