/*
 * Answers the agent, file and model-response requests of a test service from memory, without any
 * real agent behind it. handle picks the route and, for all but the model-response path, first
 * finds the signed-in account, whose email then keys its threads, files and jobs. A posted message
 * creates a job, and no worker runs it: progressOf derives the job's phase from the time elapsed
 * since it started, so polling, streaming and reading the state all move it forward. The first
 * look after the last phase begins also appends the answer to the thread. progressOf and stateFor
 * call each other, and the job's finished flag is what ends that recursion.
 */
#include "agentroutes.h"

#include "monitorroutes.h"
#include "standinservice.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

namespace Standin {

namespace {

QByteArray compact(const QJsonObject &object)
{
    // Compact JSON has no line breaks, and those inside strings are escaped. The event stream
    // depends on this to send each object as one data line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString queryValue(const RecordedRequest &request, const QString &key)
{
    // A missing key gives an empty string, which matches no thread, file or job, so callers need
    // no separate check for it.
    return QUrlQuery(request.query).queryItemValue(key, QUrl::FullyDecoded);
}

QJsonValue idOrNull(const QJsonValue &value)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    // A default QJsonValue is JSON null. Blank text and values that are not strings become null
    // too, so the key is present in every selection and two selections can be compared as whole
    // objects.
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// A pack selection as the service keeps it; empty when the context names no pack.
QJsonObject packSelectionOf(const QJsonValue &context)
{
    const QJsonObject object = context.toObject();
    // The pack id decides whether there is a selection at all. Without it the version and the
    // other ids are ignored.
    const QString packId = object.value(QLatin1String("packId")).toString().trimmed();
    if (packId.isEmpty())
        return {};
    const QJsonValue version = object.value(QLatin1String("packVersion"));
    double number = version.isDouble() ? version.toDouble() : version.toString().toDouble();
    // Written as a negation so that NaN is caught together with zero and negative numbers. Missing
    // versions and text such as "abc" read as 0 and also become 1.
    if (!(number > 0))
        number = 1;
    // Whole numbers are stored as integers, so "2", 2 and 2.0 all become 2, while 2.5 stays as it
    // is. message() compares selections for equality and relies on this single form.
    const QJsonValue packVersion = number == std::floor(number) ? QJsonValue(qint64(number)) : QJsonValue(number);
    return QJsonObject{{QStringLiteral("packId"), packId},
                       {QStringLiteral("packVersion"), packVersion},
                       {QStringLiteral("helperId"), idOrNull(object.value(QLatin1String("helperId")))},
                       {QStringLiteral("workflowId"), idOrNull(object.value(QLatin1String("workflowId")))}};
}

} // namespace

AgentRoutes::AgentRoutes(Service &service)
    : m_service(service)
{ }

void AgentRoutes::reply(QTcpSocket *socket, int status, const QJsonObject &body)
{
    Service::writeWhole(socket, status, {{"Content-Type", "application/json"}}, compact(body), true);
}

void AgentRoutes::failure(QTcpSocket *socket, int status, const QString &error)
{
    reply(socket, status, QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

bool AgentRoutes::handle(const RecordedRequest &request, QTcpSocket *socket)
{
    const QString &path = request.path;
    // This path comes before the session check because it is authorised by a bearer key and not by
    // a signed-in account.
    if (path == QLatin1String("/v1/responses") && request.method == "POST") {
        openAIResponses(request, socket);
        return true;
    }
    const bool agentPath = path == QLatin1String("/api/agent/state") || path == QLatin1String("/api/agent/new")
        || path == QLatin1String("/api/agent/message") || path == QLatin1String("/api/agent/job")
        || path == QLatin1String("/api/agent/stream") || path == QLatin1String("/api/files/upload")
        || path == QLatin1String("/api/files/read");
    // False tells the caller that the path belongs to someone else and that nothing has been
    // written to the socket. From here on every request is answered and the result is true.
    if (!agentPath)
        return false;
    const Account *account = m_service.sessionAccount(request);
    // The session is checked before the method, so a signed-out request with the wrong method gets
    // 401 and not 405.
    if (!account) {
        failure(socket, 401, QStringLiteral("Sign in to continue."));
        return true;
    }
    const QString email = account->email;
    if (path == QLatin1String("/api/agent/state") && request.method == "GET")
        state(request, socket, email);
    else if (path == QLatin1String("/api/agent/new") && request.method == "POST")
        newThread(request, socket, email);
    else if (path == QLatin1String("/api/agent/message") && request.method == "POST")
        message(request, socket, email);
    else if (path == QLatin1String("/api/agent/job") && request.method == "GET")
        job(request, socket, email);
    else if (path == QLatin1String("/api/agent/stream") && request.method == "GET")
        stream(request, socket, email);
    else if (path == QLatin1String("/api/files/upload") && request.method == "POST")
        upload(request, socket, email);
    else if (path == QLatin1String("/api/files/read") && request.method == "GET")
        readFile(request, socket, email);
    else
        failure(socket, 405, QStringLiteral("Method not allowed."));
    return true;
}

QJsonObject AgentRoutes::userFor(const QString &email) const
{
    const Account *account = m_service.account(email);
    // An unknown email gives an empty object and not null, so the user entry in the state stays an
    // object.
    if (!account)
        return {};
    return QJsonObject{{QStringLiteral("id"), account->id},
                       {QStringLiteral("email"), account->email},
                       {QStringLiteral("name"), account->name},
                       {QStringLiteral("guest"), account->guest}};
}

// The pointer leads into the account's list, so it must not be kept across an append to that list,
// which may move the threads. Looking up an account without threads creates an empty list for it.
AgentRoutes::Thread *AgentRoutes::thread(const QString &email, const QString &threadId)
{
    for (Thread &candidate : m_threads[email]) {
        if (candidate.id == threadId)
            return &candidate;
    }
    return nullptr;
}

QJsonObject AgentRoutes::stateFor(const QString &email, const QString &threadId)
{
    // An unknown or empty thread id is not an error. The state then has no messages or jobs and
    // names "default" as the active thread, but still lists the account's threads.
    const Thread *active = thread(email, threadId);
    QJsonArray summaries;
    // Newest first, as a sidebar lists them.
    const QList<Thread> &list = m_threads[email];
    // Threads are appended as they are created, so walking backwards gives the order of creation.
    // A new message in an old thread changes its updatedAt but not its place.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QString preview;
        if (!it->messages.isEmpty())
            preview = it->messages.last().toObject().value(QLatin1String("content")).toString().left(120);
        QJsonObject summary{{QStringLiteral("id"), it->id},
                            {QStringLiteral("title"), it->title},
                            {QStringLiteral("preview"), preview},
                            {QStringLiteral("updatedAt"), it->updatedAt},
                            {QStringLiteral("messageCount"), it->messages.size()}};
        // The key is left out for a thread without a pack, unlike activePackSelection below, which
        // is null in that case.
        if (!it->packSelection.isEmpty())
            summary.insert(QStringLiteral("packSelection"), it->packSelection);
        summaries.append(summary);
    }
    QJsonArray jobs;
    for (const auto &job : std::as_const(m_jobs)) {
        // The flag is read before progressOf, which may finish the job during this very call. Such
        // a job is still listed once, as succeeded, and its answer is already in the messages,
        // since those are read after this loop. Later states leave it out.
        if (job->email == email && active && job->threadId == active->id && !job->finished)
            jobs.append(progressOf(*job).value(QLatin1String("job")));
    }
    int turns = 0;
    // A turn is a question with its answer, so the halves are rounded down for each thread: five
    // messages count as two turns, and the unanswered fifth is not counted yet.
    for (const Thread &t : list)
        turns += int(t.messages.size()) / 2;
    return QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("activeThreadId"), active ? active->id : QStringLiteral("default")},
        {QStringLiteral("messages"), active ? active->messages : QJsonArray()},
        {QStringLiteral("events"), QJsonArray()},
        {QStringLiteral("threads"), summaries},
        {QStringLiteral("account"),
         QJsonObject{{QStringLiteral("user"), userFor(email)},
                     {QStringLiteral("usage"),
                      QJsonObject{{QStringLiteral("turnsUsed"), turns}, {QStringLiteral("turnsLimit"), 50}}}}},
        {QStringLiteral("runtime"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("Live backend")}}},
        {QStringLiteral("jobs"), jobs},
        {QStringLiteral("artifacts"), QJsonArray()},
        {QStringLiteral("activePackSelection"),
         active && !active->packSelection.isEmpty() ? QJsonValue(active->packSelection) : QJsonValue()},
    };
}

