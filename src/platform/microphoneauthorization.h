#pragma once

#include <QObject>

#include <functional>

// Whether this application may record from the microphone, as the system decides it.
class MicrophoneAuthorization
{
public:
    enum class Status { notDetermined, restricted, denied, authorized };

    virtual ~MicrophoneAuthorization() = default;
    virtual Status status() const = 0;
    // Asks the user when the status is not determined. The answer always arrives later, on
    // the GUI thread, and only while `context` still exists.
    virtual void requestAccess(QObject *context, std::function<void(bool granted)> answer) = 0;
};

// Linux desktops outside a sandbox have no per-application microphone consent: the
// application may always record, so access is authorized.
class SystemMicrophoneAuthorization final : public MicrophoneAuthorization
{
public:
    Status status() const override { return Status::authorized; }
    void requestAccess(QObject *context, std::function<void(bool granted)> answer) override;
};
