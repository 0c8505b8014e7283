/*
 * Turns conversation threads and meeting notes into keyed rows for KeyedListModel. Each setter
 * rebuilds the full row list in the order given and passes it to setRows. Cell values must stay in
 * the order of the role names given to the constructor.
 */
#include "surfaces/surfacelists.h"

SurfaceThreadList::SurfaceThreadList(QObject *parent)
    : KeyedListModel({"threadID", "title", "preview", "detail", "active"}, parent)
{ }

void SurfaceThreadList::setThreads(const QList<DesktopConversationThread> &threads, const QString &activeThreadID)
{
    QList<Row> rows;
    rows.reserve(threads.size());
    for (const DesktopConversationThread &thread : threads) {
        rows.append(Row{thread.id,
                        {thread.id, thread.title, thread.preview,
                         thread.preview.isEmpty() ? QStringLiteral("Open conversation") : thread.preview,
                         thread.id == activeThreadID}});
    }
    setRows(rows);
}

SurfaceNoteList::SurfaceNoteList(QObject *parent)
    : KeyedListModel({"noteID", "title", "body"}, parent)
{ }

void SurfaceNoteList::setNotes(const QList<MonochromeNote> &notes)
{
    // Stored before setRows, so code that runs during the row update already gets the new list
    // from notes().
    m_notes = notes;
    QList<Row> rows;
    rows.reserve(notes.size());
    for (const MonochromeNote &note : notes) {
        const QString id = note.id.toString(QUuid::WithoutBraces).toUpper();
        rows.append(Row{id, {id, note.title, note.body}});
    }
    setRows(rows);
}
