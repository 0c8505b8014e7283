/*
 * Checks the parts of dictation that need neither model nor page: joining draft and transcript,
 * the wording of each update, the script that carries an update to the page, and the conversion of
 * microphone sound to 16 kHz mono 16-bit samples. The text rules are tables of inputs and exact
 * results. The conversion is tested by feeding in a computed tone and comparing the output with
 * the same tone computed at the output rate.
 */
#include "support/testmain.h"
#include "voice/dictationrules.h"
#include "voice/speechpcm.h"

#include <QtEndian>

using DictationRules::DictationEvent;
using DictationRules::SpeechUpdate;

// Columns of these types travel from the _data functions to QFETCH inside a QVariant, which needs
// them as metatypes.
Q_DECLARE_METATYPE(DictationEvent)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestDictationRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("recognized");
        QTest::addColumn<QString>("expected");
        // The outer white space goes, the newline included, and one space joins the parts: "Dear
        // team" and "hello".
        QTest::newRow("spaces around the draft") << "  Dear team \n"
                                                 << "hello"
                                                 << "Dear team hello";
        QTest::newRow("recognised text trimmed") << "Dear team"
                                                 << "\t hello there  "
                                                 << "Dear team hello there";
        // With nothing recognised the joining space must go too, or the draft would grow a
        // trailing blank.
        QTest::newRow("blank transcript keeps the draft") << " Dear team "
                                                          << "   \n"
                                                          << "Dear team";
        QTest::newRow("empty draft") << ""
                                     << "  open my inbox "
                                     << "open my inbox";
        // A draft of white space counts as empty, so the transcript does not begin with a space.
        QTest::newRow("blank draft") << " \n\t"
                                     << "open"
                                     << "open";
        QTest::newRow("both empty") << ""
                                    << " "
                                    << "";
        // Trimming touches the ends only; the double space within the draft and the three within
        // the transcript stay.
        QTest::newRow("inner spacing kept") << "a  b"
                                            << "c   d"
                                            << "a  b c   d";
    }

    void merge()
    {
        QFETCH(QString, draft);
        QFETCH(QString, recognized);
        QFETCH(QString, expected);
        // Done in two steps, as in a session: the prefix is derived from the draft, and recognised
        // text is then merged onto it.
        QCOMPARE(DictationRules::mergeTranscript(DictationRules::draftPrefix(draft), recognized), expected);
    }

    void statusAndMessage_data()
    {
        QTest::addColumn<DictationEvent>("event");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("transcript");
        QTest::addColumn<QString>("message");
        // Stands for an update that has no transcript at all, which differs from one whose
        // transcript is empty.
        const std::optional<QString> none;
        QTest::newRow("listening") << DictationEvent::listening << ""
                                   << "recording" << none << "Listening...";
        QTest::newRow("partial") << DictationEvent::partialResult << "Dear team hel"
                                 << "recording" << std::optional<QString>("Dear team hel") << "Listening...";
        // The transcript is present but empty. Were it dropped, the page could not tell "the text
        // is now empty" from "no news about the text".
        QTest::newRow("partial of nothing keeps an empty transcript")
            << DictationEvent::partialResult << ""
            << "recording" << std::optional<QString>("") << "Listening...";
        QTest::newRow("final") << DictationEvent::finalResult << "Dear team hello"
                               << "final" << std::optional<QString>("Dear team hello") << "Dictation added.";
        QTest::newRow("stopped") << DictationEvent::stopped << ""
                                 << "stopped" << none << "Dictation stopped.";
        QTest::newRow("no recogniser") << DictationEvent::recognizerUnavailable << ""
                                       << "error" << none << "Speech recognition is unavailable on this computer.";
        QTest::newRow("no input") << DictationEvent::noInput << ""
                                  << "error" << none << "No microphone input was found.";
        // For the two failure events the text is the reason placed after the colon, not a
        // transcript, so the transcript column stays empty.
        QTest::newRow("device open failure")
            << DictationEvent::startFailed << "the microphone could not be opened."
            << "error" << none << "Could not start dictation: the microphone could not be opened.";
        QTest::newRow("recognition failure")
            << DictationEvent::recognitionFailed << "the microphone stopped delivering sound."
            << "error" << none << "Dictation stopped: the microphone stopped delivering sound.";
    }

    void statusAndMessage()
    {
        QFETCH(DictationEvent, event);
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, transcript);
        QFETCH(QString, message);
        QCOMPARE(DictationRules::updateFor(event, text), (SpeechUpdate{status, transcript, message}));
    }

    void audioErrorTexts()
    {
        QCOMPARE(SpeechAudio::errorDescription(QAudio::OpenError),
                 QStringLiteral("the microphone could not be opened."));
        // No error gives no text, so there is nothing to report.
        QCOMPARE(SpeechAudio::errorDescription(QAudio::NoError), QString());
        for (const QAudio::Error error : {QAudio::IOError, QAudio::UnderrunError, QAudio::FatalError}) {
            const QString text = SpeechAudio::errorDescription(error);
            // These texts are placed after a colon, as in "Dictation stopped: the microphone
            // stopped delivering sound.", hence the small first letter and the closing full stop.
            // The exact wording is left open.
            QVERIFY(!text.isEmpty() && text.at(0).isLower() && text.endsWith(QLatin1Char('.')));
        }
    }

    // Expected scripts are written out in full, since tst_dictation.cpp cuts updates out of
    // scripts by this same opening and ending.
    void updateScript_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("transcript");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("expected");
        // A value that is not set leaves its key out instead of writing null. The keys stand in
        // the order status, transcript, message, which a QJsonObject would not give, as it sorts
        // them by name.
        QTest::newRow("status and message")
            << "recording" << std::optional<QString>() << std::optional<QString>("Listening...")
            << "if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate("
               "{\"status\":\"recording\",\"message\":\"Listening...\"});\n}";
        QTest::newRow("with transcript")
            << "final" << std::optional<QString>("Dear team hello") << std::optional<QString>("Dictation added.")
            << "if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate("
               "{\"status\":\"final\",\"transcript\":\"Dear team hello\",\"message\":\"Dictation added.\"});\n}";
        QTest::newRow("status alone") << "stopped" << std::optional<QString>() << std::optional<QString>()
                                      << "if (window.torvaneDesktopSpeechUpdate) {\n"
                                         "  window.torvaneDesktopSpeechUpdate({\"status\":\"stopped\"});\n}";
        // A transcript is the page's own draft: it must stay a string, whatever it holds.
        QTest::newRow("hostile draft stays a string")
            << "recording" << std::optional<QString>("\"); alert(1); (\"\n</script>\\")
            << std::optional<QString>("Listening...")
            << "if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate("
               "{\"status\":\"recording\",\"transcript\":\"\\\"); alert(1); (\\\"\\n</script>\\\\\","
               "\"message\":\"Listening...\"});\n}";
    }

    void updateScript()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, transcript);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, expected);
        QCOMPARE(DictationRules::updateScript({status, transcript, message}), expected);
    }

    // Microphones that cannot give 16 kHz mono 16-bit are converted on the way in.
    void conversion_data()
    {
        // The sample format is held as an int in the table and cast back to the enum in the test.
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("format");
        QTest::newRow("16 kHz mono int16 passes") << 16000 << 1 << int(QAudioFormat::Int16);
        // Three input frames make one output sample, and two channels have to become one.
        QTest::newRow("48 kHz stereo float") << 48000 << 2 << int(QAudioFormat::Float);
        // 44100 / 16000 is 2.75625, so output samples fall between input frames and the position
        // has a fraction to carry along.
        QTest::newRow("44.1 kHz mono int32") << 44100 << 1 << int(QAudioFormat::Int32);
        // The one row where the rate goes up: each input frame has to yield two output samples.
        QTest::newRow("8 kHz mono uint8") << 8000 << 1 << int(QAudioFormat::UInt8);
    }

    void conversion()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, format);
        QAudioFormat input;
        input.setSampleRate(rate);
        input.setChannelCount(channels);
        input.setSampleFormat(QAudioFormat::SampleFormat(format));

        // One second of a 440 Hz tone at half scale, in the input format, fed in uneven
        // chunks: the output is one second at 16 kHz, the same tone, whatever the chunking.
        QByteArray data;
        for (int frame = 0; frame < rate; ++frame) {
            const float value = 0.5f * float(std::sin(2 * M_PI * 440.0 * frame / rate));
            // Every channel gets the same value, so the expected mono signal is the tone itself at
            // the same height.
            for (int channel = 0; channel < channels; ++channel) {
                QByteArray sample(input.bytesPerSample(), '\0');
                switch (input.sampleFormat()) {
                case QAudioFormat::UInt8:
                    // Unsigned samples have silence at 128: a value of 0.5 becomes 63.5 + 128 =
                    // 191.5, rounded to 192.
                    sample[0] = char(quint8(std::lround(value * 127.0f + 128.0f)));
                    break;
                case QAudioFormat::Int16:
                    qToLittleEndian(qint16(std::lround(value * 32767.0f)), sample.data());
                    break;
                case QAudioFormat::Int32:
                    // Calculated in double, because the 24 significant bits of a float cannot hold
                    // 2147483647 exactly.
                    qToLittleEndian(qint32(std::lround(double(value) * 2147483647.0)), sample.data());
                    break;
                default:
                    // The float row lands here; its samples are the value's own four bytes, with
                    // no scaling.
                    memcpy(sample.data(), &value, sizeof value);
                }
                data.append(sample);
            }
        }
        // One converter takes all the chunks, so whatever it needs across a chunk border has to be
        // kept between calls.
        SpeechPcmConverter converter(input);
        QByteArray out;
        const qsizetype frameBytes = input.bytesPerFrame();
        qsizetype offset = 0;
        // Chunk sizes in frames run 1, 10, 37, 118, 361, 69, 214 and so on. Adding 7 keeps a size
        // from being zero, which would leave the offset standing still and the loop without end.
        for (qsizetype chunk = 1; offset < data.size(); chunk = chunk * 3 % 1021 + 7) {
            // Chunks are whole frames, so no sample or channel pair is split; the last one is cut
            // to what remains.
            const qsizetype length = std::min(chunk * frameBytes, data.size() - offset);
            out.append(converter.convert(data.mid(offset, length)));
            offset += length;
        }
        // Two bytes make a sample, so a second is 16000 samples; two more or fewer are allowed for
        // the ends of the stream.
        QVERIFY2(std::abs(out.size() / 2 - 16000) <= 2, qPrintable(QString::number(out.size() / 2)));
        // A period of the tone is about 36.4 output samples, so steps of 37 move slowly through
        // its phases instead of meeting the same point each time. The second bound covers an
        // output that is a sample or two short.
        for (int i = 0; i < 16000 && i < out.size() / 2; i += 37) {
            // Computed from the output index alone, so a delay shows as an error: where the tone
            // is steepest it changes by about 2830 per sample, well over the 900 allowed below.
            const double expected = 0.5 * std::sin(2 * M_PI * 440.0 * i / 16000.0) * 32767.0;
            const qint16 actual = qFromLittleEndian<qint16>(out.constData() + 2 * i);
            // Linear interpolation of a 440 Hz tone stays within a few percent of full scale.
            QVERIFY2(std::abs(actual - expected) < 900,
                     qPrintable(QStringLiteral("sample %1: %2 vs %3").arg(i).arg(actual).arg(expected)));
        }
    }
};

// The include that follows brings in the meta-object code, needed here because the Q_OBJECT class
// is defined in a .cpp file.
KOV_TEST_MAIN(TestDictationRules)
#include "tst_dictationrules.moc"
