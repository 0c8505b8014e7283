/*
 * Turns a stream of speech audio into partial and final text with PocketSphinx. The recogniser
 * object lives on the caller's thread and passes requests to a worker, which owns the decoder and
 * the audio source on a thread of its own. A start waits for the worker to open the source; stop
 * and cancel are only queued. Audio then drives the worker: each chunk is decoded, may yield a
 * partial text, and ends the session once speech is followed by enough silence. Session numbers
 * travel with requests and results, so that late ones can be told apart and dropped.
 */
#include "voice/pocketsphinxrecognizer.h"

#include "foundation/runtimelibrary.h"
#include "foundation/torvanelog.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

namespace {

// The recogniser's library (with the numeric libraries it pulls in) is opened when dictation
// first needs it.
struct SphinxLibrary
{
    // The types come from the library's header, so calls are checked against its declarations,
    // while the addresses are filled in at run time by sphinx().
    decltype(&ps_args) args = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;
    decltype(&ps_get_in_speech) inSpeech = nullptr;
    decltype(&cmd_ln_parse_r) parseOptions = nullptr;
    decltype(&cmd_ln_free_r) freeOptions = nullptr;

    bool usable() const
    {
        return args && init && free && startUtterance && endUtterance && processRaw && hypothesis && inSpeech
            && parseOptions && freeOptions;
    }
};

// Loads the library on the first call and keeps the outcome for the life of the process. A failed
// load is kept too: the table stays empty, usable() is false, and later calls do not try again.
const SphinxLibrary &sphinx()
{
    static const SphinxLibrary loaded = [] {
        SphinxLibrary api;
        // The resolved pointers are used long after this local object is gone, so the library has
        // to stay loaded beyond it.
        RuntimeLibrary library(QStringLiteral("pocketsphinx"), 3);
        if (!library.isLoaded()) {
            qCWarning(TorvaneLog::voice())
                << "Speech recognition library could not be loaded:" << library.errorString();
            return api;
        }
        library.resolve(api.args, "ps_args");
        library.resolve(api.init, "ps_init");
        library.resolve(api.free, "ps_free");
        library.resolve(api.startUtterance, "ps_start_utt");
        library.resolve(api.endUtterance, "ps_end_utt");
        library.resolve(api.processRaw, "ps_process_raw");
        library.resolve(api.hypothesis, "ps_get_hyp");
        library.resolve(api.inSpeech, "ps_get_in_speech");
        // The command-line parser lives in the library's own dependency.
        library.resolve(api.parseOptions, "cmd_ln_parse_r");
        library.resolve(api.freeOptions, "cmd_ln_free_r");
        if (!api.usable())
            qCWarning(TorvaneLog::voice()) << "Speech recognition library lacks a function it should have";
        return api;
    }();
    return loaded;
}

} // namespace

// The decoder and the audio of the running session. Everything here runs on the worker thread.
class PocketSphinxWorker : public QObject
{
    Q_OBJECT

public:
    PocketSphinxWorker(const PocketSphinxRecognizer::ModelFiles &model, const QList<QByteArray> &options)
        : m_model(model)
        , m_options(options)
    { }
    ~PocketSphinxWorker() override { shutdown(); }

    // Runs on the worker thread while the caller waits. The factory is called here so that the
    // source, with its timers and device, belongs to this thread. The model is not loaded yet;
    // that waits for the first chunk, which keeps the start quick.
    std::optional<SpeechStartError> open(quint64 session, const SpeechAudioSourceFactory &factory)
    {
        closeSession();
        m_session = session;
        std::unique_ptr<SpeechAudioSource> source = factory();
        connect(source.get(), &SpeechAudioSource::audioReady, this, &PocketSphinxWorker::onAudio);
        connect(source.get(), &SpeechAudioSource::audioEnded, this, [this] { finishUtterance(); });
        connect(source.get(), &SpeechAudioSource::failed, this, &PocketSphinxWorker::onSourceFailed);
        // Until the start succeeds the local pointer owns the source, so a failure destroys it
        // together with its connections and leaves m_source null.
        if (auto error = source->start())
            return error;
        m_source = source.release();
        m_heardSpeech = false;
        m_lastPartial.clear();
        return std::nullopt;
    }