void AgentRoutes::state(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    reply(socket, 200, stateFor(email, queryValue(request, QStringLiteral("threadId"))));
}

void AgentRoutes::newThread(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    // A body that is not a JSON object reads as an empty one, so it still creates a thread, with
    // the default title and no pack.
    const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
    Thread created;
    created.id = QStringLiteral("thread-%1").arg(m_nextThread++);
    const QString title = asked.value(QLatin1String("title")).toString().trimmed();
    // "New chat" also serves as a marker: message() replaces exactly this title with the start of
    // the first message.
    created.title = title.isEmpty() ? QStringLiteral("New chat") : title.left(80);
    created.packSelection = packSelectionOf(asked.value(QLatin1String("workspaceContext")));
    created.updatedAt = nowText();
    // The thread must be in the list before stateFor runs below, or the returned state would not
    // find it and would name "default" as active.
    m_threads[email].append(created);
    QJsonObject body{{QStringLiteral("ok"), true},
                     {QStringLiteral("activeThreadId"), created.id},
                     {QStringLiteral("state"), stateFor(email, created.id)}};
    reply(socket, 200, body);
}

namespace {

// The page sends these to the hosted agent as image requests; the stand-in draws one.
bool isImageRequest(const QString &message)
{
    // The text must open with the command or with a drawing verb, and up to three words may stand
    // before the noun. "please draw me a small red logo" matches. "draw a very big bright red
    // logo" has four words there and does not, nor does "describe this picture", which lacks the
    // verb. "/image" needs some text after it.
    static const QRegularExpression pattern(
        QStringLiteral(
            "^(?:/image\\s+\\S|(?:(?:please|can you|could you)\\s+)*(?:generate|create|make|draw|design|paint)"
            "\\s+(?:(?:me|us)\\s+)?(?:(?:a|an|one|the)\\s+)?(?:\\w+\\s+){0,3}?(?:image|picture|illustration|logo"
            "|poster|icon|drawing|painting|banner)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(message.trimmed()).hasMatch();
}

} // namespace

const AgentRoutes::StoredFile *AgentRoutes::file(const QString &fileId) const
{
    // The pointer leads into m_files, so it should be used before another file is inserted.
    // Ownership is not checked here: each caller compares the email itself.
    const auto it = m_files.constFind(fileId);
    return it == m_files.cend() ? nullptr : &it.value();
}

void AgentRoutes::upload(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    const QJsonObject body = document.object();
    const QString name = body.value(QLatin1String("name")).toString().trimmed();
    const QString type = body.value(QLatin1String("type")).toString();
    const QString requestId = body.value(QLatin1String("requestId")).toString();
    const QJsonValue data = body.value(QLatin1String("data"));
    // The request id is required because it is what recognises a repeated upload. An empty one is
    // also the mark of a generated image, so no upload may have it.
    if (error.error != QJsonParseError::NoError || !document.isObject() || name.isEmpty() || requestId.isEmpty()
        || !data.isString()) {
        failure(socket, 400, QStringLiteral("Invalid upload request."));
        return;
    }
    if (!type.startsWith(QLatin1String("text/"))) {
        failure(socket, 415, QStringLiteral("Only text documents can be attached."));
        return;
    }
    // Decoding stops at the first invalid character instead of skipping it, so damaged data is
    // refused and not stored in a changed form.
    const auto decoded
        = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        failure(socket, 400, QStringLiteral("The file's data is not valid base64."));
        return;
    }
    // The limit applies to the decoded bytes. The base64 text is about a third longer: 3000 bytes
    // arrive as 4000 characters.
    if (decoded.decoded.size() > maximumUploadBytes) {
        failure(socket, 413, QStringLiteral("File too large."));
        return;
    }
    // The same request id is the same upload: the file it made is returned again.
    for (const StoredFile &existing : std::as_const(m_files)) {
        // The match is per account, so two accounts may use the same request id. The first upload
        // wins, and a repeat with different data still returns the first file's id and stores
        // nothing.
        if (existing.email == email && existing.requestId == requestId) {
            reply(socket, 200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("fileId"), existing.id}});
            return;
        }
    }
    // Uploads and generated images take their numbers from the same counter, so a number is used
    // once across both prefixes.
    StoredFile stored{QStringLiteral("file-%1").arg(m_nextFile++), email, name.left(255), type, *decoded, requestId};
    m_files.insert(stored.id, stored);
    reply(socket, 200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("fileId"), stored.id}});
}

