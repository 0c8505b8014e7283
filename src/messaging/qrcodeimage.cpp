/*
 * Draws a payload as a QR image and serves it to QML through an image provider. QML asks QrCodes
 * for an address, which carries the whole payload as its id; the provider later decodes that id
 * and draws the image. No table of payloads is kept between the two steps.
 */
#include "messaging/qrcodeimage.h"

#include <QQmlEngine>

#include <qrencode.h>

#include <algorithm>
#include <cstring>

namespace QrCodeImage {

QImage make(const QString &payload)
{
    if (payload.isEmpty())
        return {};
    const QByteArray bytes = payload.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the bytes at this level.
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return {};
    const int modules = code->width;
    // A 21-module symbol gives (21 + 8) * 12 = 348 pixels a side.
    const int side = (modules + 2 * quietModules) * modulePixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(0xff);
    // One scan line per module row, then copied down the module's height.
    for (int row = 0; row < modules; ++row) {
        // Row 0 starts at pixel 4 * 12 = 48, below the quiet zone.
        const int top = (row + quietModules) * modulePixels;
        uchar *line = image.scanLine(top);
        for (int column = 0; column < modules; ++column) {
            // Bit 0 of each module byte: dark.
            if (code->data[row * modules + column] & 1) {
                uchar *start = line + (column + quietModules) * modulePixels;
                std::fill(start, start + modulePixels, uchar(0));
            }
        }
        for (int copy = 1; copy < modulePixels; ++copy)
            std::memcpy(image.scanLine(top + copy), line, size_t(image.bytesPerLine()));
    }
    QRcode_free(code);
    return image;
}

QString idFor(const QString &payload)
{
    return QString::fromLatin1(
        payload.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> payloadOf(const QString &id)
{
    // A character outside Latin-1 turns into "?", which is no Base64url, so such an id is refused
    // as well.
    const auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

} // namespace QrCodeImage

QrImageProvider::QrImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const auto payload = QrCodeImage::payloadOf(id);
    QImage image = payload ? QrCodeImage::make(*payload) : QImage();
    if (size)
        *size = image.size();
    return image;
}

QrCodes *QrCodes::create(QQmlEngine *engine, QJSEngine *)
{
    installProvider(engine);
    return new QrCodes(nullptr);
}

void QrCodes::installProvider(QQmlEngine *engine)
{
    // The engine takes ownership of the provider, so it is not deleted here.
    if (engine && !engine->imageProvider(QLatin1String(QrImageProvider::name)))
        engine->addImageProvider(QLatin1String(QrImageProvider::name), new QrImageProvider);
}

QString QrCodes::address(const QString &payload) const
{
    return addressFor(payload);
}

QString QrCodes::addressFor(const QString &payload)
{
    // Encoding decides whether it fits: the capacity depends on the bytes, not their count.
    if (payload.isEmpty())
        return {};
    const QByteArray bytes = payload.toUtf8();
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return {};
    // Only the success of the encoding matters here; requestImage encodes again when the image is
    // drawn.
    QRcode_free(code);
    return QStringLiteral("image://qr/") + QrCodeImage::idFor(payload);
}
