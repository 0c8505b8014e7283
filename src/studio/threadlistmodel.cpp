/*
 * Turns conversation threads into keyed rows for a list view, with the preview and count texts
 * worked out by StudioRules.
 */
#include "studio/threadlistmodel.h"

#include "foundation/sessionmodels.h"
#include "studio/studiorules.h"

ThreadListModel::ThreadListModel(QObject *parent)
    : KeyedListModel({"threadId", "title", "preview", "count", "selected"}, parent)
{ }

void ThreadListModel::setThreads(const QList<DesktopConversationThread> &threads, const QString &selectedID)
{
    QList<Row> rows;
    rows.reserve(threads.size());
    for (const DesktopConversationThread &thread : threads) {
        // The values follow the order of the role names given to the constructor.
        rows.append(Row{thread.id,
                        {thread.id, thread.title, StudioRules::threadPreviewLine(thread),
                         StudioRules::threadCountText(thread), !selectedID.isEmpty() && thread.id == selectedID}});
    }
    setRows(rows);
}
