// The agent phone room's lists: the recent calls of the line card and the setup sheet's agent
// picker. A new phone state changes the rows it changes, so the picker's open list or a call
// row under the pointer survives a refresh.

#include "phone/agentphoneforms.h"
#include "phone/agentphonesection.h"
#include "support/modelsignallog.h"

#include <QTest>

namespace {

// Calls written as "id:status", a leading "<" for inbound; the purpose is "About <id>".
QList<AgentPhoneCall> calls(const QString &spec)
{
    // Entries become calls in the order written, so the first one is row 0. Each entry needs its
    // colon, because both halves are read without a check.
    QList<AgentPhoneCall> out;
    // Skipping empty parts turns an empty spec into an empty list, which the "all calls go" row
    // relies on. The loop takes a copy of each entry because the "<" is cut off it.
    for (QString entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        AgentPhoneCall call;
        if (entry.startsWith(u'<')) {
            call.direction = QStringLiteral("inbound");
            entry.remove(0, 1);
        } else {
            call.direction = QStringLiteral("outbound");
        }
        const QStringList parts = entry.split(u':');
        call.id = parts.at(0);
        call.status = parts.at(1);
        // The id doubles as the end of the number: "c3" gives "+1555000c3", which is no real
        // number but tells the rows apart.
        call.remoteNumber = QStringLiteral("+1555000") + call.id;
        call.agentName = QStringLiteral("Kov");
        call.purpose = QStringLiteral("About ") + call.id;
        out.append(call);
    }
    return out;
}

// Agents written as "id:name:voice".
QList<AgentPhoneAgent> agents(const QString &spec)
{
    // Spaces separate agents and colons separate fields, so no name in a spec may contain either.
    QList<AgentPhoneAgent> out;
    for (const QString &entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        out.append({parts.at(0), parts.at(1), parts.at(2), QStringLiteral("Answers the line.")});
    }
    return out;
}

} // namespace

// The two data-driven tests set a list twice and check which signals the second set raises. The
// other two check the texts that the rows give to the view.
class TestPhoneLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callUpdatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each signal is written as kind, first-last row and, for a change, the role: "change 0-0
        // status" touches the status of row 0 alone. The order of the signals counts too.
        QTest::addColumn<QStringList>("expected");

        const QString three = QStringLiteral("c3:ringing <c2:completed c1:no-answer");
        QTest::newRow("the same calls again") << three << three << QStringList();
        QTest::newRow("a call is answered")
            << three << "c3:in-progress <c2:completed c1:no-answer" << QStringList{"change 0-0 status"};
        // The three older calls move down one row without a change signal, since c1 is still last
        // and no divider differs.
        QTest::newRow("a new call on top")
            << three << "<c4:ringing c3:ringing <c2:completed c1:no-answer" << QStringList{"insert 0-0"};
        // The last row loses its divider when a row comes after it.
        QTest::newRow("an older call is listed") << three << "c3:ringing <c2:completed c1:no-answer c0:completed"
                                                 << QStringList{"change 2-2 showsDivider", "insert 3-3"};
        // Once c1 is gone, c2 in row 1 is the last row and gives up its divider. The removal is
        // signalled before that change.
        QTest::newRow("the last call goes")
            << three << "c3:ringing <c2:completed" << QStringList{"remove 2-2", "change 1-1 showsDivider"};
        // Six rows at most: a seventh call pushes the oldest out.
        QTest::newRow("a new call on a full list")
            << "c6:completed c5:completed c4:completed c3:completed c2:completed c1:completed"
            << "c7:ringing c6:completed c5:completed c4:completed c3:completed c2:completed c1:completed"
            << QStringList{"remove 5-5", "insert 0-0", "change 5-5 showsDivider"};
        // The three rows go in one removal, not in three.
        QTest::newRow("all calls go") << three << "" << QStringList{"remove 0-2"};
    }

    void callUpdatesSignalOnlyTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        const TestSupport::ListUpdate update = TestSupport::updateList<AgentPhoneCallListModel>(
            [&](AgentPhoneCallListModel &list) { list.setCalls(calls(before)); },
            [&](AgentPhoneCallListModel &list) { list.setCalls(calls(after)); });
        QCOMPARE(update.signalled, expected);
        // Correct signals alone would not reveal a row left with old contents, so the rows are
        // compared as well.
        QCOMPARE(update.rows, update.freshRows);
    }

    void callRowsReadAsTheCardShowsThem()
    {
        AgentPhoneCallListModel list;
        QList<AgentPhoneCall> recent = calls(QStringLiteral("<c2:no-answer c1:completed"));
        // Without a purpose, c1 has to fall back to the agent's name, "Kov", in the detail column.
        recent[1].purpose.clear();
        list.setCalls(recent);
        QCOMPARE(TestSupport::column(&list, "remoteNumber"), (QStringList{"+1555000c2", "+1555000c1"}));
        // The purpose, else the agent's name.
        QCOMPARE(TestSupport::column(&list, "detail"), (QStringList{"About c2", "Kov"}));
        // The service's "no-answer" is shown with a space for the hyphen and a capital on each
        // word.
        QCOMPARE(TestSupport::column(&list, "status"), (QStringList{"No Answer", "Completed"}));
        // calls() sets no time on a call, and such a call reads "Recently".
        QCOMPARE(TestSupport::column(&list, "time"), (QStringList{"Recently", "Recently"}));
        QCOMPARE(TestSupport::column(&list, "inbound"), (QStringList{"true", "false"}));
        QCOMPARE(TestSupport::column(&list, "showsDivider"), (QStringList{"true", "false"}));
    }

    void agentUpdatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");

        const QString two = QStringLiteral("main:Kov:cedar desk:Front:marin");
        QTest::newRow("the same agents again") << two << two << QStringList();
        QTest::newRow("an agent is renamed")
            << two << "main:Kov:cedar desk:Desk:marin" << QStringList{"change 1-1 name"};
        QTest::newRow("a voice changes") << two << "main:Kov:ash desk:Front:marin" << QStringList{"change 0-0 voice"};
        // The new agent lands between the two, and desk moves from row 1 to row 2 without a signal
        // of its own.
        QTest::newRow("an agent is added")
            << two << "main:Kov:cedar sales:Sales:sage desk:Front:marin" << QStringList{"insert 1-1"};
        // Agents are matched by id, not by position. Matching by position would rewrite row 0 as
        // desk and remove row 1.
        QTest::newRow("an agent is removed") << two << "desk:Front:marin" << QStringList{"remove 0-0"};
    }

    void agentUpdatesSignalOnlyTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        const TestSupport::ListUpdate update = TestSupport::updateList<AgentPhoneAgentListModel>(
            [&](AgentPhoneAgentListModel &list) { list.setAgents(agents(before)); },
            [&](AgentPhoneAgentListModel &list) { list.setAgents(agents(after)); });
        QCOMPARE(update.signalled, expected);
        QCOMPARE(update.rows, update.freshRows);
    }

    void agentRowsCapitalizeTheVoice()
    {
        AgentPhoneAgentListModel list;
        // The voice arrives in lower case and only its display changes; id and name pass through
        // as they are.
        list.setAgents(agents(QStringLiteral("main:Kov:cedar")));
        QCOMPARE(TestSupport::column(&list, "id"), QStringList{"main"});
        QCOMPARE(TestSupport::column(&list, "name"), QStringList{"Kov"});
        QCOMPARE(TestSupport::column(&list, "voice"), QStringList{"Cedar"});
    }
};

QTEST_GUILESS_MAIN(TestPhoneLists)
#include "tst_phonelists.moc"
