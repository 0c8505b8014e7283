#include "foundation/torvanelog.h"

#include "productconfig.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <cstdio>

namespace TorvaneLog {

QString subsystem()
{
    static const QString value = [] {
        const QString id = ProductConfig::bundleIdentifier();
        return id.isEmpty() ? QStringLiteral("com.torvane.desktop") : id;
    }();
    return value;
}

namespace {

// QLoggingCategory keeps the name pointer, so the bytes live as long as the category.
struct Channel
{
    explicit Channel(const char *name)
        : fullName((subsystem() + QLatin1Char('.') + QLatin1String(name)).toUtf8())
        , category(fullName.constData(), QtDebugMsg)
    { }
    QByteArray fullName;
    QLoggingCategory category;
};

} // namespace

const QLoggingCategory &lifecycle()
{
    static const Channel channel("Lifecycle");
    return channel.category;
}

const QLoggingCategory &windowing()
{
    static const Channel channel("Windowing");
    return channel.category;
}

const QLoggingCategory &navigation()
{
    static const Channel channel("Navigation");
    return channel.category;
}

const QLoggingCategory &browser()
{
    static const Channel channel("Browser");
    return channel.category;
}

const QLoggingCategory &voice()
{
    static const Channel channel("Voice");
    return channel.category;
}

QString privateHash(const QString &value)
{
    const QByteArray digest = QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("<private:%1>").arg(QString::fromLatin1(digest.left(12)));
}

QString formatMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const char *level = "info";
    switch (type) {
    case QtDebugMsg:
        level = "debug";
        break;
    case QtInfoMsg:
        level = "info";
        break;
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
        level = "error";
        break;
    case QtFatalMsg:
        level = "fatal";
        break;
    }
    QString category = QString::fromUtf8(context.category ? context.category : "default");
    // QML console.* arrives as "qml"/"js" (or "default"): keep it under our subsystem.
    if (category == QLatin1String("qml") || category == QLatin1String("js") || category == QLatin1String("default"))
        category = subsystem() + QStringLiteral(".QML");
    return QStringLiteral("%1 %2 [%3] %4")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QLatin1String(level), category, message);
}

bool isKnownQtRegistrationNoise(QtMsgType type, const QString &message)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (type != QtWarningMsg)
        return false;
    static const QLatin1String suffix(" is neither a QObject, nor default- and copy-constructible. You should not "
                                      "use it as a QML type.");
    static const QLatin1String types[]
        = {QLatin1String("QWebEngineCertificateError"), QLatin1String("QWebEngineFullScreenRequest"),
           QLatin1String("QWebEngineLoadingInfo")};
    for (const QLatin1String &name : types) {
        if (message.size() == name.size() + suffix.size() && message.startsWith(name) && message.endsWith(suffix))
            return true;
    }
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
#endif
    return false;
}

namespace {
void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isKnownQtRegistrationNoise(type, message))
        return;
    const QByteArray line = formatMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}
} // namespace

void installMessageHandler()
{
    qInstallMessageHandler(handler);
}

} // namespace TorvaneLog
