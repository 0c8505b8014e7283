#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The process's own command line, split so that nothing a caller passes can act as a Qt or
// Chromium option. A desktop file launches the client with a sign-in callback URL
// ("%u"); such an argument is data for the running instance, never a switch. Qt and the web
// engine therefore see only the program name.
struct LaunchArguments
{
    // What QGuiApplication receives: the program name alone.
    QList<QByteArray> applicationArguments;
    // Arguments that are absolute URLs, in order.
    QList<QUrl> urls;
    // How many arguments were dropped (options, relative paths, malformed text).
    int ignoredCount = 0;

    static LaunchArguments parse(const QStringList &arguments);
    // Reads argv as the local 8-bit encoding.
    static LaunchArguments parse(int argc, char *argv[]);

    // An absolute URL with a scheme of letters, digits, "+", "-" or "." and nothing but
    // printable text; anything else (an option such as "--remote-debugging-port=0" above
    // all) is no URL.
    static bool isURLArgument(const QString &argument);
};
