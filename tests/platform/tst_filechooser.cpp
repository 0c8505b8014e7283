/*
 * Checks which folder a file chooser starts in: the last used one if it exists, else the preferred
 * one if it exists, else home. The rows hold bare names, which the test turns into paths under a
 * fresh temporary root. Only last, documents and home are created there, so gone and missing stand
 * for folders that no longer exist or never did.
 */
#include "platform/filechooser.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

class FileChooserTest : public QObject
{
    Q_OBJECT

private slots:
    void startFolder_data()
    {
        QTest::addColumn<QString>("lastUsed");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last used wins") << "last"
                                        << "documents"
                                        << "last";
        QTest::newRow("no last used") << ""
                                      << "documents"
                                      << "documents";
        QTest::newRow("last used removed") << "gone"
                                           << "documents"
                                           << "documents";
        QTest::newRow("documents missing") << ""
                                           << "missing"
                                           << "home";
        QTest::newRow("nothing exists") << "gone"
                                        << "missing"
                                        << "home";
        QTest::newRow("nothing given") << ""
                                       << ""
                                       << "home";
    }

    void startFolder()
    {
        QFETCH(QString, lastUsed);
        QFETCH(QString, preferred);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        for (const char *name : {"last", "documents", "home"})
            QVERIFY(dir.mkdir(QLatin1String(name)));
        // An empty name stays empty: joined to the root it would name the root itself, which
        // exists and would be picked before home.
        const auto path = [&](const QString &name) { return name.isEmpty() ? QString() : dir.filePath(name); };
        QCOMPARE(FileChooser::startFolder(path(lastUsed), path(preferred), dir.filePath(QStringLiteral("home"))),
                 dir.filePath(expected));
    }
};

KOV_TEST_MAIN(FileChooserTest)
#include "tst_filechooser.moc"