    void endAudio(quint64 session)
    {
        // The request was queued and the session may have ended meanwhile by silence or failure. A
        // null m_source shows that, and prevents a second final text.
        if (session == m_session && m_source)
            finishUtterance();
    }

    // Ends the session without a result; nothing is emitted.
    void cancel(quint64 session)
    {
        if (session == m_session)
            closeSession();
    }

    void shutdown()
    {
        // The source is deleted directly here, not with deleteLater(), because the thread is about
        // to end. Clearing m_source makes closeSession() skip it, leaving that call to end an open
        // utterance, which must happen before the decoder is freed.
        if (m_source) {
            m_source->stop();
            delete m_source;
            m_source = nullptr;
        }
        closeSession();
        if (m_decoder) {
            sphinx().free(m_decoder);
            m_decoder = nullptr;
        }
    }

Q_SIGNALS:
    void partial(quint64 session, const QString &text);
    void final(quint64 session, const QString &text);
    void failed(quint64 session, const QString &description);

private:
    // Makes the decoder ready to take samples. The first call loads the model, which blocks the
    // worker; the decoder is then kept for later sessions. An utterance is started only when none
    // is open, so calling this for each chunk is cheap. After false, the caller ends the session.
    bool ensureUtterance()
    {
        if (!m_decoder) {
            if (!sphinx().usable())
                return false;
            // Names stand at even positions and their values right after them; the replacement
            // below relies on this.
            QList<QByteArray> options{
                "-hmm",  QFile::encodeName(m_model.acousticModel), "-lm",    QFile::encodeName(m_model.languageModel),
                "-dict", QFile::encodeName(m_model.dictionary),    "-logfn", "/dev/null"};
            options += PocketSphinxRecognizer::tuning();
            // The parser refuses a name given twice: a further option replaces the default.
            for (qsizetype i = 0; i + 1 < m_options.size(); i += 2) {
                // The parity check makes sure the match is a name and not a value that happens to
                // be equal. With the defaults, "-vad_postspeech" is at 12, so passing it with "60"
                // overwrites the "100" at 13; an unknown name is appended with its value.
                const qsizetype at = options.indexOf(m_options.at(i));
                if (at >= 0 && at % 2 == 0)
                    options[at + 1] = m_options.at(i + 1);
                else
                    options += {m_options.at(i), m_options.at(i + 1)};
            }
            // These pointers lead into the byte arrays of options, which must stay unchanged until
            // the parser has returned.
            std::vector<char *> argv;
            for (QByteArray &option : options)
                argv.push_back(option.data());
            cmd_ln_t *config = sphinx().parseOptions(nullptr, sphinx().args(), int(argv.size()), argv.data(), TRUE);
            if (config)
                m_decoder = sphinx().init(config);
            sphinx().freeOptions(config); // the decoder keeps its own reference
            if (!m_decoder) {
                qCWarning(TorvaneLog::voice()) << "Speech model could not be loaded";
                return false;
            }
        }
        if (!m_inUtterance) {
            if (sphinx().startUtterance(m_decoder) < 0)
                return false;
            m_inUtterance = true;
        }
        return true;
    }

    // The decoder returns null when it has recognised nothing, which becomes an empty string here.
    QString hypothesis() const
    {
        int32 score = 0;
        const char *text = sphinx().hypothesis(m_decoder, &score);
        return text ? QString::fromUtf8(text).simplified() : QString();
    }

