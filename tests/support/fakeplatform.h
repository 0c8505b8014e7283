#pragma once

#include "platform/desktoplauncher.h"
#include "platform/microphoneauthorization.h"

#include <QList>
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
