#include "foundation/text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace Text {

QString trimmed(const QString &text)
{
    // QString::trimmed() uses QChar::isSpace: Unicode separators, tab, line breaks, NEL.
    return text.trimmed();
}

bool isBlank(const QString &text)
{
    return trimmed(text).isEmpty();
}

QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

qsizetype graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftGraphemes(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < n && finder.toNextBoundary() != -1)
        ++taken;
    return taken < n ? text : text.left(finder.position());
}

QStringList words(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts);
}

QString capitalizedFirst(const QString &text)
{
    const QStringList parts = graphemes(text);
    if (parts.isEmpty())
        return text;
    return parts.first().toUpper() + text.mid(parts.first().size());
}

} // namespace Text
