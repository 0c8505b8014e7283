/*
 * Checks the radius, fill, border and shadow that a panel gets from a theme, a requested radius
 * and a raised flag. A table-driven test hands the theme in directly and compares the whole
 * result. A second test asks an instance of the material, which takes its theme from the shared
 * settings, and changes the stored style between calls.
 */
#include "foundation/cinematicmaterial.h"
#include "foundation/torvanesettings.h"
#include "support/testmain.h"

#include <QtTest>

// The panel material of cards and panes under each theme.
class TestCinematicMaterial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void panelPerTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<qreal>("requested");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("shadow");

        // The expected radius is the request held between 0 and the theme's cap: under a cap of 4,
        // a request of 18 gives 4 and a request of 3 stays 3.
        QTest::newRow("studio caps at 4") << "studio" << 18.0 << true << 4.0 << true;
        QTest::newRow("studio keeps small radius") << "studio" << 3.0 << false << 3.0 << false;
        QTest::newRow("washi ember caps at 4") << "washi-ember" << 12.0 << true << 4.0 << true;
        QTest::newRow("tea house caps at 4") << "tea-house-sand" << 10.0 << false << 4.0 << false;
        QTest::newRow("porcelain air caps at 8") << "cinematic" << 18.0 << true << 8.0 << true;
        QTest::newRow("porcelain air keeps 3") << "cinematic" << 3.0 << true << 3.0 << true;
        QTest::newRow("quiet aperture flat") << "quiet-aperture" << 18.0 << true << 0.0 << false;
        QTest::newRow("unified flat") << "unified-workspace" << 8.0 << true << 0.0 << false;
        QTest::newRow("glass flat") << "glass" << 8.0 << true << 0.0 << false;
        QTest::newRow("monochrome flat") << "dovi-monochrome" << 8.0 << true << 0.0 << false;
        QTest::newRow("monochrome not raised") << "dovi-monochrome" << 8.0 << false << 0.0 << false;
        // A negative request ends at radius 0, yet the shadow stays: it depends on the theme and
        // the raised flag, not on the radius.
        QTest::newRow("negative request") << "cinematic" << -2.0 << true << 0.0 << true;
    }

    void panelPerTheme()
    {
        QFETCH(QString, theme);
        QFETCH(qreal, requested);
        QFETCH(bool, raised);
        QFETCH(qreal, radius);
        QFETCH(bool, shadow);

        const TorvaneTheme t = TorvaneTheme::fromId(theme).value();
        const PanelMaterial material = CinematicMaterial::panel(t, requested, raised);
        QCOMPARE(material.radius, radius);
        QCOMPARE(material.fill, t.palette().surface);
        // The border shows under every theme; raised panels take the strong line.
        QCOMPARE(material.border, raised ? t.palette().strongLine : t.palette().line);
        QCOMPARE(material.hasShadow, shadow);
        if (shadow) {
            QCOMPARE(material.shadowColor, QColor::fromRgbF(0, 0, 0, 0.055f));
            QCOMPARE(material.shadowBlur, 7.0);
            QCOMPARE(material.shadowOffsetY, 3.0);
        } else {
            QCOMPARE(material.shadowBlur, 0.0);
            QCOMPARE(material.shadowOffsetY, 0.0);
            // Only the alpha is compared, because a fully transparent shadow looks the same
            // whatever its other channels hold.
            QCOMPARE(material.shadowColor.alpha(), 0);
        }
    }

    void viewsReadTheStoredThemeEachTime()
    {
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        // One instance serves all three checks, so a theme remembered from an earlier call would
        // show up as a wrong radius.
        CinematicMaterial material;
        settings->setInterfaceStyle(QStringLiteral("cinematic"));
        QCOMPARE(material.panel(18, true).radius, 8.0);
        settings->setInterfaceStyle(QStringLiteral("glass"));
        QCOMPARE(material.panel(18, true).radius, 0.0);
        // An unknown stored id still has to give a usable panel; the radius of 4 equals the cap
        // the table lists for studio.
        settings->setInterfaceStyle(QStringLiteral("no-such-theme"));
        QCOMPARE(material.panel(18, true).radius, 4.0);
        delete settings;
    }
};

QTEST_GUILESS_MAIN(TestCinematicMaterial)
#include "tst_cinematicmaterial.moc"
