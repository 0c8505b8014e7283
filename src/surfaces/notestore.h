#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class TorvaneSettings;
class WorkspaceSessionState;

// One meeting note kept on this computer. `savedAt` is seconds since 2001-01-01 00:00:00 UTC,
// kept as the double that was written, so a note read back compares equal to the one saved.
struct MonochromeNote
{
    QUuid id;
    QString title;
    QString body;
    double savedAt = 0;

    friend bool operator==(const MonochromeNote &, const MonochromeNote &) = default;
};

// The meeting-notes lists in the user defaults: one list per account and workspace, read and
// written whole, never synchronised with the service.
namespace MonochromeNoteStore {

inline constexpr const char *KeyPrefix = "Dovi.monochrome.notes.";
inline constexpr const char *UnreadableInfix = ".unreadable.";

// The key of one list: the prefix, the Base64 of the signed-in account's id (empty unless
// signed in), ".", the Base64 of the workspace id or of "general" when there is none.
QString scopeKey(const WorkspaceSessionState &session, const QString &workspaceID);
QString scopeKey(const std::optional<QString> &accountID, const QString &workspaceID);

// The seconds since 2001-01-01 UTC of a point in time given in milliseconds since 1970.
double referenceSeconds(qint64 msecsSinceEpoch);

// The stored form: a compact JSON array of {"id","title","body","savedAt"} in list order;
// nothing when a note cannot be written as JSON (a save time that is not a finite number).
std::optional<QByteArray> encode(const QList<MonochromeNote> &notes);
// The list, or nothing when the bytes are not such an array (one bad element spoils it all).
std::optional<QList<MonochromeNote>> decode(const QByteArray &data);

struct LoadResult
{
    QList<MonochromeNote> notes;
    // A stored value could not be read; it was moved aside under this key and the list
    // starts empty. Empty when nothing was set aside.
    QString setAsideKey;
    bool unreadable() const { return !setAsideKey.isEmpty(); }
};

// Reads the list. A missing value is the empty list. A value that is not data or does not
// decode is moved aside (key + ".unreadable." + a UTC time stamp, never overwriting an
// earlier one) so that no later save can destroy it. `nowMsecs` stamps that key.
LoadResult load(const QString &scope, TorvaneSettings &settings, qint64 nowMsecs);

// Writes the whole list under the key and syncs; false when the list could not be encoded
// (nothing is written then) or the settings file could not be written.
bool save(const QList<MonochromeNote> &notes, const QString &scope, TorvaneSettings &settings);

} // namespace MonochromeNoteStore
