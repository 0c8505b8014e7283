#pragma once

#include "foundation/sessionmodels.h"
#include "surfaces/notestore.h"

#include "foundation/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

// A list of saved conversations as a surface shows it, keyed by thread id: a new conversation
// is one inserted row, another active one changes two.
class SurfaceThreadList : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a surface")

public:
    enum Role { ThreadIDRole = Qt::UserRole + 1, TitleRole, PreviewRole, DetailRole, ActiveRole };

    explicit SurfaceThreadList(QObject *parent = nullptr);

    void setThreads(const QList<DesktopConversationThread> &threads, const QString &activeThreadID);
};

// The saved meeting notes of one scope, most recently saved first, keyed by note id.
class SurfaceNoteList : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a surface")

public:
    enum Role { NoteIDRole = Qt::UserRole + 1, TitleRole, BodyRole };

    explicit SurfaceNoteList(QObject *parent = nullptr);

    void setNotes(const QList<MonochromeNote> &notes);
    const QList<MonochromeNote> &notes() const { return m_notes; }

private:
    QList<MonochromeNote> m_notes;
};
