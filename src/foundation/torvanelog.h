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
QString formatMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace TorvaneLog
