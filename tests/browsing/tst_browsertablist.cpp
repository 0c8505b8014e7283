/*
 * Checks that a list model attached to the browser model turns tab operations into the narrowest
 * row signals and keeps its rows equal to the published snapshots. The real DesktopBrowserModel
 * runs over fake web views and platform services, and a signal log is started once the opening
 * tabs have settled, so it holds what the tested operation caused. Page events reach the model
 * through the event loop, so the table test pumps events before it reads the log. The last test
 * detaches the list and then destroys the browser model under it.
 */
#include "browsing/browsertablistmodel.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/modelsignallog.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>

#include <functional>

namespace {

struct Fixture
{
    explicit Fixture(QObject *owner)
    {
        DesktopBrowserModel::Collaborators c{TestSupport::freshSharedSettings(owner), &views, &launcher, &microphone};
        c.applications = &applications;
        c.files = &files;
        model = std::make_unique<DesktopBrowserModel>(c);
    }
    FakeWebView *tab(int i) const
    {
        return qobject_cast<FakeWebView *>(model->browserTabSessions().at(std::size_t(i))->webView);
    }
    QUuid tabID(int i) const { return model->browserTabSessions().at(std::size_t(i))->id; }

    // Members are destroyed in reverse order, so the model below goes first, while the fakes its
    // collaborators point at still exist.
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    FakeApplicationLauncher applications;
    FakeFileChooser files;
    std::unique_ptr<DesktopBrowserModel> model;
};

// The model answers page events on its next turn.
void settle()
{
    // Several rounds, since an event handled in one round can post another for the next.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The tab strip's list model over the real tab operations, with recording web views.
class TestBrowserTabList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected entries give the first and last row, counted from 0, and for a change its roles.
    // "change 1-1 title" says that row 1 alone changed, in its title alone.
    void tabOperationsSignalOnlyTheirRows_data()
    {
        using Operation = std::function<void(Fixture &)>;
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("expected");
        // Three tabs: the first (never loaded), t0 and t1, which is selected.
        QTest::newRow("the same tabs republished")
            << Operation([](Fixture &f) { f.model->refreshBrowserTabSnapshots(); }) << QStringList();
        QTest::newRow("a background tab's page names itself") << Operation([](Fixture &f) {
            f.tab(1)->finishLoad(QUrl(QStringLiteral("https://t0.test/")), QStringLiteral("Alpha"));
        }) << QStringList{"change 1-1 title"};
        QTest::newRow("a tab starts loading") << Operation([](Fixture &f) {
            f.tab(1)->loading = true;
            f.model->refreshBrowserTabSnapshots();
        }) << QStringList{"change 1-1 isLoading"};
        // Unlike the row above that keeps t0.test, a new host changes the symbol too, and the
        // three roles arrive in one signal.
        QTest::newRow("a tab goes to another site") << Operation([](Fixture &f) {
            f.tab(1)->finishLoad(QUrl(QStringLiteral("https://www.linkedin.com/feed")), QStringLiteral("Feed"));
        }) << QStringList{"change 1-1 title,urlString,symbol"};
        QTest::newRow("another tab is chosen") << Operation([](Fixture &f) { f.model->selectBrowserTab(f.tabID(1)); })
                                               << QStringList{"change 1-1 isSelected", "change 2-2 isSelected"};
        // Row 3 comes in already selected, so no change signal follows its insertion.
        QTest::newRow("a tab is opened") << Operation([](Fixture &f) {
            f.model->openInAppBrowserTab(QUrl(QStringLiteral("https://new.test/")));
        }) << QStringList{"change 2-2 isSelected", "insert 3-3"};
        // The selected tab moves from row 2 to row 1 with its data unchanged, so the removal is
        // the whole log.
        QTest::newRow("a background tab is closed")
            << Operation([](Fixture &f) { f.model->closeBrowserTab(f.tabID(1)); }) << QStringList{"remove 1-1"};
        // The neighbour is chosen before the list drops the closed tab.
        QTest::newRow("the chosen tab is closed")
            << Operation([](Fixture &f) { f.model->closeBrowserTab(f.tabID(2)); })
            << QStringList{"change 1-1 isSelected", "change 2-2 isSelected", "remove 2-2"};
    }

    void tabOperationsSignalOnlyTheirRows()
    {
        using Operation = std::function<void(Fixture &)>;
        // QFETCH checks the column's type, so this alias must name the same type as the one in the
        // data function.
        QFETCH(Operation, operation);
        QFETCH(QStringList, expected);
        // Declared first and so destroyed last: the list and its tester go while the browser model
        // still exists.
        Fixture f(this);
        BrowserTabListModel tabs;
        QAbstractItemModelTester tester(&tabs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tabs.setBrowser(f.model.get());
        for (int i = 0; i < 2; ++i)
            f.model->openInAppBrowserTab(QUrl(QStringLiteral("https://t%1.test/").arg(i)));
        settle();
        QCOMPARE(tabs.rowCount(), 3);
        // The row numbers in the table rest on this starting state.
        QCOMPARE(TestSupport::column(&tabs, "isSelected"), (QStringList{"false", "false", "true"}));

        TestSupport::ModelSignalLog log(&tabs);
        operation(f);
        settle();
        QCOMPARE(log.take(), expected);
        // The rows are the model's tabs, in order.
        const QList<BrowserTabSnapshot> published = f.model->browserTabs();
        QCOMPARE(tabs.rowCount(), int(published.size()));
        for (int i = 0; i < published.size(); ++i) {
            const QModelIndex at = tabs.index(i);
            QCOMPARE(at.data(BrowserTabListModel::TabIdRole).value<QUuid>(), published.at(i).id);
            QCOMPARE(at.data(BrowserTabListModel::TitleRole).toString(), published.at(i).title);
            QCOMPARE(at.data(BrowserTabListModel::IsSelectedRole).toBool(),
                     published.at(i).id == f.model->selectedBrowserTabIDValue());
        }
    }

    void symbolsFollowTheAddress()
    {
        Fixture f(this);
        BrowserTabListModel tabs;
        tabs.setBrowser(f.model.get());
        f.model->openInAppBrowserTab(QUrl(QStringLiteral("https://www.linkedin.com/in/ada")));
        // Nothing settles first: the new row's symbol comes from the requested address, before any
        // page event.
        QCOMPARE(TestSupport::column(&tabs, "symbol"), (QStringList{"envelope", "person.crop.square"}));
    }

    void aModelThatGoesLeavesNoRows()
    {
        auto f = std::make_unique<Fixture>(this);
        BrowserTabListModel tabs;
        tabs.setBrowser(f->model.get());
        QCOMPARE(tabs.rowCount(), 1);
        tabs.setBrowser(nullptr);
        QCOMPARE(tabs.rowCount(), 0);
        // Attached again, so that the reset below destroys a model the list is still using.
        tabs.setBrowser(f->model.get());
        QCOMPARE(tabs.rowCount(), 1);
        f.reset();
        QCOMPARE(tabs.rowCount(), 0);
    }
};

KOV_TEST_MAIN(TestBrowserTabList)
#include "tst_browsertablist.moc"
