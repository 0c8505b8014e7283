#pragma once

// The least of the agent-pack and agent-phone types that the host model holds, until the
// packs and phone rooms bring the full records. Only the fields the host reads are here.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AgentPackHelper
{
    Q_GADGET
    QML_VALUE_TYPE(agentPackHelper)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    QString id;
    QString name;

    friend bool operator==(const AgentPackHelper &, const AgentPackHelper &) = default;
};

class AgentUseCasePack
{
    Q_GADGET
    QML_VALUE_TYPE(agentUseCasePack)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QList<AgentPackHelper> helpers MEMBER helpers)

public:
    QString id;
    QString title;
    QString symbol;
    QList<AgentPackHelper> helpers;
    // The rule every helper of the pack works under.
    QString approvalDetail;

    friend bool operator==(const AgentUseCasePack &, const AgentUseCasePack &) = default;
};

namespace AgentPackCatalog {

// The built-in catalog (empty until the packs room brings it).
QList<AgentUseCasePack> all();
// The legacy identifiers map to their current ones; any other text is returned unchanged.
QString canonicalPackID(const QString &id);
std::optional<AgentUseCasePack> pack(const QString &id);

} // namespace AgentPackCatalog

// The agent phone line as the model publishes it.
class AgentPhoneState
{
    Q_GADGET
    QML_VALUE_TYPE(agentPhoneState)
    Q_PROPERTY(bool loaded MEMBER loaded)

public:
    bool loaded = false;

    // No phone line known.
    static AgentPhoneState unavailable() { return {}; }

    friend bool operator==(const AgentPhoneState &, const AgentPhoneState &) = default;
};

// Whether the stored-pack purge still has to run.
struct StoredPackCachePurgeSchedule
{
    bool isArmed = true;
};

// The running purge of stored pack conversations (the packs room brings it).
class StoredPackCachePurger;
