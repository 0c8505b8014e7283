#include "support/fakeplatform.h"

#include <QTimer>

void FakeMicrophoneAuthorization::requestAccess(QObject *context, std::function<void(bool granted)> answer)
{
    ++requests;
    QTimer::singleShot(0, context, [answer = std::move(answer), grant = userGrants] { answer(grant); });
}