void AgentRoutes::readFile(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    const StoredFile *found = file(queryValue(request, QStringLiteral("fileId")));
    // Another account's file is as unknown as a file that never existed.
    if (!found || found->email != email) {
        failure(socket, 404, QStringLiteral("File not found."));
        return;
    }
    reply(socket, 200,
          QJsonObject{{QStringLiteral("ok"), true},
                      {QStringLiteral("fileId"), found->id},
                      {QStringLiteral("name"), found->name},
                      {QStringLiteral("type"), found->type},
                      {QStringLiteral("data"), QString::fromLatin1(found->data.toBase64())}});
}

// None means that at least one id could not be used, and the whole message is then refused. A
// message without files gives an empty string, which is a valid result.
std::optional<QString> AgentRoutes::attachmentLines(const QString &email, const QJsonArray &fileIds) const
{
    QString lines;
    for (const QJsonValue &value : fileIds) {
        const StoredFile *found = file(value.toString());
        // A file with an empty request id is a generated image. Those can be read through readFile
        // but not attached.
        if (!found || found->email != email || found->requestId.isEmpty())
            return std::nullopt;
        // Runs of white space, line breaks included, become single spaces, so the excerpt stays on
        // its own list line.
        const QString text = QString::fromUtf8(found->data).simplified();
        // The two-argument arg() fills both places in one pass, so a file name that contains "%2"
        // is kept as it is and does not swallow the excerpt.
        lines += QStringLiteral("\n- Read **%1**: \u201c%2\u201d").arg(found->name, text.left(80));
    }
    return lines;
}

