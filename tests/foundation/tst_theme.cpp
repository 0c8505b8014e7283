/*
 * Checks the theme list, its colours and the ways the chosen theme reaches its users. Colours are
 * compared with hand-typed CSS texts, once as web text and once as the native QColor, so the two
 * palettes cannot drift apart. The later tests write an id into the shared settings and follow it
 * through TorvaneTheme::current() and the Theme object used from QML, which must also signal the
 * change. The last ones drive the choice list model, which is given its id directly with
 * setChosen() and must mark at most one row.
 */
#include "support/testmain.h"

#include "foundation/themechoicelistmodel.h"
#include "foundation/themeobject.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"

#include "support/modelsignallog.h"

#include <QAbstractItemModelTester>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

namespace {

using ColorField = QColor TorvaneThemePalette::*;
using TextField = QString TorvaneWebThemePalette::*;

// Ties one colour name to its member in both palettes, so a single index reaches the native colour
// and the CSS text of the same field.
struct Field
{
    const char *name;
    ColorField color;
    TextField text;
};

// The position in this table is also the position in the text lists below: entry 9, accent, is
// checked against washiTexts.at(9), "#BB2D1E". Adding or moving an entry means doing the same in
// each of those lists, or colours get compared with the wrong text.
const Field fields[] = {
    {"workspace", &TorvaneThemePalette::workspace, &TorvaneWebThemePalette::workspace},
    {"shell", &TorvaneThemePalette::shell, &TorvaneWebThemePalette::shell},
    {"surface", &TorvaneThemePalette::surface, &TorvaneWebThemePalette::surface},
    {"surfaceMuted", &TorvaneThemePalette::surfaceMuted, &TorvaneWebThemePalette::surfaceMuted},
    {"control", &TorvaneThemePalette::control, &TorvaneWebThemePalette::control},
    {"controlInk", &TorvaneThemePalette::controlInk, &TorvaneWebThemePalette::controlInk},
    {"ink", &TorvaneThemePalette::ink, &TorvaneWebThemePalette::ink},
    {"secondaryInk", &TorvaneThemePalette::secondaryInk, &TorvaneWebThemePalette::secondaryInk},
    {"muted", &TorvaneThemePalette::muted, &TorvaneWebThemePalette::muted},
    {"accent", &TorvaneThemePalette::accent, &TorvaneWebThemePalette::accent},
    {"line", &TorvaneThemePalette::line, &TorvaneWebThemePalette::line},
    {"strongLine", &TorvaneThemePalette::strongLine, &TorvaneWebThemePalette::strongLine},
};

// The page style sheets were written against these exact texts, field by field in the order
// above. Typed here independently of the component table the code derives them from.
const QStringList washiTexts = {"#F6F3EA",
                                "#F6F3EA",
                                "#FBF9F3",
                                "#EDE9DF",
                                "#1B1B19",
                                "#FBF9F3",
                                "#1B1B19",
                                "#4E4B45",
                                "#797367",
                                "#BB2D1E",
                                "rgba(27,27,25,0.105)",
                                "rgba(27,27,25,0.205)"};
// The borders here are translucent black, not a thinned ink: ink is #111111, which would be
// 17,17,17.
const QStringList porcelainTexts
    = {"#FFFFFF", "#FFFFFF", "#FFFFFF", "#F1F1F1", "#0B0B0B",           "#FFFFFF",
       "#111111", "#535353", "#888888", "#0B0B0B", "rgba(0,0,0,0.075)", "rgba(0,0,0,0.145)"};
// The two borders are the ink at low opacity: #23201B is 35,32,27 in decimal, the same three
// numbers as in both rgba texts.
const QStringList teaHouseTexts = {"#EADDC7",
                                   "#F7F0E1",
                                   "#FDF9F0",
                                   "#E2D2B6",
                                   "#23201B",
                                   "#FDF9F0",
                                   "#23201B",
                                   "#574F42",
                                   "#81735D",
                                   "#A33C25",
                                   "rgba(35,32,27,0.115)",
                                   "rgba(35,32,27,0.220)"};
const QStringList apertureTexts
    = {"#FFFFFF", "#FFFFFF", "#FFFFFF", "#F4F4F4", "#0E0E0E",           "#FFFFFF",
       "#0E0E0E", "#505050", "#959595", "#0E0E0E", "rgba(0,0,0,0.085)", "rgba(0,0,0,0.145)"};
// Differs from apertureTexts in shell, control, ink, muted and accent; the other seven texts are
// equal. That is enough for the two palettes to compare as different in webPaletteEquality().
const QStringList monochromeTexts
    = {"#FFFFFF", "#FAFAFA", "#FFFFFF", "#F4F4F4", "#242424",           "#FFFFFF",
       "#242424", "#505050", "#777777", "#242424", "rgba(0,0,0,0.085)", "rgba(0,0,0,0.145)"};

// Red, green, blue and opacity written in a CSS colour text.
struct Parsed
{
    // Minus one cannot come out of either pattern, so it marks a text that matched neither;
    // colours() tests red for it before comparing anything.
    int red = -1;
    int green = -1;
    int blue = -1;
    QString opacity;
};

// Accepts just the two spellings used in the lists. "#BB2D1E" gives 187, 45, 30 with opacity
// "1.000"; "rgba(35,32,27,0.220)" gives 35, 32, 27 with "0.220". Other text returns the untouched
// defaults.
Parsed parseCss(const QString &text)
{
    // Strict on purpose of comparison: upper-case hex digits, no spaces after the commas and
    // exactly three decimals. Being static, both expressions are built once and not for every row.
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})$"));
    static const QRegularExpression rgba(QStringLiteral("^rgba\\((\\d+),(\\d+),(\\d+),(\\d\\.\\d{3})\\)$"));
    Parsed p;
    if (const auto m = hex.match(text); m.hasMatch()) {
        p.red = m.captured(1).toInt(nullptr, 16);
        p.green = m.captured(2).toInt(nullptr, 16);
        p.blue = m.captured(3).toInt(nullptr, 16);
        // Opacity stays text with three decimals so it can be compared directly with
        // QString::number(alpha, 'f', 3), which prints a full alpha as "1.000".
        p.opacity = QStringLiteral("1.000");
    } else if (const auto r = rgba.match(text); r.hasMatch()) {
        p.red = r.captured(1).toInt();
        p.green = r.captured(2).toInt();
        p.blue = r.captured(3).toInt();
        p.opacity = r.captured(4);
    }
    return p;
}

