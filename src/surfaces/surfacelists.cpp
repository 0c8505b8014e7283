#include "surfaces/surfacelists.h"

SurfaceThreadList::SurfaceThreadList(QObject *parent) : QAbstractListModel(parent) { }

void SurfaceThreadList::setThreads(const QList<DesktopConversationThread> &threads, const QString &activeThreadID)
{
    if (threads == m_threads && activeThreadID == m_activeThreadID)
        return;
    const bool countChanges = threads.size() != m_threads.size();
    if (threads == m_threads) {
        m_activeThreadID = activeThreadID;
        if (!m_threads.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_threads.size()) - 1), {ActiveRole});
        return;
    }
    beginResetModel();
    m_threads = threads;
    m_activeThreadID = activeThreadID;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int SurfaceThreadList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_threads.size());
}

QVariant SurfaceThreadList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DesktopConversationThread &thread = m_threads.at(index.row());
    switch (role) {
    case ThreadIDRole: return thread.id;
    case Qt::DisplayRole:
    case TitleRole: return thread.title;
    case PreviewRole: return thread.preview;
    case DetailRole: return thread.preview.isEmpty() ? QStringLiteral("Open conversation") : thread.preview;
    case ActiveRole: return thread.id == m_activeThreadID;
    }
    return {};
}

QHash<int, QByteArray> SurfaceThreadList::roleNames() const
{
    return {{ThreadIDRole, "threadID"}, {TitleRole, "title"}, {PreviewRole, "preview"},
            {DetailRole, "detail"}, {ActiveRole, "active"}};
}

SurfaceNoteList::SurfaceNoteList(QObject *parent) : QAbstractListModel(parent) { }

void SurfaceNoteList::setNotes(const QList<MonochromeNote> &notes)
{
    if (notes == m_notes)
        return;
    const bool countChanges = notes.size() != m_notes.size();
    beginResetModel();
    m_notes = notes;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int SurfaceNoteList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant SurfaceNoteList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MonochromeNote &note = m_notes.at(index.row());
    switch (role) {
    case NoteIDRole: return note.id.toString(QUuid::WithoutBraces).toUpper();
    case Qt::DisplayRole:
    case TitleRole: return note.title;
    case BodyRole: return note.body;
    }
    return {};
}

QHash<int, QByteArray> SurfaceNoteList::roleNames() const
{
    return {{NoteIDRole, "noteID"}, {TitleRole, "title"}, {BodyRole, "body"}};
}
