#pragma once

#include "voice/speechrecognizer.h"

#include <QLocale>
#include <QThread>

class PocketSphinxWorker;

// The offline recogniser: CMU PocketSphinx with the acoustic model, language model and
// dictionary of a Debian package. Audio is read and decoded on a worker thread of its own;
// results come back to this object's thread queued, tagged with their session, so that a
// cancelled session can never speak again.
class PocketSphinxRecognizer final : public SpeechRecognizer
{
    Q_OBJECT

public:
    struct ModelFiles
    {
        QString acousticModel; // folder
        QString languageModel;
        QString dictionary;

        bool exist() const;
    };

    // decoderOptions: further engine options ("-name", "value", ...), for measurements; one
    // named in tuning() replaces the value given there.
    explicit PocketSphinxRecognizer(const ModelFiles &model, const QList<QByteArray> &decoderOptions = {},
                                    QObject *parent = nullptr);
    // Ends the session and the worker thread before returning.
    ~PocketSphinxRecognizer() override;

    // The installed model for the locale ("en-US" → .../model/en-us), else for "en-US";
    // none when neither is installed.
    static std::optional<ModelFiles> installedModel(const QLocale &locale, const QString &root = {});
    static std::unique_ptr<PocketSphinxRecognizer> forLocale(const QLocale &locale, QObject *parent = nullptr);

    bool isAvailable() const override;
    std::optional<SpeechStartError> start(SpeechAudioSourceFactory source) override;
    void stop() override;
    void cancel() override;

    // The engine's end-of-speech detection: the silence, in 10 ms frames, after which an
    // utterance ends. Measured on read human speech (bench_dictation): the pauses between
    // sentences run to about half a second, so 0.5 s ended a passage after its first
    // sentence, and 0.6 s was the shortest setting that kept every passage whole. A person
    // dictating pauses longer than a person reading, so the client waits a full second; the
    // final text then comes about 1.1 s after the last word.
    static constexpr int endOfSpeechFrames = 100;
    // The engine options the client decodes with ("-name", "value", ...).
    static QList<QByteArray> tuning();

private:
    ModelFiles m_model;
    QThread m_thread;
    PocketSphinxWorker *m_worker = nullptr;
    quint64 m_session = 0;
    bool m_active = false;
};
