/*
 * Answers each microphone request with a grant, posted to the context's event loop.
 */
#include "platform/microphoneauthorization.h"

#include <QTimer>

void SystemMicrophoneAuthorization::requestAccess(QObject *context, std::function<void(bool granted)> answer)
{
    QTimer::singleShot(0, context, [answer = std::move(answer)] { answer(true); });
}