    void onAudio(const QByteArray &pcm)
    {
        // Chunks can still arrive when no session is open; they are dropped.
        if (!m_source)
            return;
        if (!ensureUtterance()) {
            fail(QStringLiteral("the speech model could not be loaded."));
            return;
        }
        const auto *samples = reinterpret_cast<const int16 *>(pcm.constData());
        // The count is in samples, so 2048 bytes are passed as 1024. The two flags ask for the
        // search to run now, which partial texts need, and say that more audio of this utterance
        // may follow.
        if (sphinx().processRaw(m_decoder, samples, size_t(pcm.size() / 2), FALSE, FALSE) < 0) {
            fail(QStringLiteral("the recogniser could not decode the audio."));
            return;
        }
        const bool inSpeech = sphinx().inSpeech(m_decoder);
        // Silence before the first word must not end the session, so the end is accepted only
        // after speech was heard. The decoder leaves the speech state after endOfSpeechFrames of
        // silence: 100 frames of 10 ms, one second.
        if (inSpeech)
            m_heardSpeech = true;
        const QString text = hypothesis();
        // The hypothesis is read after each chunk but often stays the same; only a changed text is
        // sent.
        if (!text.isEmpty() && text != m_lastPartial) {
            m_lastPartial = text;
            Q_EMIT partial(m_session, text);
        }
        if (m_heardSpeech && !inSpeech)
            finishUtterance();
    }

    void onSourceFailed(const QString &description) { fail(description); }

    // Ends the session with a final text. The utterance is closed before the text is read, so that
    // the decoder has worked through its last frames. A session that received no audio still gets
    // a final result, an empty one.
    void finishUtterance()
    {
        QString text;
        if (m_inUtterance) {
            sphinx().endUtterance(m_decoder);
            m_inUtterance = false;
            text = hypothesis();
        }
        const quint64 session = m_session;
        closeSession();
        Q_EMIT final(session, text);
    }

    void fail(const QString &description)
    {
        const quint64 session = m_session;
        closeSession();
        Q_EMIT failed(session, description);
    }

    // Releases what a session holds and does nothing when none is open, so it can be called from
    // any ending. The decoder stays loaded.
    void closeSession()
    {
        if (m_inUtterance) {
            sphinx().endUtterance(m_decoder);
            m_inUtterance = false;
        }
        if (m_source) {
            m_source->stop();
            // The source lives on until the event loop deletes it; without its connections it
            // cannot feed audio into the next session.
            disconnect(m_source, nullptr, this, nullptr);
            // Sessions often end inside one of the source's own signals.
            m_source->deleteLater();
            m_source = nullptr;
        }
    }

    PocketSphinxRecognizer::ModelFiles m_model;
    QList<QByteArray> m_options;
    ps_decoder_t *m_decoder = nullptr;
    // Owned by the worker while a session runs and null otherwise, so it also tells whether one is
    // open.
    SpeechAudioSource *m_source = nullptr;
    quint64 m_session = 0;
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
    QString m_lastPartial;
};

QList<QByteArray> PocketSphinxRecognizer::tuning()
{
    // The first search pass alone: the second pass and the lattice search that follow it
    // delay the final text by 0.2 to 0.3 s, and on human speech they make more word errors,
    // not fewer (bench_dictation).
    return {"-fwdflat", "no", "-bestpath", "no", "-vad_postspeech", QByteArray::number(endOfSpeechFrames)};
}