// Each call stores a new file for the account and returns its id, so it must be called once per
// job and not each time the answer is built.
QString AgentRoutes::generatedImage(const QString &email)
{
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(QColor(0x2f, 0x6d, 0x8c));
    // The inner rectangle is 64 by 32 pixels and leaves a margin of 16 on every side of the 96 by
    // 64 image.
    for (int y = 16; y < 48; ++y) {
        for (int x = 16; x < 80; ++x)
            image.setPixelColor(x, y, QColor(0xf2, 0xc1, 0x4e));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    // The last field, the request id, is left empty, so that no repeated upload finds this file
    // and attachmentLines turns it down.
    StoredFile stored{QStringLiteral("img-%1").arg(m_nextFile++),
                      email,
                      QStringLiteral("generated.jpg"),
                      QStringLiteral("image/jpeg"),
                      jpeg,
                      QString()};
    m_files.insert(stored.id, stored);
    return stored.id;
}

// The text depends only on its arguments, so progressOf can build it anew on every look and get
// the same answer. The blank line after the first sentence matters: progressOf cuts the partial
// text there.
QString AgentRoutes::answerFor(const QString &message, const QJsonObject &packSelection)
{
    const QString scope = packSelection.isEmpty()
        ? QString()
        : QStringLiteral("\n- Kept to the %1 pack.").arg(packSelection.value(QLatin1String("packId")).toString());
    return QStringLiteral("Here is the stand-in answer to **%1**.\n\n- The run was followed live.%2\n- Nothing was "
                          "sent anywhere else.")
        .arg(message.left(200), scope);
}

void AgentRoutes::message(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString text = body.value(QLatin1String("message")).toString().trimmed();
    const QString requestId = body.value(QLatin1String("requestId")).toString();
    const QString threadId = body.value(QLatin1String("threadId")).toString();
    // The pointer is used down to the new job's creation. That holds because nothing in between
    // appends to the account's thread list. An unknown thread is refused, and none is created for
    // it.
    Thread *target = thread(email, threadId);
    if (text.isEmpty() || requestId.isEmpty() || !target) {
        failure(socket, 400, QStringLiteral("Invalid message request."));
        return;
    }
    // A message scoped to a pack only goes into a conversation of that same selection.
    const QJsonObject scope = packSelectionOf(body.value(QLatin1String("workspaceContext")));
    // A message without a pack may go into any of the account's threads. One with a pack needs the
    // whole selection to match, so the same pack in another version or with another helper is
    // refused.
    if (!scope.isEmpty() && scope != target->packSelection) {
        failure(socket, 400, QStringLiteral("This conversation belongs to another workspace."));
        return;
    }
    // Attachments are resolved before anything is changed, so a refused message leaves no trace in
    // the thread.
    const auto attached = attachmentLines(email, body.value(QLatin1String("fileIds")).toArray());
    if (!attached) {
        failure(socket, 400, QStringLiteral("An attached file was not found. Attach it again."));
        return;
    }
    // The same request id is the same request: the run it started is returned again.
    for (const auto &existing : std::as_const(m_jobs)) {
        // This comes before the message is appended and before an image is drawn, so a client that
        // repeats a request adds neither a second question nor a second file. The job is returned
        // at its current phase, which may be further on than in the first reply.
        if (existing->email == email && existing->requestId == requestId) {
            reply(socket, 200,
                  QJsonObject{{QStringLiteral("ok"), true},
                              {QStringLiteral("job"), progressOf(*existing).value(QLatin1String("job"))},
                              {QStringLiteral("state"), stateFor(email, threadId)}});
            return;
        }
    }
    target->messages.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("msg-%1").arg(m_nextMessage++)},
                                        {QStringLiteral("role"), QStringLiteral("user")},
                                        {QStringLiteral("content"), text},
                                        {QStringLiteral("createdAt"), nowText()},
                                        {QStringLiteral("threadId"), threadId}});
    // The first message names an untitled thread. Later ones find another title and leave it
    // alone, unless the first text was itself "New chat".
    if (target->title == QLatin1String("New chat"))
        target->title = text.left(60);
    target->updatedAt = nowText();
    auto job = std::make_shared<Job>();
    job->id = QStringLiteral("job-%1").arg(m_nextJob++);
    job->email = email;
    job->threadId = threadId;
    job->message = text;
    job->requestId = requestId;
    job->extra = *attached;
    // The image is made once here and its link is kept in the job, because the answer is put
    // together again on every look. The link goes through the file route and so needs the same
    // account's session.
    if (isImageRequest(text))
        job->lead = QStringLiteral("![Generated image](/api/files/read?fileId=%1)\n\n").arg(generatedImage(email));
    // The clock must run before progressOf is called for the reply, since the phase is computed
    // from it.
    job->started.start();
    // The job is inserted before the reply is built, so that stateFor lists it among the thread's
    // running jobs.
    m_jobs.insert(job->id, job);
    reply(socket, 200,
          QJsonObject{{QStringLiteral("ok"), true},
                      {QStringLiteral("job"), progressOf(*job).value(QLatin1String("job"))},
                      {QStringLiteral("state"), stateFor(email, threadId)}});
}

