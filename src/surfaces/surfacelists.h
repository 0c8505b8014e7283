#pragma once

#include "foundation/sessionmodels.h"
#include "surfaces/notestore.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// A list of saved conversations as a surface shows it; it resets only when its rows change.
class SurfaceThreadList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a surface")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ThreadIDRole = Qt::UserRole + 1, TitleRole, PreviewRole, DetailRole, ActiveRole };

    explicit SurfaceThreadList(QObject *parent = nullptr);

    void setThreads(const QList<DesktopConversationThread> &threads, const QString &activeThreadID);
    int count() const { return int(m_threads.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<DesktopConversationThread> m_threads;
    QString m_activeThreadID;
};

// The saved meeting notes of one scope, most recently saved first.
class SurfaceNoteList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a surface")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NoteIDRole = Qt::UserRole + 1, TitleRole, BodyRole };

    explicit SurfaceNoteList(QObject *parent = nullptr);

    void setNotes(const QList<MonochromeNote> &notes);
    const QList<MonochromeNote> &notes() const { return m_notes; }
    int count() const { return int(m_notes.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<MonochromeNote> m_notes;
};