// Checks presence only. Damaged model files show up later, when the first chunk makes the worker
// build the decoder.
bool PocketSphinxRecognizer::ModelFiles::exist() const
{
    return QFileInfo(acousticModel).isDir() && QFileInfo(languageModel).isFile() && QFileInfo(dictionary).isFile();
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const ModelFiles &model, const QList<QByteArray> &decoderOptions,
                                               QObject *parent)
    : SpeechRecognizer(parent)
    , m_model(model)
    , m_worker(new PocketSphinxWorker(model, decoderOptions))
{
    m_thread.setObjectName(QStringLiteral("speech-recognizer"));
    // The worker is created without a parent, since Qt does not move an object that has one to
    // another thread.
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &PocketSphinxWorker::partial, this, [this](quint64 session, const QString &text) {
        if (m_active && session == m_session)
            Q_EMIT partialResult(text);
    });
    connect(m_worker, &PocketSphinxWorker::final, this, [this](quint64 session, const QString &text) {
        if (!m_active || session != m_session)
            return;
        // Cleared before the signal, so that a slot may call start() at once without its new
        // session being marked inactive afterwards.
        m_active = false;
        Q_EMIT finalResult(text);
    });
    connect(m_worker, &PocketSphinxWorker::failed, this, [this](quint64 session, const QString &description) {
        if (!m_active || session != m_session)
            return;
        m_active = false;
        Q_EMIT failed(description);
    });
    m_thread.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    m_active = false;
    // The decoder and the audio device belong to the worker thread: they are released there,
    // and the thread has ended before this object (and whoever owns it) goes.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    // Once the thread has ended, the worker can be deleted from this one.
    m_thread.wait();
    delete m_worker;
}

std::optional<PocketSphinxRecognizer::ModelFiles> PocketSphinxRecognizer::installedModel(const QLocale &locale,
                                                                                         const QString &root)
{
    const QDir base(root.isEmpty() ? QStringLiteral("/usr/share/pocketsphinx/model") : root);
    const auto filesFor = [&base](const QString &tag) {
        const QDir dir(base.filePath(tag));
        return ModelFiles{dir.filePath(tag), dir.filePath(tag + QStringLiteral(".lm.bin")),
                          dir.filePath(QStringLiteral("cmudict-") + tag + QStringLiteral(".dict"))};
    };
    // A locale named "de_DE" becomes "de-de", which names the folder, the acoustic model inside
    // it, "de-de.lm.bin" and "cmudict-de-de.dict". If one of the three model parts is absent, the
    // English model is tried.
    const ModelFiles preferred = filesFor(locale.name().replace(QLatin1Char('_'), QLatin1Char('-')).toLower());
    if (preferred.exist())
        return preferred;
    const ModelFiles fallback = filesFor(QStringLiteral("en-us"));
    if (fallback.exist())
        return fallback;
    return std::nullopt;
}

// Returns null when no model is found, so callers have to check the result.
std::unique_ptr<PocketSphinxRecognizer> PocketSphinxRecognizer::forLocale(const QLocale &locale, QObject *parent)
{
    const auto model = installedModel(locale);
    if (!model) {
        qCInfo(TorvaneLog::voice()) << "No speech model is installed";
        return nullptr;
    }
    return std::make_unique<PocketSphinxRecognizer>(*model, QList<QByteArray>{}, parent);
}

bool PocketSphinxRecognizer::isAvailable() const
{
    return m_model.exist();
}

// The cancel is queued ahead of the open, so the worker closes the old session first. The lambda
// may hold references to locals because the call blocks until it has run; for the same reason
// start() must not be called from the worker thread.
std::optional<SpeechStartError> PocketSphinxRecognizer::start(SpeechAudioSourceFactory source)
{
    cancel();
    const quint64 session = ++m_session;
    std::optional<SpeechStartError> error;
    // Opening a device is quick; waiting for it keeps the start's answer synchronous.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, session, &source, &error] { error = worker->open(session, source); },
        Qt::BlockingQueuedConnection);
    // Results the worker has sent by now are still queued for this thread, so none is delivered
    // before the flag is set.
    m_active = !error;
    return error;
}

// Asks for the end of the audio but leaves the session active, so its final text is still
// delivered.
void PocketSphinxRecognizer::stop()
{
    if (!m_active)
        return;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, session = m_session] { worker->endAudio(session); });
}

void PocketSphinxRecognizer::cancel()
{
    if (!m_active)
        return;
    // Takes effect here at once: a result already on its way is dropped even before the worker
    // handles the request.
    m_active = false;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, session = m_session] { worker->cancel(session); });
}

std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer()
{
    return PocketSphinxRecognizer::forLocale(QLocale());
}

#include "pocketsphinxrecognizer.moc"
