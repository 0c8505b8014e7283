#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Where the direct OpenAI path gets the user's saved key for a service account. Reads may
// take a while (a keychain can ask the user to unlock it), so they answer asynchronously:
// `done` runs once on the GUI thread with the key, or none when nothing is saved or the read
// failed; it is not called when `context` is destroyed first.
class OpenAIKeySource
{
public:
    virtual ~OpenAIKeySource() = default;
    virtual void readKey(const QString &accountID, QObject *context,
                         std::function<void(std::optional<QString>)> done) = 0;
};
