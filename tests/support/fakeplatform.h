#pragma once

#include "platform/applicationlauncher.h"
#include "platform/clipboard.h"
#include "platform/desktoplauncher.h"
#include "platform/filechooser.h"
#include "platform/microphoneauthorization.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

// Records every URL handed to the desktop instead of opening it.
class FakeDesktopLauncher : public DesktopLauncher
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return accepts;
    }
    QList<QUrl> opened;
    // False: the desktop has no handler for it (no default browser).
    bool accepts = true;
};

// Installed applications the test lists; launches are recorded and answered on a later turn.
class FakeApplicationLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> firstInstalled(const QStringList &desktopIDs) const override;
    void launch(const QString &desktopID, const QList<QUrl> &urls, QObject *context,
                std::function<void(const std::optional<QString> &error)> completion) override;
    std::optional<QString> defaultHandler(const QString &scheme) const override;

    QStringList installed;
    // The default application of each URL scheme ("sms" -> "org.gnome.Shell.desktop").
    QHash<QString, QString> handlers;
    mutable QStringList handlerQueries;
    // The system's error for the next launches; none: they start.
    std::optional<QString> launchError;
    QList<std::pair<QString, QList<QUrl>>> launches;
};

// A clipboard the test reads: what it holds, and every write and clear in order.
class FakeClipboard : public Clipboard
{
public:
    void clear() override
    {
        text.reset();
        events.append(QStringLiteral("clear"));
    }
    void setText(const QString &value) override
    {
        text = value;
        events.append(QStringLiteral("set:") + value);
    }
    std::optional<QString> text;
    QStringList events;
};

// Dialogs answered by the test: each request takes the next prepared answer on a later turn
// (none prepared: cancelled).
class FakeFileChooser : public FileChooser
{
public:
    void chooseFilesToOpen(const OpenOptions &options, QObject *context,
                           std::function<void(const std::optional<QList<QUrl>> &files)> completion) override;
    void chooseFileToSave(const SaveOptions &options, QObject *context,
                          std::function<void(const std::optional<QUrl> &file)> completion) override;

    QList<std::optional<QList<QUrl>>> openAnswers;
    QList<std::optional<QUrl>> saveAnswers;
    QList<OpenOptions> openRequests;
    QList<SaveOptions> saveRequests;
};

// A microphone rule the test sets; a request is answered on a later turn of the loop.
class FakeMicrophoneAuthorization : public MicrophoneAuthorization
{
public:
    Status status() const override { return currentStatus; }
    void requestAccess(QObject *context, std::function<void(bool granted)> answer) override;

    Status currentStatus = Status::authorized;
    // The user's answer to the system prompt.
    bool userGrants = true;
    int requests = 0;
};