QJsonObject AgentRoutes::progressOf(Job &job)
{
    // With stepMs at 100, a look after 50 ms gives step 0 and queued, 150 ms gives reading, 250 ms
    // gives writing, and 300 ms or more gives succeeded. The max() keeps a step length of zero
    // from dividing by zero and makes the job run through its phases in 3 ms.
    const qint64 step = job.started.elapsed() / std::max(stepMs, 1);
    const Thread *owner = thread(job.email, job.threadId);
    // The order is image, answer, attachment lines. The lines begin with a line break and a dash,
    // so they continue the list that ends the answer.
    const QString answer = job.lead + answerFor(job.message, owner ? owner->packSelection : QJsonObject()) + job.extra;
    QString status = QStringLiteral("running");
    QJsonObject progress;
    if (step < 1) {
        status = QStringLiteral("queued");
    } else if (step < 2) {
        progress.insert(QStringLiteral("activity"), QStringLiteral("Reading your request"));
    } else if (step < 3) {
        progress.insert(QStringLiteral("activity"), QStringLiteral("Writing the answer"));
        // The partial text is everything before the first blank line. For a plain message that is
        // the opening sentence. For an image request it is the image link alone, because the lead
        // ends with a blank line of its own.
        progress.insert(QStringLiteral("text"), answer.left(answer.indexOf(QLatin1String("\n\n"))));
    } else {
        status = QStringLiteral("succeeded");
        progress.insert(QStringLiteral("text"), answer);
        progress.insert(QStringLiteral("summary"), QStringLiteral("Answered by the stand-in."));
        // Every look after the last phase comes through here, and the flag lets only the first one
        // append the answer, however often the client polls.
        if (!job.finished) {
            // The flag must be set before stateFor is called below. stateFor asks for the progress
            // of unfinished jobs of the same thread, so without it this job would be entered again
            // without end.
            job.finished = true;
            if (Thread *target = thread(job.email, job.threadId)) {
                target->messages.append(
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("msg-%1").arg(m_nextMessage++)},
                                {QStringLiteral("role"), QStringLiteral("assistant")},
                                {QStringLiteral("content"), answer},
                                {QStringLiteral("createdAt"), nowText()},
                                {QStringLiteral("threadId"), job.threadId}});
                target->updatedAt = nowText();
            }
        }
    }
    QJsonObject object{{QStringLiteral("ok"), true},
                       {QStringLiteral("job"),
                        QJsonObject{{QStringLiteral("id"), job.id},
                                    {QStringLiteral("status"), status},
                                    {QStringLiteral("threadId"), job.threadId},
                                    {QStringLiteral("tools"), QJsonArray()}}},
                       {QStringLiteral("progress"), progress}};
    // The whole state goes along only with a finished job, which spares the client another request
    // to see the stored answer. It is built after the answer has been appended, so it contains it.
    if (job.finished) {
        object.insert(QStringLiteral("state"), stateFor(job.email, job.threadId));
        // Like the hosted agent, a finished run that names one of the account's cloud
        // browser runs hands it to the live monitor.
        for (const QJsonValue &run : m_service.monitor().runs(job.email)) {
            const QString id = run.toObject().value(QLatin1String("id")).toString();
            // The empty check is needed because every text contains the empty string, so a run
            // without an id would match any message. The first run named in the message wins.
            if (!id.isEmpty() && job.message.contains(id)) {
                object.insert(QStringLiteral("monitoredRun"), QJsonObject{{QStringLiteral("id"), id}});
                break;
            }
        }
    }
    return object;
}