// The full set of custom properties in the order cssVariables() must return them. A property added
// to the palette has to be entered here and in cssFields, because the test checks both the list of
// names and the field behind each one.
const QStringList cssNames
    = {"--accent",      "--accent-2",  "--bg",        "--clay",  "--control", "--control-ink", "--line",
       "--line-strong", "--muted",     "--muted-2",   "--panel", "--panel-2", "--sidebar",     "--soft",
       "--surface",     "--surface-2", "--surface-3", "--text",  "--user"};
// The palette field each custom property carries, by name.
const QHash<QString, TextField> cssFields = {
    {"--accent", &TorvaneWebThemePalette::accent},
    {"--accent-2", &TorvaneWebThemePalette::secondaryInk},
    {"--bg", &TorvaneWebThemePalette::workspace},
    {"--clay", &TorvaneWebThemePalette::accent},
    {"--control", &TorvaneWebThemePalette::control},
    {"--control-ink", &TorvaneWebThemePalette::controlInk},
    {"--line", &TorvaneWebThemePalette::line},
    {"--line-strong", &TorvaneWebThemePalette::strongLine},
    {"--muted", &TorvaneWebThemePalette::secondaryInk},
    {"--muted-2", &TorvaneWebThemePalette::muted},
    {"--panel", &TorvaneWebThemePalette::surface},
    {"--panel-2", &TorvaneWebThemePalette::surfaceMuted},
    {"--sidebar", &TorvaneWebThemePalette::shell},
    {"--soft", &TorvaneWebThemePalette::muted},
    {"--surface", &TorvaneWebThemePalette::surface},
    {"--surface-2", &TorvaneWebThemePalette::surfaceMuted},
    {"--surface-3", &TorvaneWebThemePalette::surfaceMuted},
    {"--text", &TorvaneWebThemePalette::ink},
    {"--user", &TorvaneWebThemePalette::surfaceMuted},
};

} // namespace

