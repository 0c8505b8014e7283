/*
 * Checks which model signals the two connector models emit when their contents are replaced. Each
 * test fills a model, attaches a signal log, sets new contents and compares the log's text entries
 * with the expected ones, while a QAbstractItemModelTester watches the model. The log comes after
 * the first fill, so the initial inserts are not counted. The section test also follows the inner
 * lists across updates, and there the object's identity matters as much as its rows.
 */
#include "connectors/connectorlistmodel.h"
#include "support/modelsignallog.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QTest>

namespace {

// Connectors written as "id" or "id+" (connected).
QList<ConnectorItem> connectors(const QString &spec)
{
    QList<ConnectorItem> out;
    // The entry is a copy because the plus sign is chopped off it. Empty parts are skipped, so an
    // empty spec gives no connectors.
    for (QString entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        ConnectorItem item;
        item.isConnected = entry.endsWith(u'+');
        if (item.isConnected)
            entry.chop(1);
        item.id = entry;
        // The name follows from the id, so "slack+" gives id "slack", name "SLACK" and the
        // connected flag.
        item.name = entry.toUpper();
        out.append(item);
    }
    return out;
}

} // namespace

// The connectors screen's lists: rows keyed by connector id, sections keyed by title with a
// list of their own that outlives updates.
class TestConnectorLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectorUpdatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a refresh with the same connectors") << "gmail slack+ drive"
                                                            << "gmail slack+ drive" << QStringList();
        QTest::newRow("one is connected") << "gmail slack drive"
                                          << "gmail slack+ drive" << QStringList{"change 1-1 connector"};
        QTest::newRow("one comes") << "gmail drive"
                                   << "gmail slack drive" << QStringList{"insert 1-1"};
        QTest::newRow("one goes") << "gmail slack drive"
                                  << "gmail drive" << QStringList{"remove 1-1"};
        // Drive goes from row 2 to row 0 in a single move; gmail and slack shift down without
        // entries of their own.
        QTest::newRow("the service reorders") << "gmail slack drive"
                                              << "drive gmail slack" << QStringList{"move 2 to 0"};
    }

    void connectorUpdatesSignalOnlyTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        ConnectorListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setConnectors(connectors(before));
        TestSupport::ModelSignalLog log(&list);
        list.setConnectors(connectors(after));
        QCOMPARE(log.take(), expected);
        // Signals alone could be right over stale data, so every row is also compared with a
        // freshly built list.
        const QList<ConnectorItem> wanted = connectors(after);
        QCOMPARE(list.rowCount(), int(wanted.size()));
        for (int i = 0; i < wanted.size(); ++i)
            QCOMPARE(list.index(i).data(ConnectorListModel::ConnectorRole).value<ConnectorItem>(), wanted.at(i));
    }

    void aSectionKeepsItsListWhileItShows()
    {
        ConnectorSectionListModel sections;
        QAbstractItemModelTester tester(&sections, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sections.setSections({{QStringLiteral("Messaging"), connectors(QStringLiteral("slack teams"))},
                              {QStringLiteral("Productivity"), connectors(QStringLiteral("drive notion"))}});
        // QPointer turns null when its object is deleted, which lets the test watch the lists'
        // lifetime without owning them.
        QPointer<ConnectorListModel> messaging = sections.section(QStringLiteral("Messaging"));
        QPointer<ConnectorListModel> productivity = sections.section(QStringLiteral("Productivity"));
        QVERIFY(messaging && productivity);
        QCOMPARE(sections.index(0).data(ConnectorSectionListModel::ConnectorsRole).value<QObject *>(),
                 messaging.data());
        TestSupport::ModelSignalLog sectionLog(&sections);
        TestSupport::ModelSignalLog messagingLog(messaging);

        // A search leaves one member of Messaging and nothing of Productivity.
        sections.setSections({{QStringLiteral("Messaging"), connectors(QStringLiteral("slack"))}});
        QCOMPARE(sectionLog.take(), QStringList{"remove 1-1"});
        QCOMPARE(messagingLog.take(), QStringList{"remove 1-1"});
        QCOMPARE(sections.section(QStringLiteral("Messaging")), messaging.data());
        QVERIFY(!sections.section(QStringLiteral("Productivity")));
        // The list of a section that went is deleted once its delegate can let go.
        QTRY_VERIFY(!productivity);

        sections.setSections({{QStringLiteral("Messaging"), connectors(QStringLiteral("slack+ teams"))}});
        // Messaging keeps its row, so the outer model stays silent. The inner log was attached
        // before the search and still receives entries, so the same list object was updated.
        QCOMPARE(sectionLog.take(), QStringList());
        QCOMPARE(messagingLog.take(), (QStringList{"change 0-0 connector", "insert 1-1"}));
    }
};

QTEST_GUILESS_MAIN(TestConnectorLists)
#include "tst_connectorlists.moc"
