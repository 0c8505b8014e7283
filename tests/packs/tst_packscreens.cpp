#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "packs/packrules.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <memory>
#include <optional>

// The pack screens in the real root view, offscreen, against the loopback stand-in (which
// serves a pack manifest): browsing, activating and opening packs, a pack workspace, and the
// skills library. Pictures land beside the test binary.
class TestPackScreens : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestPackScreens()
        : SignedInRootViewTest(QStringLiteral("packs"))
    { }

private:
    static QQuickItem *findNamed(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }
    static QList<QQuickItem *> namedWithPrefix(QQuickItem *item, const QString &prefix)
    {
        QList<QQuickItem *> out;
        if (!item->isVisible())
            return out;
        if (item->objectName().startsWith(prefix))
            out.append(item);
        for (QQuickItem *child : item->childItems())
            out += namedWithPrefix(child, prefix);
        return out;
    }
    static QQuickItem *scrolledArea(QQuickItem *item)
    {
        for (QQuickItem *area = item ? item->parentItem() : nullptr; area; area = area->parentItem()) {
            if (area->inherits("QQuickFlickable"))
                return area;
        }
        return nullptr;
    }

    // What the chat page in the main web view answers.
    QString inChatPage(const QString &script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        browser()->webView()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        if (!QTest::qWaitFor([result] { return result->has_value(); }, 10000))
            return QStringLiteral("<no answer>");
        return result->value_or(QVariant()).toString();
    }

