#pragma once

#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

// A text drawn as a sharp QR code: the UTF-8 bytes in 8-bit mode at correction level M,
// 12 pixels per module, with a white quiet zone of 4 modules on every side.
namespace QrCodeImage {

constexpr int modulePixels = 12;
constexpr int quietModules = 4;

// A null image when the payload is empty or too long for any QR code.
QImage make(const QString &payload);

// The "qr" image provider's id of a payload: its UTF-8 bytes in Base64url, so that "/", "?"
// and "#" survive in the image address.
QString idFor(const QString &payload);
// The payload of an id; none when it is no Base64url.
std::optional<QString> payloadOf(const QString &id);

} // namespace QrCodeImage

// Serves "image://qr/<id>".
class QrImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *name = "qr";
    QrImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// What QML asks about QR codes. Creating it installs the "qr" provider on its engine when the
// engine has none, so every engine that shows a QR code can draw it.
class QrCodes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible, so that QML makes it through create() and its engine.
    explicit QrCodes(QObject *parent)
        : QObject(parent)
    { }
    static QrCodes *create(QQmlEngine *engine, QJSEngine *);
    // Installs the provider when the engine lacks it.
    static void installProvider(QQmlEngine *engine);

    // The image address of a payload; empty when it cannot be drawn (too long, or empty).
    Q_INVOKABLE QString address(const QString &payload) const;
    static QString addressFor(const QString &payload);
};