void AgentRoutes::job(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    // An unknown id gives a null pointer. Another account's job gets the same answer as a missing
    // one, so the reply does not reveal that it exists.
    const auto found = m_jobs.value(queryValue(request, QStringLiteral("jobId")));
    if (!found || found->email != email) {
        failure(socket, 404, QStringLiteral("Run not found."));
        return;
    }
    reply(socket, 200, progressOf(*found));
}

void AgentRoutes::stream(const RecordedRequest &request, QTcpSocket *socket, const QString &email)
{
    const auto found = m_jobs.value(queryValue(request, QStringLiteral("jobId")));
    // With streaming switched off even a valid job is reported as not found, while the job route
    // still answers for it.
    if (!streamEnabled || !found || found->email != email) {
        failure(socket, 404, QStringLiteral("Run not found."));
        return;
    }
    socket->write(
        Service::head(200, {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}}, std::nullopt));
    QPointer<QTcpSocket> target(socket);
    // The socket owns the timer, so a client that disconnects takes the timer with it once the
    // socket is deleted.
    auto *timer = new QTimer(socket);
    auto lastStatus = std::make_shared<QString>();
    // The job is captured as a shared pointer, so it lives as long as the stream needs it. The
    // socket is held weakly, and a frame for a socket that is gone is skipped.
    auto send = [this, target, timer, found, lastStatus] {
        if (!target)
            return;
        const QJsonObject object = progressOf(*found);
        // The blank line ends a server-sent event, and without it the client would keep waiting
        // for the rest.
        target->write("data: " + compact(object) + "\n\n");
        if (object.value(QLatin1String("job")).toObject().value(QLatin1String("status")).toString()
            == QLatin1String("succeeded")) {
            // The timer stops before the connection closes, so no frame follows the final one.
            // disconnectFromHost() first sends what is still waiting to be written, so the client
            // receives that last frame.
            timer->stop();
            target->disconnectFromHost();
        }
    };
    QObject::connect(timer, &QTimer::timeout, socket, send);
    // Looking twice per step lets the client see each phase: steps of 400 ms are read every 200
    // ms. The floor of 20 ms limits the rate when the steps are very short.
    timer->start(std::max(stepMs / 2, 20));
    // The first frame goes out at once and not after the first interval. It must follow the
    // timer's start: for a job that is already finished it stops the timer, and starting the timer
    // afterwards would undo that.
    send();
}

