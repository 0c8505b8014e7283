#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What a read of the saved key found: the key, or none when nothing is saved or the read
// failed; `locked` when a key may be saved but the keyring stayed locked.
struct OpenAIKeyRead
{
    std::optional<QString> key;
    bool locked = false;
};

// Where the direct OpenAI path gets the user's saved key for a service account, when a
// message is sent. Reads may take a while (the keyring may ask the user to unlock it), so
// they answer asynchronously: `done` runs once on the GUI thread; it is not called when
// `context` is destroyed first.
class OpenAIKeySource
{
public:
    virtual ~OpenAIKeySource() = default;
    virtual void readKey(const QString &accountID, QObject *context, std::function<void(const OpenAIKeyRead &)> done)
        = 0;
};
