#pragma once

#include <QLoggingCategory>
#include <QString>

// The client's log channels: one QLoggingCategory per channel, named
// "<subsystem>.<Channel>" (for example "com.torvane.desktop.Navigation").
namespace TorvaneLog {

QString subsystem();

const QLoggingCategory &lifecycle();
const QLoggingCategory &windowing();
const QLoggingCategory &navigation();
const QLoggingCategory &browser();
const QLoggingCategory &voice();

// Stands in for a private log argument: a short, stable SHA-256 digest, never the value.
QString privateHash(const QString &value);

// One handler for every message, QML console.* included.
void installMessageHandler();
// Qt WebEngine 6.4 registers three of its value types in a way its own QML engine then
// warns about once, when the first web view is built (Qt 6.5 no longer does). Those lines
// say nothing about this client; the handler drops them and nothing else.
bool isKnownQtRegistrationNoise(QtMsgType type, const QString &message);
QString formatMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace TorvaneLog
