// What the messaging screen spends on the main thread: drawing the QR image of a route link
// and of a 1,000-character payload (a frame is about 16 ms), and asking GIO for the default
// application of a URL scheme, which the sheet and the screen do before every hand-off.
//   bench_messaging                 wall-clock per call
//   bench_messaging -callgrind      instructions per call (valgrind)
#include "messaging/qrcodeimage.h"
#include "platform/applicationlauncher.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QTest>

class BenchMessaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qrImage_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("route link") << QStringLiteral("https://app.kov.ai/messaging/connect/KOV-7Q2M9X");
        QString long1000;
        for (int i = 0; long1000.size() < 1000; ++i)
            long1000 += QStringLiteral("segment-%1/").arg(i);
        QTest::newRow("1000 characters") << long1000.left(1000);
    }
    void qrImage()
    {
        QFETCH(QString, payload);
        QImage image;
        QBENCHMARK
        {
            image = QrCodeImage::make(payload);
        }
        QVERIFY(!image.isNull());
    }

    // The first lookup opens GIO and reads the desktop's default lists; later ones are answered
    // from GIO's memory (it watches the files).
    void firstHandlerLookup()
    {
        static bool measured = false;
        if (measured)
            return;
        measured = true;
        GioApplicationLauncher launcher;
        QElapsedTimer timer;
        timer.start();
        const auto handler = launcher.defaultHandler(QStringLiteral("sms"));
        qInfo("first lookup: %.3f ms (sms: %s)", double(timer.nsecsElapsed()) / 1e6,
              qPrintable(handler.value_or(QStringLiteral("none"))));
    }
    void handlerLookup()
    {
        GioApplicationLauncher launcher;
        std::optional<QString> handler;
        QBENCHMARK
        {
            handler = launcher.defaultHandler(QStringLiteral("sms"));
        }
        Q_UNUSED(handler);
    }
};

KOV_TEST_MAIN(BenchMessaging)
#include "bench_messaging.moc"
