#include "support/fakeplatform.h"

#include <QTimer>

void FakeMicrophoneAuthorization::requestAccess(QObject *context, std::function<void(bool granted)> answer)
{
    ++requests;
    // The grant is copied here, so changing userGrants before the timer fires affects only later
    // requests.
    QTimer::singleShot(0, context, [answer = std::move(answer), grant = userGrants] { answer(grant); });
}

std::optional<QString> FakeApplicationLauncher::firstInstalled(const QStringList &desktopIDs) const
{
    // The caller's order decides: asked for a then b with both installed, the result is a.
    for (const QString &id : desktopIDs) {
        if (installed.contains(id))
            return id;
    }
    return std::nullopt;
}

void FakeApplicationLauncher::launch(const QString &desktopID, const QList<QUrl> &urls, QObject *context,
                                     std::function<void(const std::optional<QString> &error)> completion)
{
    launches.append({desktopID, urls});
    QTimer::singleShot(0, context, [completion = std::move(completion), error = launchError] { completion(error); });
}

std::optional<QString> FakeApplicationLauncher::defaultHandler(const QString &scheme) const
{
    handlerQueries.append(scheme);
    const auto found = handlers.constFind(scheme);
    if (found == handlers.constEnd())
        return std::nullopt;
    return *found;
}

void FakeFileChooser::chooseFilesToOpen(const OpenOptions &options, QObject *context,
                                        std::function<void(const std::optional<QList<QUrl>> &files)> completion)
{
    openRequests.append(options);
    // Taking the answer now, not in the timer, pairs two requests made in one turn with the
    // prepared answers in call order.
    const auto answer = openAnswers.isEmpty() ? std::nullopt : openAnswers.takeFirst();
    QTimer::singleShot(0, context, [completion = std::move(completion), answer] { completion(answer); });
}

void FakeFileChooser::chooseFileToSave(const SaveOptions &options, QObject *context,
                                       std::function<void(const std::optional<QUrl> &file)> completion)
{
    saveRequests.append(options);
    const auto answer = saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    QTimer::singleShot(0, context, [completion = std::move(completion), answer] { completion(answer); });
}
