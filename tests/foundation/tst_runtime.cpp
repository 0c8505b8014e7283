/*
 * Pins down three things: when the program counts as a local QA build, which API base address it
 * accepts, and how a library opened at run time behaves. Most checks are table driven: a slot
 * ending in _data fills rows, and the slot with the same base name runs once per row. The rule
 * tests hand their inputs over as arguments, so the real environment has no part in them. One slot
 * instead changes the process environment and calls the argument-free overloads, then removes its
 * variables again.
 */
#include "support/testmain.h"

#include "foundation/runtimelibrary.h"
#include "foundation/torvaneruntime.h"

using OptText = std::optional<QString>;
// Qt Test keeps row values by meta type, so the optional has to be declared before it can be a
// column or be fetched.
Q_DECLARE_METATYPE(OptText)

class TestRuntime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void localQA_data()
    {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<OptText>("env");
        QTest::addColumn<bool>("expected");
        const QString prod = QStringLiteral("com.torvane.desktop");
        const QString qa = QStringLiteral("com.torvane.desktop.localqa");
        QTest::newRow("qa bundle") << qa << OptText() << true;
        // The bundle id is compared exactly: LocalQA is not localqa.
        QTest::newRow("qa bundle, case differs") << QStringLiteral("com.torvane.desktop.LocalQA") << OptText() << false;
        QTest::newRow("env 1") << prod << OptText(QStringLiteral("1")) << true;
        QTest::newRow("env true") << prod << OptText(QStringLiteral("true")) << false;
        // Only the exact text 1 switches QA on; the value is neither trimmed nor read as a number,
        // so "1 " and "01" both fail.
        QTest::newRow("env 1 blank") << prod << OptText(QStringLiteral("1 ")) << false;
        QTest::newRow("env 01") << prod << OptText(QStringLiteral("01")) << false;
        // This optional holds a value, an empty string, unlike OptText(), which means the variable
        // is not set. Both give false.
        QTest::newRow("env empty") << prod << OptText(QString()) << false;
        QTest::newRow("no bundle id falls to env") << QString() << OptText(QStringLiteral("1")) << true;
        QTest::newRow("nothing") << prod << OptText() << false;
    }
    void localQA()
    {
        QFETCH(QString, bundle);
        QFETCH(OptText, env);
        QFETCH(bool, expected);
        QCOMPARE(TorvaneRuntime::isLocalQA(bundle, env), expected);
    }

    void apiBaseOverride_data()
    {
        QTest::addColumn<OptText>("env");
        QTest::addColumn<bool>("localQA");
        QTest::addColumn<OptText>("setting");
        QTest::addColumn<OptText>("expected");
        const QString host = TorvaneRuntime::productionHosts().first();
        const OptText none;
        // A row value must have exactly the column's type, so plain text is wrapped in the
        // optional before it is streamed.
        auto t = [](const QString &s) { return OptText(s); };

        // A non-empty environment value is returned untouched, with no URL check and no need for
        // QA mode. Only the stored setting goes through the rules tested further down.
        QTest::newRow("env wins, not a URL") << t("not a url") << false << none << t("not a url");
        QTest::newRow("env kept verbatim") << t(" http://x ") << false << none << t(" http://x ");
        QTest::newRow("env empty = absent, not QA") << t("") << false << t("http://localhost:3000") << none;
        QTest::newRow("env empty = absent, QA")
            << t("") << true << t("http://localhost:3000") << t("http://localhost:3000");
        QTest::newRow("QA off never reads setting") << none << false << t("http://localhost:3000") << none;
        // From here on the setting is judged with QA on. A production host needs https and may
        // carry a port, but even a lone trailing slash makes the result empty.
        QTest::newRow("https production host") << none << true << t("https://" + host) << t("https://" + host);
        QTest::newRow("https production host with port")
            << none << true << t("https://" + host + ":8443") << t("https://" + host + ":8443");
        QTest::newRow("trailing slash") << none << true << t("https://" + host + "/") << none;
        QTest::newRow("path") << none << true << t("https://" + host + "/api") << none;
        QTest::newRow("query") << none << true << t("https://" + host + "?a=1") << none;
        QTest::newRow("fragment") << none << true << t("https://" + host + "#x") << none;
        QTest::newRow("http production host") << none << true << t("http://" + host) << none;
        QTest::newRow("https other host") << none << true << t("https://example.com") << none;
        // Loopback hosts follow other rules: plain http is required, and a path and query are
        // kept.
        QTest::newRow("http localhost full")
            << none << true << t("http://localhost:3000/a/b?x=1") << t("http://localhost:3000/a/b?x=1");
        QTest::newRow("http 127.0.0.1") << none << true << t("http://127.0.0.1:8080") << t("http://127.0.0.1:8080");
        QTest::newRow("https localhost") << none << true << t("https://localhost") << none;
        // The IPv6 loopback address is not among loopbackHosts(), so it is refused like an unknown
        // host.
        QTest::newRow("http ipv6 loopback") << none << true << t("http://[::1]:3000") << none;
        QTest::newRow("http localhost with user") << none << true << t("http://me@localhost:3000") << none;
        // A bare @ is refused too, so checking for a non-empty user name would not be enough.
        QTest::newRow("http localhost with empty user") << none << true << t("http://@localhost:3000") << none;
        QTest::newRow("https host with password") << none << true << t("https://a:b@" + host) << none;
        // The host matches whatever its case, yet the result keeps the text as it was given.
        QTest::newRow("host case differs") << none << true << t("http://LOCALHOST:1") << t("http://LOCALHOST:1");
        QTest::newRow("garbage") << none << true << t("http://exa mple.com") << none;
    }
    void apiBaseOverride()
    {
        QFETCH(OptText, env);
        QFETCH(bool, localQA);
        QFETCH(OptText, setting);
        QFETCH(OptText, expected);
        QCOMPARE(TorvaneRuntime::apiBaseOverride(env, localQA, setting), expected);
    }

    void environmentIsReadEveryTime()
    {
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:1");
        QCOMPARE(TorvaneRuntime::apiBaseOverride(), OptText(QStringLiteral("http://127.0.0.1:1")));
        // Set but empty must count as absent here as well. With the QA variable gone, nothing
        // remains to supply an address.
        qputenv("TORVANE_API_BASE_URL", "");
        qunsetenv("TORVANE_LOCAL_QA");
        QCOMPARE(TorvaneRuntime::apiBaseOverride(), OptText());
        QVERIFY(!TorvaneRuntime::isLocalQA());
        qputenv("TORVANE_LOCAL_QA", "1");
        QVERIFY(TorvaneRuntime::isLocalQA());
        // The environment belongs to the whole process, so both variables are removed before other
        // slots run.
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void hostTables()
    {
        QCOMPARE(TorvaneRuntime::productionHosts().size(), 3);
        QCOMPARE(TorvaneRuntime::loopbackHosts(),
                 QStringList({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}));
    }

    // A library opened at run time: a present one gives its functions (and its dependencies'),
    // a missing function or a missing library gives null, never a crash.
    void runtimeLibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("found");
        QTest::newRow("present") << "z" << 1 << QByteArray("zlibVersion") << true << true;
        // g_object_unref lives in GObject, which GIO links to, so this row shows that lookup also
        // reaches dependencies.
        QTest::newRow("dependency's function") << "gio-2.0" << 0 << QByteArray("g_object_unref") << true << true;
        QTest::newRow("missing function") << "z" << 1 << QByteArray("noSuchFunction") << true << false;
        QTest::newRow("missing library") << "kov-no-such-library" << 1 << QByteArray("zlibVersion") << false << false;
        QTest::newRow("wrong version") << "z" << 99 << QByteArray("zlibVersion") << false << false;
    }
    void runtimeLibrary()
    {
        QFETCH(QString, name);
        QFETCH(int, version);
        QFETCH(QByteArray, symbol);
        QFETCH(bool, loads);
        QFETCH(bool, found);
        RuntimeLibrary library(name, version);
        QCOMPARE(library.isLoaded(), loads);
        if (!loads)
            QVERIFY(!library.errorString().isEmpty());
        // The pointer starts at a non-null dummy, so the null expected for a missing function can
        // only come from resolve() writing it. It is never called.
        const char *(*function)() = reinterpret_cast<const char *(*)()>(quintptr(1));
        library.resolve(function, symbol.constData());
        QCOMPARE(function != nullptr, found);
    }
};

QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_runtime.moc"