void AgentRoutes::openAIResponses(const RecordedRequest &request, QTcpSocket *socket)
{
    const QByteArray authorization = request.header("Authorization");
    const QByteArray key = authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
    // Some key is required in every case. When openAIKey is empty any key is accepted, otherwise
    // it must match exactly. The prefix "Bearer " is matched with its case and its space.
    if (key.isEmpty() || (!openAIKey.isEmpty() && key != openAIKey.toUtf8())) {
        // The error is an object with a message and a type here, not the plain text that failure()
        // writes, because this route follows another interface than the agent routes.
        reply(socket, 401,
              QJsonObject{{QStringLiteral("error"),
                           QJsonObject{{QStringLiteral("message"), QStringLiteral("Incorrect API key provided.")},
                                       {QStringLiteral("type"), QStringLiteral("invalid_request_error")}}}});
        return;
    }
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonArray input = body.value(QLatin1String("input")).toArray();
    // Only the last input item is echoed. An empty input, one that is not an array, or content
    // that is not a string adds nothing after the fixed opening words.
    const QString last
        = input.isEmpty() ? QString() : input.last().toObject().value(QLatin1String("content")).toString();
    const QJsonObject content{{QStringLiteral("type"), QStringLiteral("output_text")},
                              {QStringLiteral("text"), QStringLiteral("Stand-in OpenAI answer: ") + last}};
    reply(socket, 200,
          QJsonObject{{QStringLiteral("id"), QStringLiteral("resp_standin")},
                      {QStringLiteral("model"), body.value(QLatin1String("model"))},
                      {QStringLiteral("output"),
                       QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("message")},
                                              {QStringLiteral("role"), QStringLiteral("assistant")},
                                              {QStringLiteral("content"), QJsonArray{content}}}}}});
}

} // namespace Standin
