/*
 * Runs an async function body in a page and brings its settled value back through polling. A first
 * script creates a slot holding null under a fresh token, starts the body and answers "installed";
 * only then does polling begin. Each poll finds the slot pending, settled or gone, and either
 * schedules the next poll or finishes. One shared Evaluation is held by the callbacks and the
 * deadline timer, and whichever reaches finish first decides the outcome.
 */
#include "host/asyncevaluation.h"

#include "host/javascript.h"
#include "host/webviewhandle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// Appends four 32-bit words in hex to "kov", 35 characters in all. Each word is padded to eight
// digits, so 0x1f adds "0000001f"; unpadded, different words could join into the same text.
QString randomToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token = QStringLiteral("kov");
    for (quint32 word : words)
        token += QString::number(word, 16).rightJustified(8, QLatin1Char('0'));
    return token;
}

struct Evaluation
{
    // Guarded pointers, because the view or the context may be destroyed between two callbacks.
    QPointer<WebViewHandle> view;
    QPointer<QObject> context;
    QString token;
    std::function<void(const AsyncEvaluationResult &)> completion;
    QTimer *deadline = nullptr;
    bool finished = false;

    // The single exit for every outcome: the first call wins and later ones return at once.
    void finish(const AsyncEvaluationResult &result)
    {
        if (finished)
            return;
        // Set before the completion runs, so a call that leads back here finds the work closed.
        finished = true;
        if (deadline) {
            deadline->stop();
            // Deferred, because finish may be running inside this timer's own timeout handler.
            deadline->deleteLater();
            deadline = nullptr;
        }
        if (context && completion)
            completion(result);
    }
};

// Reads the slot once and schedules itself again while it holds null. The script deletes a settled
// slot as it returns the text, so an answer is handed over one time. If the view is gone, polling
// just stops and the deadline reports the timeout.
void poll(const std::shared_ptr<Evaluation> &evaluation)
{
    if (evaluation->finished || !evaluation->view || !evaluation->context)
        return;
    const QString script = QStringLiteral("(function () {\n  const slots = window.__kovAsyncSlots;\n  const token = ")
        + javaScriptLiteral(evaluation->token)
        + QStringLiteral(";\n  if (!slots || !Object.prototype.hasOwnProperty.call(slots, token)) return \"gone\";\n"
                         "  const text = slots[token];\n  if (text === null) return \"pending\";\n"
                         "  delete slots[token];\n  return \"settled:\" + text;\n})();");
    evaluation->view->runJavaScript(script, [evaluation](const QVariant &answer) {
        if (evaluation->finished)
            return;
        const QString text = answer.toString();
        if (text == QLatin1String("pending")) {
            QTimer::singleShot(AsyncEvaluation::pollInterval, evaluation->context.data(),
                               [evaluation] { poll(evaluation); });
            return;
        }
        // The slots live on window, so a newly loaded document has none and the script answers
        // "gone".
        if (!text.startsWith(QLatin1String("settled:"))) {
            evaluation->finish({std::nullopt, AsyncEvaluation::navigatedText()});
            return;
        }
        QJsonParseError parseError;
        // Drops the 8 characters of "settled:". From settled:{"v":5} the value 5 remains;
        // settled:{"e":"x"} has no "v" and gives the error "x".
        const QJsonDocument document = QJsonDocument::fromJson(text.mid(8).toUtf8(), &parseError);
        const QJsonObject settled = document.object();
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            evaluation->finish({std::nullopt, AsyncEvaluation::scriptErrorText()});
        else if (settled.contains(QStringLiteral("v")))
            evaluation->finish({settled.value(QStringLiteral("v")), {}});
        else
            evaluation->finish({std::nullopt, settled.value(QStringLiteral("e")).toString()});
    });
}

} // namespace

void evaluateAsyncFunction(WebViewHandle *view, const QString &body, std::chrono::milliseconds deadline,
                           QObject *context, std::function<void(const AsyncEvaluationResult &)> completion)
{
    auto evaluation = std::make_shared<Evaluation>();
    evaluation->view = view;
    evaluation->context = context;
    evaluation->token = randomToken();
    evaluation->completion = std::move(completion);
    // With a null view the completion runs before this function returns; with a null context it is
    // not called.
    if (!view || !context) {
        evaluation->finish({std::nullopt, AsyncEvaluation::scriptErrorText()});
        return;
    }
    evaluation->deadline = new QTimer(context);
    evaluation->deadline->setSingleShot(true);
    QObject::connect(evaluation->deadline, &QTimer::timeout, context, [evaluation] {
        // The slot would otherwise keep a late answer in the page for good.
        if (evaluation->view) {
            // Once the slot is deleted, the page's settle finds no token and writes nothing.
            evaluation->view->runJavaScript(QStringLiteral("if (window.__kovAsyncSlots) delete window.__kovAsyncSlots[")
                                            + javaScriptLiteral(evaluation->token) + QStringLiteral("];"));
        }
        evaluation->finish({std::nullopt, AsyncEvaluation::timedOutText()});
    });
    // Started before the script is sent, so the time the page takes to accept it counts too.
    evaluation->deadline->start(deadline);

    // The body is its own function, so its return ends it; a body that does not parse makes
    // the whole script fail, and the installer then never answers "installed".
    const QString script
        = QStringLiteral("(function () {\n  const slots = window.__kovAsyncSlots || (window.__kovAsyncSlots = "
                         "Object.create(null));\n"
                         "  const token = ")
        + javaScriptLiteral(evaluation->token)
        + QStringLiteral(";\n  slots[token] = null;\n  const settle = function (text) { if (token in slots) "
                         "slots[token] = text; };\n"
                         "  (async function () {\n")
        + body
        + QStringLiteral(
              "\n  })().then(function (value) {\n"
              "    let text;\n"
              "    try { text = JSON.stringify(value === undefined ? null : value); }\n"
              "    catch (error) { settle(JSON.stringify({ e: \"The result could not be converted: \" + String(error) "
              "})); return; }\n"
              "    settle('{\"v\":' + (text === undefined ? 'null' : text) + '}');\n"
              "  }, function (error) {\n"
              "    let message = (error && typeof error === \"object\" && \"message\" in error) ? error.message : "
              "error;\n"
              "    message = String(message);\n"
              "    settle(JSON.stringify({ e: message.length > 0 ? message : \"The page's script failed.\" }));\n"
              "  });\n  return \"installed\";\n})();");
    view->runJavaScript(script, [evaluation](const QVariant &answer) {
        if (evaluation->finished)
            return;
        if (answer.toString() != QLatin1String("installed")) {
            evaluation->finish({std::nullopt, AsyncEvaluation::scriptErrorText()});
            return;
        }
        // The slot exists by now. An earlier poll could find none and report a navigation that
        // never happened.
        poll(evaluation);
    });
}
