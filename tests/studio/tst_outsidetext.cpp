#include "agentroutes.h"
#include "host/desktopbrowsermodel.h"
#include "studio/studiorules.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Every item under root (visual children included) that shows this text.
QList<QQuickItem *> itemsShowing(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->property("text").toString() == text)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += itemsShowing(child, text);
    return found;
}

} // namespace

// Texts of the service in the real root view, offscreen: a conversation whose title and
// preview start with markup shows them as the characters they are, and the client fetches
// nothing they name. The stand-in records every request.
class TestOutsideText : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestOutsideText()
        : SignedInRootViewTest(QStringLiteral("outsidetext"))
    { }

private:
    QString beacon(const QString &name) const
    {
        return QStringLiteral("<img src=\"%1/__markup/%2.png\">").arg(m_service.baseUrl().toString(), name);
    }

private Q_SLOTS:
    void initTestCase() { startSignedIn(); }
    void cleanupTestCase() { stop(); }

    void conversationTitlesAndPreviewsShowMarkupAsText()
    {
        const QString title = beacon(QStringLiteral("title")) + QStringLiteral("Quarterly plan");
        const QString preview = beacon(QStringLiteral("preview")) + QStringLiteral("<b>Draft</b> ready");
        m_service.agent()
            .threads(QStringLiteral("ada@example.com"))
            .append({QStringLiteral("t-markup"), title,
                     QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                            {QStringLiteral("content"), preview}}},
                     QStringLiteral("2026-03-02T09:00:00Z")});
        clickNamed(QStringLiteral("sidebar.item.Agent"));
        // The chat page posts its thread list when it loads and whenever it is asked again.
        QQuickItem *row = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if ((row = visibleItem(QStringLiteral("thread.t-markup"))))
                    return true;
                browser()->refreshConversationHistory();
                QTest::qWait(500);
                return false;
            },
            30000));
        const QList<QQuickItem *> titles = itemsShowing(row, title);
        // The row shows the preview's one plain line (Markdown marks out); the markup stays.
        const QString previewLine = StudioRules::plainPreviewText(preview);
        QVERIFY(previewLine.startsWith(QStringLiteral("<img src=")));
        const QList<QQuickItem *> previews = itemsShowing(row, previewLine);
        QVERIFY(!titles.isEmpty());
        QVERIFY(!previews.isEmpty());
        for (QQuickItem *text : titles + previews) {
            QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
            // Drawn as written: the whole markup takes room on the line.
            QVERIFY(text->property("implicitWidth").toReal() > 200);
        }
        screenshot(QStringLiteral("thread-markup"));

        // The same text in a label of the automatic format does fetch its picture: the
        // stand-in would have seen a fetch by the row.
        QQmlComponent component(m_engine);
        component.setData("import QtQuick\nText {}", QUrl());
        std::unique_ptr<QQuickItem> label(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY(label);
        label->setProperty("text", beacon(QStringLiteral("label")) + QStringLiteral("Quarterly plan"));
        label->setParentItem(m_window->contentItem());
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests(QStringLiteral("/__markup/label.png")).isEmpty(), 10000);
        QVERIFY(m_service.requests(QStringLiteral("/__markup/title.png")).isEmpty());
        QVERIFY(m_service.requests(QStringLiteral("/__markup/preview.png")).isEmpty());
    }
};

KOV_TEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
