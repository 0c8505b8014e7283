#pragma once

#include "foundation/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

#include "foundation/sessionmodels.h"

// The saved conversations the sidebar lists, keyed by thread id: each with its title, preview
// line, message count text and whether it is the conversation on screen.
class ThreadListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sidebar model owns its thread list.")

public:
    enum Role { ThreadIdRole = Qt::UserRole + 1, TitleRole, PreviewRole, CountRole, SelectedRole };
    Q_ENUM(Role)

    explicit ThreadListModel(QObject *parent = nullptr);

    // The threads to show, in order, and the one selected (empty for none).
    void setThreads(const QList<DesktopConversationThread> &threads, const QString &selectedID);
};
