/*
 * Checks how model provider words are parsed and listed, and how the billing page address is built
 * from an optional plan and a source word. Provider parsing is tested in both directions, from
 * text to case and back. The address is compared part by part, with the query in its encoded form,
 * and the source is then decoded again to show that nothing was lost.
 */
#include "support/testmain.h"

#include "foundation/modelprovider.h"

#include "productconfig.h"

#include <QUrlQuery>

class TestModelProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Matching is exact: a display spelling, a case name or a leading space gives no provider. The
    // case called Automatic is written "auto", so its own name is rejected.
    void providerRaw_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("provider"); // -1: no provider
        QTest::newRow("auto") << "auto" << int(TorvaneModelProvider::Automatic);
        QTest::newRow("openai") << "openai" << int(TorvaneModelProvider::OpenAI);
        QTest::newRow("anthropic") << "anthropic" << int(TorvaneModelProvider::Anthropic);
        QTest::newRow("cursor") << "cursor" << int(TorvaneModelProvider::Cursor);
        QTest::newRow("display spelling") << "OpenAI" << -1;
        QTest::newRow("case name is not the raw value") << "automatic" << -1;
        QTest::newRow("padded") << " auto" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void providerRaw()
    {
        QFETCH(QString, raw);
        QFETCH(int, provider);
        const auto parsed = TorvaneModelProvider::fromRaw(raw);
        // A row with -1 expects an empty result; the case numbers are expected to be 0 or more, so
        // the sign alone tells the two kinds of row apart.
        QCOMPARE(parsed.has_value(), provider >= 0);
        if (parsed) {
            QCOMPARE(int(parsed->value()), provider);
            QCOMPARE(parsed->raw(), raw);
        }
    }

    // Compares lists rather than sets, so a changed order fails as well as a missing provider.
    void providerOrder()
    {
        QStringList raws;
        for (const auto &p : TorvaneModelProvider::allCases())
            raws << p.raw();
        QCOMPARE(raws,
                 (QStringList{QStringLiteral("auto"), QStringLiteral("openai"), QStringLiteral("anthropic"),
                              QStringLiteral("cursor")}));
    }

    // The plan column is a QVariant so that "no plan" (invalid) and "a plan that is empty text"
    // stay different inputs. Both end in the same query, as do "free", an unknown plan and a known
    // plan in capitals: the plan parameter is left out and the address is still built.
    void billingUrl_data()
    {
        QTest::addColumn<QVariant>("plan"); // invalid: no plan
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("query");
        QTest::newRow("no plan") << QVariant() << "mac_app"
                                 << "source=mac_app&surface=billing";
        QTest::newRow("free plan adds nothing") << QVariant(QStringLiteral("free")) << "mac_app"
                                                << "source=mac_app&surface=billing";
        QTest::newRow("pro") << QVariant(QStringLiteral("pro")) << "mac_app"
                             << "source=mac_app&surface=billing&plan=pro";
        QTest::newRow("plus") << QVariant(QStringLiteral("plus")) << "mac_app"
                              << "source=mac_app&surface=billing&plan=plus";
        QTest::newRow("business") << QVariant(QStringLiteral("business")) << "mac_app"
                                  << "source=mac_app&surface=billing&plan=business";
        QTest::newRow("plan in capitals left out") << QVariant(QStringLiteral("PRO")) << "mac_app"
                                                   << "source=mac_app&surface=billing";
        QTest::newRow("unknown plan left out") << QVariant(QStringLiteral("enterprise")) << "mac_app"
                                               << "source=mac_app&surface=billing";
        QTest::newRow("empty plan left out") << QVariant(QString()) << "mac_app"
                                             << "source=mac_app&surface=billing";
        // The space must be written as %20.
        QTest::newRow("space in source") << QVariant() << "mac app"
                                         << "source=mac%20app&surface=billing";
        // Unescaped, '&' would start a second surface parameter and '#' would end the query. As
        // %26, %3D and %23 they stay part of the source.
        QTest::newRow("delimiters in source stay inside the value")
            << QVariant(QStringLiteral("pro")) << "a&surface=x#y"
            << "source=a%26surface%3Dx%23y&surface=billing&plan=pro";
        // The source is plain text, not already encoded text. Its '%' becomes %25, so "100%25" is
        // written "100%2525" and decodes back to "100%25".
        QTest::newRow("percent sign in source is literal") << QVariant() << "100%25"
                                                           << "source=100%2525&surface=billing";
        QTest::newRow("empty source") << QVariant() << ""
                                      << "source=&surface=billing";
    }
    void billingUrl()
    {
        QFETCH(QVariant, plan);
        QFETCH(QString, source);
        // An invalid variant becomes an empty optional; a valid one is passed on even when its
        // text is empty.
        const QUrl url
            = TorvaneBillingRoute::url(plan.isValid() ? std::optional<QString>(plan.toString()) : std::nullopt, source);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), ProductConfig::productionHosts().first());
        // QUrl gives -1 when the address names no port.
        QCOMPARE(url.port(), -1);
        QCOMPARE(url.path(), QStringLiteral("/agent.html"));
        // The fully encoded form keeps the escapes visible, so this compares the encoding itself
        // and the order of the parameters.
        QTEST(url.query(QUrl::FullyEncoded), "query");
        // The page reads the source word back unchanged.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("source"), QUrl::FullyDecoded), source);
    }

    // "free" counts as supported although it adds nothing to the address. The comparison is
    // between sets, so order does not matter.
    void supportedPlans()
    {
        QCOMPARE(TorvaneBillingRoute::supportedPlanIDs(),
                 (QSet<QString>{QStringLiteral("free"), QStringLiteral("plus"), QStringLiteral("pro"),
                                QStringLiteral("business")}));
    }
};

QTEST_GUILESS_MAIN(TestModelProvider)
#include "tst_modelprovider.moc"