// Lets a theme be stored in a QVariant and so used as a test column. It has to stand at global
// scope, outside the unnamed namespace, and before the first addColumn<TorvaneTheme>().
Q_DECLARE_METATYPE(TorvaneTheme)

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this once before the other tests and their data functions.
    void initTestCase() { qRegisterMetaType<TorvaneTheme>(); }

    void idsAndOrder()
    {
        QStringList ids;
        for (TorvaneTheme theme : TorvaneTheme::all())
            ids << theme.id();
        // Literal ids, since these are the texts found in stored settings: changing one would make
        // a saved choice unknown. They need not resemble the names, as the third theme,
        // PorcelainAir, has the id "cinematic".
        QCOMPARE(ids,
                 (QStringList{"studio", "washi-ember", "cinematic", "tea-house-sand", "quiet-aperture",
                              "unified-workspace", "glass", "dovi-monochrome"}));
        QCOMPARE(TorvaneTheme(TorvaneTheme::PorcelainAir).displayName(), QStringLiteral("Porcelain Air"));
        QCOMPARE(TorvaneTheme(TorvaneTheme::DoviMonochrome).displayName(), QStringLiteral("Kov AI Monochrome"));
    }

    void fromIdIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        // These rows take their ids from all(), so they prove only the round trip through
        // fromId(); the literal spelling is pinned by idsAndOrder().
        for (TorvaneTheme theme : TorvaneTheme::all())
            QTest::newRow(qPrintable(theme.id())) << theme.id() << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("capitalised") << QStringLiteral("Studio") << false;
        QTest::newRow("display name") << QStringLiteral("Washi Studio") << false;
        QTest::newRow("enum name") << QStringLiteral("porcelainAir") << false;
        QTest::newRow("padded") << QStringLiteral(" glass") << false;
    }

    void fromIdIsExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        const std::optional<TorvaneTheme> theme = TorvaneTheme::fromId(text);
        QCOMPARE(theme.has_value(), known);
        // An unknown text gives an empty optional, which must not be dereferenced.
        if (known)
            QCOMPARE(theme->id(), text);
    }

    void flags_data()
    {
        QTest::addColumn<TorvaneTheme>("theme");
        QTest::addColumn<bool>("motif");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("localOnly");
        QTest::newRow("studio") << TorvaneTheme(TorvaneTheme::WashiStudio) << true << false << false;
        QTest::newRow("ember") << TorvaneTheme(TorvaneTheme::WashiEmber) << true << false << false;
        QTest::newRow("porcelain") << TorvaneTheme(TorvaneTheme::PorcelainAir) << false << false << false;
        QTest::newRow("tea") << TorvaneTheme(TorvaneTheme::TeaHouseSand) << true << false << false;
        QTest::newRow("aperture") << TorvaneTheme(TorvaneTheme::QuietAperture) << false << true << false;
        // Flat chrome and local-only are separate flags: this theme has both, while the aperture
        // row above is flat but not local-only.
        QTest::newRow("unified") << TorvaneTheme(TorvaneTheme::UnifiedWorkspace) << false << true << true;
        QTest::newRow("glass") << TorvaneTheme(TorvaneTheme::Glass) << false << true << true;
        QTest::newRow("monochrome") << TorvaneTheme(TorvaneTheme::DoviMonochrome) << false << true << true;
    }

    void flags()
    {
        QFETCH(TorvaneTheme, theme);
        QFETCH(bool, motif);
        QFETCH(bool, flat);
        QFETCH(bool, localOnly);
        QCOMPARE(theme.usesJapaneseMotif(), motif);
        QCOMPARE(theme.prefersFlatChrome(), flat);
        QCOMPARE(theme.isLocalOnly(), localOnly);
    }

    // Every colour of every theme: the CSS text is exactly the one the pages expect, and the
    // native colour has the same 8-bit components and opacity.
    void colours_data()
    {
        QTest::addColumn<TorvaneTheme>("theme");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        // Eight themes by twelve fields give 96 rows. Themes that share a list, such as
        // WashiStudio and WashiEmber, are still checked one by one, so a change to just one of
        // them shows up.
        const QList<std::pair<TorvaneTheme, QStringList>> columns = {
            {TorvaneTheme::WashiStudio, washiTexts},      {TorvaneTheme::WashiEmber, washiTexts},
            {TorvaneTheme::PorcelainAir, porcelainTexts}, {TorvaneTheme::TeaHouseSand, teaHouseTexts},
            {TorvaneTheme::QuietAperture, apertureTexts}, {TorvaneTheme::UnifiedWorkspace, apertureTexts},
            {TorvaneTheme::Glass, apertureTexts},         {TorvaneTheme::DoviMonochrome, monochromeTexts},
        };
        for (const auto &[theme, texts] : columns) {
            for (int i = 0; i < int(std::size(fields)); ++i) {
                // The row name joins theme id and field name, for example "tea-house-sand/accent",
                // so a failure names the colour at fault. The row carries the index i, from which
                // colours() finds both members again.
                QTest::addRow("%s/%s", qPrintable(theme.id()), fields[i].name) << theme << i << texts.at(i);
            }
        }
    }

    void colours()
    {
        QFETCH(TorvaneTheme, theme);
        QFETCH(int, field);
        QFETCH(QString, expected);
        const Field &f = fields[field];

        QCOMPARE(theme.webPalette().*(f.text), expected);

        // Parsed from the expected text and not from webPalette(), so the native colour is held to
        // the hand-typed value on its own account.
        const Parsed css = parseCss(expected);
        // A mistyped entry in the lists stops here with a clear message instead of failing later
        // as a mismatch with -1.
        QVERIFY2(css.red >= 0, "not a CSS colour text");
        const QColor native = theme.palette().*(f.color);
        QVERIFY(native.isValid());
        QCOMPARE(native.spec(), QColor::Rgb);
        QCOMPARE(native.red(), css.red);
        QCOMPARE(native.green(), css.green);
        QCOMPARE(native.blue(), css.blue);
        // Three decimals are finer than an 8-bit alpha can hold: 0.105 stored as 27/255 would
        // print as "0.106" and fail. The native colour must therefore keep the opacity more
        // precisely than that.
        QCOMPARE(QString::number(native.alphaF(), 'f', 3), css.opacity);

        // Only the two border colours let the background through.
        const bool isLine = qstrcmp(f.name, "line") == 0 || qstrcmp(f.name, "strongLine") == 0;
        // Works in both directions: a border that became opaque fails, and so does another field
        // that became translucent.
        QCOMPARE(native.alphaF() < 1.0f, isLine);
    }

    void webPaletteEquality()
    {
        QCOMPARE(TorvaneTheme(TorvaneTheme::WashiStudio).webPalette(),
                 TorvaneTheme(TorvaneTheme::WashiEmber).webPalette());
        QVERIFY(TorvaneTheme(TorvaneTheme::QuietAperture).webPalette()
                != TorvaneTheme(TorvaneTheme::DoviMonochrome).webPalette());
        // Glass has 0.145 here, so the copy differs in the last digit of a single field. An
        // equality that left out strongLine, or compared opacities loosely, would miss it.
        TorvaneWebThemePalette changed = TorvaneTheme(TorvaneTheme::Glass).webPalette();
        changed.strongLine = QStringLiteral("rgba(0,0,0,0.146)");
        QVERIFY(changed != TorvaneTheme(TorvaneTheme::Glass).webPalette());
    }

    void cssVariables_data()
    {
        QTest::addColumn<TorvaneTheme>("theme");
        for (TorvaneTheme theme : TorvaneTheme::all())
            QTest::newRow(qPrintable(theme.id())) << theme;
    }

    void cssVariables()
    {
        QFETCH(TorvaneTheme, theme);
        const TorvaneWebThemePalette web = theme.webPalette();
        const auto variables = web.cssVariables();
        QStringList names;
        for (const auto &[name, value] : variables) {
            names << name;
            // This must come before the lookup below. For a missing name QHash::value() returns a
            // null member pointer, and applying that to the palette is undefined behaviour; the
            // macro leaves the test first.
            QVERIFY2(cssFields.contains(name), qPrintable(name));
            // Several names do not match their field: "--muted" carries secondaryInk, while
            // "--muted-2" carries muted. Comparing through the table catches a swap that the check
            // of names alone would let pass.
            QCOMPARE(value, web.*(cssFields.value(name)));
        }
        // Compared as an ordered list, so a missing, repeated or moved property fails even if each
        // value was right.
        QCOMPARE(names, cssNames);
    }

    void currentFollowsTheStoredStyle_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant means the key is not written at all, which differs from the next
        // row, where an empty text is stored.
        QTest::newRow("missing") << QVariant() << "studio";
        QTest::newRow("empty") << QVariant(QString()) << "studio";
        QTest::newRow("capitalised") << QVariant(QStringLiteral("Glass")) << "studio";
        QTest::newRow("display name") << QVariant(QStringLiteral("Porcelain Air")) << "studio";
        QTest::newRow("not text") << QVariant(QStringList{"glass", "studio"}) << "studio";
        QTest::newRow("cinematic") << QVariant(QStringLiteral("cinematic")) << "cinematic";
        QTest::newRow("tea house") << QVariant(QStringLiteral("tea-house-sand")) << "tea-house-sand";
        QTest::newRow("monochrome") << QVariant(QStringLiteral("dovi-monochrome")) << "dovi-monochrome";
    }

    void currentFollowsTheStoredStyle()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        if (stored.isValid())
            settings->setValue(QLatin1String(TorvaneSettings::InterfaceStyleKey), stored);
        // current() takes no argument, so the stored style can reach it only through the shared
        // settings object prepared above.
        QCOMPARE(TorvaneTheme::current().id(), expected);
        // Read afresh: a later change shows on the next read.
        settings->setInterfaceStyle(QStringLiteral("glass"));
        QCOMPARE(TorvaneTheme::current(), TorvaneTheme(TorvaneTheme::Glass));
        delete settings;
    }

    void serifFamilyIsInstalled()
    {
        const QString family = TorvaneTheme::japaneseSerifFamily();
        // The chosen family has to be one of the listed candidates and also be present on the
        // system; the second check alone would accept an unrelated fallback font.
        QVERIFY(TorvaneTheme::japaneseSerifFamilies().contains(family));
        QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family + QStringLiteral(" is not installed")));
    }

    // The QML singleton re-reads the settings on every change, whoever writes them.
    void qmlSingletonFollowsSettings()
    {
        // Set up before the engine exists, so the first values the QML side reads are the defaults
        // and not another test's leftovers.
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        QQmlEngine engine;
        // Makes the engine look for the Kov module among the compiled-in resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // Each property is a binding on Theme, so reading it from C++ later shows whether the
        // change signal really made QML evaluate it again. Only the initial values would be right
        // if the signal were lacking.
        component.setData("import QtQuick\nimport Kov\n"
                          "QtObject {\n"
                          "  property string themeId: Theme.id\n"
                          "  property string name: Theme.displayName\n"
                          "  property color shell: Theme.shell\n"
                          "  property color line: Theme.line\n"
                          "  property bool flat: Theme.prefersFlatChrome\n"
                          "  property string heading: Theme.headingFontFamily\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/tst_theme/Probe.qml")));
        // create() returns null when the source does not compile or an import fails, and the next
        // line then prints the reason. The probe is declared after the engine, so it is also
        // destroyed before it on an early return.
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));

        QCOMPARE(probe->property("themeId").toString(), QStringLiteral("studio"));
        QCOMPARE(probe->property("shell").value<QColor>(), TorvaneTheme(TorvaneTheme::WashiStudio).palette().shell);
        QCOMPARE(probe->property("flat").toBool(), false);
        QCOMPARE(probe->property("heading").toString(), TorvaneTheme::japaneseSerifFamily());

        // Attached after the probe is built, so the counts below cover only the writes that
        // follow.
        QSignalSpy changed(ThemeObject::instance(), &ThemeObject::themeChanged);
        settings->setInterfaceStyle(QStringLiteral("dovi-monochrome"));
        // Exactly one signal per write, although several properties change together.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(probe->property("themeId").toString(), QStringLiteral("dovi-monochrome"));
        QCOMPARE(probe->property("name").toString(), QStringLiteral("Kov AI Monochrome"));
        QCOMPARE(probe->property("shell").value<QColor>(), TorvaneTheme(TorvaneTheme::DoviMonochrome).palette().shell);
        QCOMPARE(probe->property("line").value<QColor>(), TorvaneTheme(TorvaneTheme::DoviMonochrome).palette().line);
        QCOMPARE(probe->property("flat").toBool(), true);
        // This theme does not use the Japanese motif, and its headings leave the serif family that
        // studio had.
        QVERIFY(probe->property("heading").toString() != TorvaneTheme::japaneseSerifFamily());

        // An unknown id written behind the views' back falls back, and still notifies.
        settings->setValue(QLatin1String(TorvaneSettings::InterfaceStyleKey), QStringLiteral("neon"));
        // The id goes from dovi-monochrome to the studio fallback, so the total rises from 1 to 2.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(probe->property("themeId").toString(), QStringLiteral("studio"));

        // Unrelated keys do not disturb the views.
        settings->setShowInspector(false);
        QCOMPARE(changed.size(), 2);

        // The probe's bindings go before the settings they follow, so deleting the settings cannot
        // trigger them.
        probe.reset();
        delete settings;
    }

    // A replaced shared settings object is followed by the next engine's singleton.
    void instanceFollowsReplacedSettings()
    {
        TorvaneSettings *first = TestSupport::freshSharedSettings(this);
        first->setInterfaceStyle(QStringLiteral("glass"));
        QCOMPARE(ThemeObject::instance()->id(), QStringLiteral("glass"));
        // The first object stays alive after being replaced. This is what lets the test write to
        // it below and prove that the theme object no longer listens to it.
        TorvaneSettings *second = TestSupport::freshSharedSettings(this);
        QSignalSpy changed(ThemeObject::instance(), &ThemeObject::themeChanged);
        // The new settings hold no style yet, so the id drops from glass to the default without
        // any write.
        QCOMPARE(ThemeObject::instance()->id(), QStringLiteral("studio"));
        first->setInterfaceStyle(QStringLiteral("cinematic"));
        QCOMPARE(ThemeObject::instance()->id(), QStringLiteral("studio"));
        second->setInterfaceStyle(QStringLiteral("cinematic"));
        QCOMPARE(ThemeObject::instance()->id(), QStringLiteral("cinematic"));
        // A lower bound: the step from studio to cinematic has to signal, and the test leaves open
        // how often more signals come.
        QVERIFY(changed.size() >= 1);
        delete first;
        delete second;
    }

    // Every theme menu and picker lists the themes from this one list.
    void themeChoiceListMarksTheStoredTheme_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("chosenTitle");
        QTest::newRow("monochrome") << "dovi-monochrome"
                                    << "dovi-monochrome"
                                    << "Kov AI Monochrome";
        QTest::newRow("studio") << "studio"
                                << "studio"
                                << "Washi Studio";
        // Unlike TorvaneTheme::current(), which falls back to studio, the list leaves an unknown
        // id unmarked and gives an empty title.
        QTest::newRow("unknown value") << "sepia"
                                       << ""
                                       << "";
        QTest::newRow("case differs") << "Studio"
                                      << ""
                                      << "";
    }
    void themeChoiceListMarksTheStoredTheme()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, chosenTitle);
        ThemeChoiceListModel list;
        // Watches the model from here on and reports broken model rules, such as inconsistent
        // indexes or row counts, as test failures. Declared after the list, it is destroyed before
        // it.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setChosen(stored);
        QCOMPARE(TestSupport::column(&list, "themeId"),
                 (QStringList{"studio", "washi-ember", "cinematic", "tea-house-sand", "quiet-aperture",
                              "unified-workspace", "glass", "dovi-monochrome"}));
        QCOMPARE(TestSupport::column(&list, "title"),
                 (QStringList{"Washi Studio", "Washi Ember", "Porcelain Air", "Tea House Sand", "Quiet Aperture",
                              "Unified Workspace", "Glass", "Kov AI Monochrome"}));
        // Gathers the key of each marked row rather than stopping at the first, so a second mark
        // left behind would fail the comparison. The column helper gives texts, hence the
        // comparison with "true".
        QStringList chosenIDs;
        const QStringList marks = TestSupport::column(&list, "chosen");
        for (int row = 0; row < marks.size(); ++row) {
            if (marks.at(row) == QLatin1String("true"))
                chosenIDs.append(list.keyAt(row));
        }
        QCOMPARE(chosenIDs, chosen.isEmpty() ? QStringList() : QStringList{chosen});
        QCOMPARE(list.chosenTitle(), chosenTitle);
        // Each card previews its own theme's colours.
        const int studio = list.indexOfKey(QStringLiteral("studio"));
        // The role number is looked up by name, the way a QML delegate refers to it, so the test
        // does not depend on the numeric value.
        const int accentRole = list.roleNames().key("accent");
        QCOMPARE(list.data(list.index(studio), accentRole).value<QColor>(),
                 TorvaneTheme(TorvaneTheme::WashiStudio).palette().accent);
    }

    // A new choice changes the two rows whose mark moves, and nothing else: an open menu keeps
    // its rows.
    void themeChoiceListChangesOnlyTheMarks()
    {
        ThemeChoiceListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first choice is made before the log and the spy are attached, so its own changes are
        // not recorded.
        list.setChosen(QStringLiteral("studio"));
        TestSupport::ModelSignalLog log(&list);
        QSignalSpy title(&list, &ThemeChoiceListModel::chosenChanged);
        list.setChosen(QStringLiteral("glass"));
        // Studio is row 0 and glass row 6 in the fixed order. One range from 0 to 6, a model reset
        // or extra roles in the change would each give a different log.
        QCOMPARE(log.take(), (QStringList{"change 0-0 chosen", "change 6-6 chosen"}));
        QCOMPARE(title.size(), 1);
        // Choosing the marked theme again must stay silent: no row change, and the title count
        // remains 1.
        list.setChosen(QStringLiteral("glass"));
        QVERIFY(log.take().isEmpty());
        QCOMPARE(title.size(), 1);
    }
};

// QFontDatabase needs a QGuiApplication, which QTEST_GUILESS_MAIN does not create, so that macro
// cannot serve this test.
KOV_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