private Q_SLOTS:
    void initTestCase() { startSignedIn(); }
    void cleanupTestCase() { stop(); }

    void packsBrowserListsActivatesAndRefuses()
    {
        QTRY_VERIFY(visibleItem(QStringLiteral("StudioWorkspaceView")));
        // The served catalog arrived with the account.
        QTRY_COMPARE(browser()->agentPackCatalogVersion(), QStringLiteral("standin-2026.12"));
        browser()->load(TorvaneRoute::agentPacks());
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-packs-view")));
        screenshot(QStringLiteral("packs-browser"));
        // The stored default names no pack; the first business pack is shown.
        QCOMPARE(m_settings->stringValue(QStringLiteral("torvane.desktop.selectedAgentPack")),
                 QStringLiteral("business-commerce"));
        QCOMPARE(textOf(QStringLiteral("packs.detailTitle")), QStringLiteral("Commerce pack"));
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.row.business-local-services")));
        QVERIFY(!visibleItem(QStringLiteral("packs.activeShortcut")));

        // The theme's own control colour, not a blue of its own.
        QCOMPARE(visibleItem(QStringLiteral("packs.activate"))->property("fill").value<QColor>(),
                 TorvaneTheme::current(*m_settings).palette().control);
        clickNamed(QStringLiteral("packs.activate"));
        QTRY_COMPARE(textOf(QStringLiteral("packs.status")),
                     QStringLiteral("Commerce Workspace is ready with 3 focused helpers."));
        QCOMPARE(m_settings->stringValue(QStringLiteral("torvane.desktop.customSubagentTitles")),
                 QStringLiteral("Catalog\nOrders\nCustomer Care"));
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.activeShortcut")));
        screenshot(QStringLiteral("browser"));

        // The long name shows whole in the narrow list.
        QQuickItem *healthcareRow = visibleItem(QStringLiteral("packs.row.business-healthcare"));
        QVERIFY(healthcareRow);
        QQuickItem *rowTitle = findNamed(healthcareRow, QStringLiteral("packs.row.title"));
        QVERIFY(rowTitle);
        QCOMPARE(rowTitle->property("text").toString(), QStringLiteral("Healthcare Administration"));
        QVERIFY(!rowTitle->property("truncated").toBool());

        // Scrolled down in one pack, the next one opens at its top.
        QQuickItem *detail = scrolledArea(visibleItem(QStringLiteral("packs.detailTitle")));
        QVERIFY(detail);
        detail->setProperty("contentY", 300);
        QTRY_VERIFY(detail->property("contentY").toReal() > 100);

        // The restricted pack can be read but not opened.
        clickNamed(QStringLiteral("packs.row.business-healthcare"));
        QTRY_COMPARE(textOf(QStringLiteral("packs.detailTitle")), QStringLiteral("Healthcare Administration pack"));
        QTRY_COMPARE(detail->property("contentY").toReal(), detail->property("originY").toReal());
        QCOMPARE(textOf(QStringLiteral("packs.open")), QStringLiteral("Coming soon"));
        QVERIFY(!visibleItem(QStringLiteral("packs.open"))->isEnabled());
        // So are its helpers: each says so and cannot be used.
        const QList<QQuickItem *> uses = namedWithPrefix(m_window->contentItem(), QStringLiteral("packs.use."));
        QVERIFY(!uses.isEmpty());
        for (QQuickItem *use : uses) {
            QCOMPARE(use->property("text").toString(), QStringLiteral("Coming soon"));
            QVERIFY(!use->isEnabled());
        }
        screenshot(QStringLiteral("restricted"));
        QVERIFY(!visibleItem(QStringLiteral("packs.status")));
        browser()->openPackWorkspace(*AgentPackCatalog::pack(QStringLiteral("business-healthcare")), std::nullopt,
                                     std::nullopt);
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.notice")));

        clickNamed(QStringLiteral("packs.audience.personal"));
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.empty")));
        clickNamed(QStringLiteral("packs.audience.business"));
        QTRY_COMPARE(textOf(QStringLiteral("packs.detailTitle")), QStringLiteral("Commerce pack"));
    }

    void skillsLibrarySearchesAndHandsOver()
    {
        browser()->load(TorvaneRoute::skills());
        QTRY_VERIFY(visibleItem(QStringLiteral("skills-view")));
        QTRY_VERIFY(visibleItem(QStringLiteral("skills.card.workflow-router")));
        // The cards fill the page in as many columns as fit, not one narrow column.
        QQuickItem *first = visibleItem(QStringLiteral("skills.card.workflow-router"));
        QQuickItem *view = visibleItem(QStringLiteral("skills-view"));
        QVERIFY(view->width() >= 900);
        QSet<int> columns;
        for (QQuickItem *card : namedWithPrefix(view, QStringLiteral("skills.card.")))
            columns.insert(qRound(card->mapToItem(view, QPointF()).x()));
        QVERIFY2(columns.size() >= 3, qPrintable(QString::number(columns.size())));
        QVERIFY(first->width() >= 245 && first->width() <= 340);
        clickNamed(QStringLiteral("skills.search"));
        typeText(QStringLiteral("gmail"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("skills.card.workflow-router")));
        QTRY_VERIFY(visibleItem(QStringLiteral("skills.card.support-triage")));
        screenshot(QStringLiteral("skills"));
        clickNamed(QStringLiteral("skills.use.launch-review"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
    }
    void packWorkspaceFramesTheChatPage()
    {
        browser()->setAccountActionError(QString());
        browser()->load(TorvaneRoute::agentPacks());
        clickNamed(QStringLiteral("packs.open"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-pack-workspace-view")));
        QCOMPARE(browser()->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-commerce")));
        QCOMPARE(textOf(QStringLiteral("packWorkspace.title")), QStringLiteral("Commerce Workspace"));
        QCOMPARE(textOf(QStringLiteral("packWorkspace.team")), QStringLiteral("4 active agents"));
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Commerce Workspace"));

        clickNamed(QStringLiteral("packWorkspace.agent.commerce-orders"));
        QTRY_COMPARE(browser()->selectedPackHelperID(), std::optional<QString>(QStringLiteral("commerce-orders")));
        clickNamed(QStringLiteral("packWorkspace.workflow.commerce-launch"));
        QTRY_COMPARE(browser()->selectedPackWorkflowID(), std::optional<QString>(QStringLiteral("commerce-launch")));
        // The chat page took the pack over: its texts, and the workflow's prompt in its composer
        // for the helper chosen in the rail.
        const AgentUseCasePack commerce = *browser()->pack(QStringLiteral("business-commerce"));
        QTRY_COMPARE_WITH_TIMEOUT(inChatPage(QStringLiteral("document.getElementById('promptInput').innerText")),
                                  PackRules::workflowPrompt(commerce, commerce.workflows.first()), 20000);
        QCOMPARE(inChatPage(QStringLiteral("document.getElementById('threadTitle').textContent")),
                 QStringLiteral("What should Commerce handle?"));
        QCOMPARE(
            inChatPage(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.packSelection())")),
            QStringLiteral(
                R"({"packId":"business-commerce","packVersion":1,"helperId":"commerce-orders","workflowId":"commerce-launch"})"));
        screenshot(QStringLiteral("workspace"));

        // A pack only the service knows opens its own workspace, named like any other.
        browser()->load(TorvaneRoute::packWorkspace(QStringLiteral("business-bakery")));
        QTRY_COMPARE(textOf(QStringLiteral("packWorkspace.title")), QStringLiteral("Bakery Workspace"));
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Bakery Workspace"));
        // No page load may still be under way when the window's engine goes.
        QTRY_VERIFY_WITH_TIMEOUT(!browser()->webView()->isLoading(), 20000);
    }
};

KOV_TEST_MAIN(TestPackScreens)
#include "tst_packscreens.moc"
