#include "support/testmain.h"

#include "foundation/icons.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>

#include <memory>

namespace {

// The Breeze theme folder on the icon search path, and the icon folders its index lists.
struct BreezeTheme
{
    QString root;
    QStringList directories;
};

BreezeTheme findBreeze()
{
    BreezeTheme theme;
    for (const QString &path : QIcon::themeSearchPaths()) {
        const QString index = QDir(path).filePath(QStringLiteral("breeze/index.theme"));
        if (!QFileInfo::exists(index))
            continue;
        theme.root = QDir(path).filePath(QStringLiteral("breeze"));
        QSettings ini(index, QSettings::IniFormat);
        theme.directories = ini.value(QStringLiteral("Icon Theme/Directories")).toStringList();
        break;
    }
    return theme;
}

bool themeHasFile(const BreezeTheme &theme, const QString &icon)
{
    for (const QString &dir : theme.directories) {
        for (const char *ext : {".svg", ".png"}) {
            if (QFileInfo::exists(theme.root + QLatin1Char('/') + dir + QLatin1Char('/') + icon + QLatin1String(ext)))
                return true;
        }
    }
    return false;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void installsBreeze()
    {
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze"));
        const BreezeTheme breeze = findBreeze();
        QVERIFY2(!breeze.root.isEmpty(), "no Breeze theme on the icon search path");
        QVERIFY(!breeze.directories.isEmpty());
        // Installing twice adds no duplicate search paths.
        const QStringList paths = QIcon::themeSearchPaths();
        Icons::installTheme();
        QCOMPARE(QIcon::themeSearchPaths(), paths);
    }

    void everyMappedIconExists_data()
    {
        QTest::addColumn<QString>("symbol");
        QVERIFY(Icons::symbols().size() > 100);
        for (const QString &symbol : Icons::symbols())
            QTest::newRow(qPrintable(symbol)) << symbol;
        QTest::newRow("(fallback)") << QString();
    }

    // The icon is a file of the installed theme, and Qt finds and draws it by name.
    void everyMappedIconExists()
    {
        QFETCH(QString, symbol);
        const QString icon = symbol.isEmpty() ? Icons::fallbackName() : Icons::themeName(symbol);
        QVERIFY2(themeHasFile(findBreeze(), icon), qPrintable(icon + QStringLiteral(" is not a Breeze icon")));
        // Breeze ships SVG only: without Qt's SVG icon engine no icon of the client shows.
        QVERIFY2(QIcon::hasThemeIcon(icon),
                 qPrintable(icon
                            + QStringLiteral(
                                " not found by QIcon (is the Qt SVG icon engine, Debian libqt6svg6, installed?)")));
        const QImage image = QIcon::fromTheme(icon).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        // Views tint every icon into one colour, keeping only its shape: an icon that covers
        // most of its square (a full-colour emblem, a filled badge) tints into a blob.
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                covered += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
        QVERIFY2(covered < image.width() * image.height() * 8 / 10,
                 qPrintable(icon + QStringLiteral(" tints into a solid shape")));
    }

    // Breeze draws its preferences icons in full colour (a coloured disc behind the figure),
    // at 22 and 32 px: views that tint them at those sizes show a solid disc.
    void noMappedIconIsAFullColourDrawing_data() { everyMappedIconExists_data(); }
    void noMappedIconIsAFullColourDrawing()
    {
        QFETCH(QString, symbol);
        const QString icon = symbol.isEmpty() ? Icons::fallbackName() : Icons::themeName(symbol);
        const BreezeTheme breeze = findBreeze();
        for (const QString &dir : breeze.directories) {
            if (dir.startsWith(QLatin1String("preferences/")))
                QVERIFY2(!QFileInfo::exists(breeze.root + QLatin1Char('/') + dir + QLatin1Char('/') + icon
                                            + QLatin1String(".svg")),
                         qPrintable(icon + QStringLiteral(" has a full-colour drawing in ") + dir));
        }
    }

    void knownSymbols_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("icon");
        QTest::newRow("house") << "house"
                               << "go-home";
        QTest::newRow("xmark") << "xmark"
                               << "window-close";
        QTest::newRow("magnifyingglass") << "magnifyingglass"
                                         << "edit-find";
        QTest::newRow("arrow.clockwise") << "arrow.clockwise"
                                         << "view-refresh";
    }

    void knownSymbols()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, icon);
        QCOMPARE(Icons::themeName(symbol), icon);
    }

    // Names from outside (service data, pages) only ever select a table entry.
    void unknownNamesGiveTheFallback_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("sparkles.rectangle.stack");
        QTest::newRow("case differs") << QStringLiteral("House");
        QTest::newRow("icon name itself") << QStringLiteral("go-home");
        QTest::newRow("relative path") << QStringLiteral("../../../../etc/passwd");
        QTest::newRow("absolute path") << QStringLiteral("/usr/share/icons/breeze/actions/16/go-home.svg");
        QTest::newRow("resource path") << QStringLiteral(":/qt-project.org/styles/commonstyle/images/up-16.png");
        QTest::newRow("padded") << QStringLiteral(" house");
    }

    void unknownNamesGiveTheFallback()
    {
        QFETCH(QString, symbol);
        QCOMPARE(Icons::themeName(symbol), Icons::fallbackName());
    }

    void reachableFromQml()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kov\n"
                          "QtObject {\n"
                          "  property string home: Icons.name(\"house\")\n"
                          "  property string other: Icons.name(\"no.such.symbol\")\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/tst_icons/Probe.qml")));
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(probe->property("home").toString(), QStringLiteral("go-home"));
        QCOMPARE(probe->property("other").toString(), Icons::fallbackName());
    }
};

KOV_TEST_MAIN(TestIcons)
#include "tst_icons.moc"
