// The house's floors, checked against the source: every #include of a header of another room,
// every QML import of another room's folder or module, and every address of a file in another
// room's module ("qrc:/qt-project.org/imports/Kov/<Name>/...", a screen loaded by address) must
// point down a floor, or be an arrow that docs/architecture.md lists with its reason. The tables
// are read from that document, so the picture people read and the one the build checks are the
// same.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

struct Arrow
{
    QString from;
    QString to;
    bool operator==(const Arrow &other) const = default;
};

size_t qHash(const Arrow &arrow, size_t seed = 0)
{
    return ::qHash(arrow.from + QLatin1Char('>') + arrow.to, seed);
}

struct Use
{
    Arrow arrow;
    QString where;
};

// The rows of the Markdown table that follows `heading` (a line of its own), each a list of
// its cells with back-quotes taken out.
QList<QStringList> tableAfter(const QString &document, const QString &heading)
{
    QList<QStringList> rows;
    const qsizetype start = document.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
    if (start < 0)
        return rows;
    const QStringList lines = document.mid(start + heading.size() + 2).split(QLatin1Char('\n'));
    bool inTable = false;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        if (line.startsWith(QLatin1String("|---")) || line.startsWith(QLatin1String("| ---")))
            continue;
        QStringList cells = line.split(QLatin1Char('|'));
        cells = cells.mid(1, cells.size() - 2);
        for (QString &cell : cells)
            cell = cell.trimmed().remove(QLatin1Char('`'));
        rows.append(cells);
    }
    if (!rows.isEmpty())
        rows.removeFirst(); // the header row
    return rows;
}

// A file's room: the first folder under src/.
QString roomOf(const QString &relativePath)
{
    return relativePath.section(QLatin1Char('/'), 0, 0);
}

} // namespace

class TestFloors : public QObject
{
    Q_OBJECT

private:
    const QString m_source = QStringLiteral(KOV_SOURCE_DIR);
    QHash<QString, int> m_floor; // room -> floor
    QSet<Arrow> m_allowed; // feature -> feature arrows with a reason
    QSet<Arrow> m_debt; // arrows still to take out
    QHash<QString, QString> m_headerRoom; // header file name -> room

    void readDocument()
    {
        QFile file(m_source + QStringLiteral("/docs/architecture.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString document = QString::fromUtf8(file.readAll());
        for (const QStringList &row : tableAfter(document, QStringLiteral("## Floors"))) {
            QCOMPARE(row.size(), 3);
            const int floor = row.at(0).toInt();
            QVERIFY2(floor > 0, qPrintable(row.join(QLatin1Char('|'))));
            for (const QString &room : row.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
                m_floor.insert(room.trimmed(), floor);
        }
        QVERIFY2(m_floor.size() >= 7, "the floors table was not found");
        for (const QStringList &row : tableAfter(document, QStringLiteral("### Arrows between feature rooms"))) {
            QCOMPARE(row.size(), 3);
            QVERIFY2(!row.at(2).isEmpty(), "an arrow needs its reason");
            m_allowed.insert({row.at(0), row.at(1)});
        }
        for (const QStringList &row : tableAfter(document, QStringLiteral("### Arrows still to take out"))) {
            QCOMPARE(row.size(), 3);
            m_debt.insert({row.at(0), row.at(1)});
        }
    }

    QList<Use> uses()
    {
        QList<Use> found;
        const QString src = m_source + QStringLiteral("/src/");
        QDirIterator headers(src, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (headers.hasNext()) {
            const QString path = headers.next();
            m_headerRoom.insert(path.section(QLatin1Char('/'), -1), roomOf(path.mid(src.size())));
        }
        m_headerRoom.insert(QStringLiteral("productconfig.h"), QStringLiteral("foundation"));

        static const QRegularExpression include(QStringLiteral("^#include \"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression relativeImport(QStringLiteral("^import \"\\.\\./([a-z]+)"),
                                                       QRegularExpression::MultilineOption);
        static const QRegularExpression moduleImport(QStringLiteral("^import Kov\\.([A-Za-z]+)"),
                                                     QRegularExpression::MultilineOption);
        static const QRegularExpression moduleAddress(QStringLiteral("qt-project\\.org/imports/Kov/([A-Za-z]+)/"));
        const auto moduleRoom = [](const QString &name) {
            const QString module = name.toLower();
            return module == QLatin1String("design") ? QStringLiteral("foundation") : module;
        };
        QDirIterator files(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(src.size());
            const QString from = roomOf(relative);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            const auto note = [&](const QString &to) {
                if (!to.isEmpty() && to != from)
                    found.append({{from, to}, relative});
            };
            for (auto it = include.globalMatch(text); it.hasNext();) {
                const QString header = it.next().captured(1);
                note(header.contains(QLatin1Char('/')) ? header.section(QLatin1Char('/'), 0, 0)
                                                       : m_headerRoom.value(header));
            }
            for (auto it = relativeImport.globalMatch(text); it.hasNext();)
                note(it.next().captured(1));
            for (auto it = moduleImport.globalMatch(text); it.hasNext();)
                note(moduleRoom(it.next().captured(1)));
            for (auto it = moduleAddress.globalMatch(text); it.hasNext();)
                note(moduleRoom(it.next().captured(1)));
        }
        return found;
    }

private slots:
    void initTestCase() { readDocument(); }

    // Every room of src/ has its floor in the table.
    void everyRoomHasAFloor()
    {
        const QStringList rooms = QDir(m_source + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &room : rooms)
            QVERIFY2(m_floor.contains(room),
                     qPrintable(room + QStringLiteral(" has no floor in docs/architecture.md")));
    }

    void usesPointDown()
    {
        const int featureFloor = m_floor.value(QStringLiteral("chat"));
        QStringList wrong;
        QSet<Arrow> debtSeen;
        for (const Use &use : uses()) {
            const int from = m_floor.value(use.arrow.from);
            const int to = m_floor.value(use.arrow.to);
            if (to < from)
                continue;
            if (from == featureFloor && to == featureFloor && m_allowed.contains(use.arrow))
                continue;
            if (m_debt.contains(use.arrow)) {
                debtSeen.insert(use.arrow);
                continue;
            }
            wrong.append(use.where + QStringLiteral(": ") + use.arrow.from + QStringLiteral(" -> ") + use.arrow.to);
        }
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QStringLiteral("arrows that do not point down:\n") + wrong.join(QLatin1Char('\n'))));
        // A debt that was paid leaves the table, so the table says what is still to do.
        for (const Arrow &arrow : std::as_const(m_debt))
            QVERIFY2(debtSeen.contains(arrow),
                     qPrintable(arrow.from + QStringLiteral(" -> ") + arrow.to
                                + QStringLiteral(" is no longer used: take it out of \"Arrows still to take out\"")));
    }
};

QTEST_GUILESS_MAIN(TestFloors)
#include "tst_floors.moc"
