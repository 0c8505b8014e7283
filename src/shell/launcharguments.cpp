/*
 * Splits a command line into the program name, the arguments accepted as absolute URLs, and a
 * count of the rest. The argc/argv overload only decodes the strings; the list overload does the
 * sorting through isURLArgument.
 */
#include "shell/launcharguments.h"

#include <QRegularExpression>

bool LaunchArguments::isURLArgument(const QString &argument)
{
    if (argument.isEmpty() || argument.size() > 8192 || argument.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : argument) {
        if (c.category() == QChar::Other_Control || c.isSpace())
            return false;
    }
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    if (!scheme.match(argument).hasMatch())
        return false;
    const QUrl url(argument, QUrl::StrictMode);
    return url.isValid() && !url.isRelative();
}

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    LaunchArguments result;
    // The fallback name keeps this list at one entry even for an empty command line.
    result.applicationArguments.append(arguments.isEmpty() ? QByteArray("kov-desktop")
                                                           : arguments.first().toLocal8Bit());
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (isURLArgument(argument))
            result.urls.append(QUrl(argument, QUrl::StrictMode));
        else
            ++result.ignoredCount;
    }
    return result;
}

LaunchArguments LaunchArguments::parse(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parse(arguments);
}
