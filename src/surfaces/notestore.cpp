/*
 * Turns lists of meeting notes into JSON bytes and back, and keeps a list as one value in the
 * settings. A caller builds a key with scopeKey, reads the list with load and later hands the same
 * key to save, which replaces the whole value. Both directions are all or nothing: one bad note
 * makes encode or decode return nothing. No state is held here, since the settings object and the
 * current time come in as arguments.
 */
#include "surfaces/notestore.h"

#include "foundation/json.h"
#include "foundation/sessionmodels.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace MonochromeNoteStore {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 ReferenceEpochMsecs = 978307200000LL;

// The Base64 alphabet has no ".", so an id that contains dots cannot blur the separator scopeKey
// puts between its two parts.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

std::optional<MonochromeNote> noteFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue body = object.value(QLatin1String("body"));
    const QJsonValue savedAt = object.value(QLatin1String("savedAt"));
    // A missing member reads as undefined and fails these tests too. isDouble accepts whole
    // numbers as well.
    if (!id.isString() || !title.isString() || !body.isString() || !savedAt.isDouble())
        return std::nullopt;
    // The canonical 36-character form only, in either letter case.
    const QString idText = id.toString();
    // QUuid::fromString also accepts the form in braces, which is 38 characters long; the length
    // test keeps that out.
    if (idText.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(idText);
    // fromString reports failure with the null id, so a null result is accepted only when the text
    // really spells it.
    if (uuid.isNull() && idText != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return MonochromeNote{uuid, title.toString(), body.toString(), savedAt.toDouble()};
}

} // namespace

QString scopeKey(const std::optional<QString> &accountID, const QString &workspaceID)
{
    // Signed out with no workspace, the part after KeyPrefix is ".Z2VuZXJhbA==".
    return QLatin1String(KeyPrefix) + (accountID ? base64(*accountID) : QString()) + QLatin1Char('.')
        + base64(workspaceID.isEmpty() ? QStringLiteral("general") : workspaceID);
}

QString scopeKey(const WorkspaceSessionState &session, const QString &workspaceID)
{
    if (session.isAuthenticated())
        return scopeKey(session.identity().id, workspaceID);
    return scopeKey(std::nullopt, workspaceID);
}

double referenceSeconds(qint64 msecsSinceEpoch)
{
    // The subtraction is done in integers, so no milliseconds are lost before the division:
    // 978307201500 gives 1.5.
    return double(msecsSinceEpoch - ReferenceEpochMsecs) / 1000.0;
}

std::optional<QByteArray> encode(const QList<MonochromeNote> &notes)
{
    Json::OrderedArray array;
    for (const MonochromeNote &note : notes) {
        // JSON has no form for NaN or infinity.
        if (!std::isfinite(note.savedAt))
            return std::nullopt;
        array.append(Json::OrderedObject()
                         .insert(QStringLiteral("id"), note.id.toString(QUuid::WithoutBraces).toUpper())
                         .insert(QStringLiteral("title"), note.title)
                         .insert(QStringLiteral("body"), note.body)
                         .insert(QStringLiteral("savedAt"), note.savedAt));
    }
    return array.toJson();
}

std::optional<QList<MonochromeNote>> decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<MonochromeNote> notes;
    notes.reserve(array.size());
    for (const QJsonValue &value : array) {
        std::optional<MonochromeNote> note = noteFromJson(value);
        // Skipping just the bad element would return a shorter list, and the next save would then
        // erase the skipped note.
        if (!note)
            return std::nullopt;
        notes.append(std::move(*note));
    }
    return notes;
}

LoadResult load(const QString &scope, TorvaneSettings &settings, qint64 nowMsecs)
{
    if (!settings.contains(scope))
        return {};
    const QVariant stored = settings.value(scope);
    // The type is tested first because toByteArray would also convert a string. A wrong type and a
    // failed decode both fall through to the set-aside path.
    if (stored.typeId() == QMetaType::QByteArray) {
        if (std::optional<QList<MonochromeNote>> notes = decode(stored.toByteArray()))
            return {std::move(*notes), {}};
    }
    // Kept aside rather than dropped: the next save would otherwise overwrite it for good.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(nowMsecs, QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    QString aside = scope + QLatin1String(UnreadableInfix) + stamp;
    // A second clash within the same millisecond gets "-2", the next "-3", until a free key is
    // found.
    for (int n = 2; settings.contains(aside); ++n)
        aside = scope + QLatin1String(UnreadableInfix) + stamp + QLatin1Char('-') + QString::number(n);
    // The copy is written before the original is removed, and as the untouched variant, so its
    // type survives.
    settings.setValue(aside, stored);
    settings.remove(scope);
    settings.sync();
    qCWarning(TorvaneLog::lifecycle()) << "Meeting notes could not be read and were set aside";
    return {{}, aside};
}

bool save(const QList<MonochromeNote> &notes, const QString &scope, TorvaneSettings &settings)
{
    const std::optional<QByteArray> data = encode(notes);
    if (!data)
        return false;
    // Reached only after encoding succeeded, so a failed encode leaves the earlier list in place.
    settings.setValue(scope, *data);
    return settings.sync();
}

} // namespace MonochromeNoteStore
