#pragma once

#include "foundation/rawenum.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The section of the workspace that the surfaces highlight.
class WorkspaceSection : public RawEnum::Enumeration<WorkspaceSection>
{
    Q_GADGET
    QML_VALUE_TYPE(workspaceSection)
    Q_PROPERTY(QString raw READ raw CONSTANT)

public:
    enum Value { Overview, Agents, Requests, Approvals, Connectors, Browser, Security, Pricing };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    QString id() const { return raw(); }
};

// A named accent colour. Ink and clay follow the interface theme stored at the moment they
// are read; the others are fixed.
class AccentTone : public RawEnum::Enumeration<AccentTone>
{
    Q_GADGET
    QML_VALUE_TYPE(accentTone)
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QColor color READ color)
    Q_PROPERTY(QColor softColor READ softColor)

public:
    enum Value { Ink, Green, Blue, Clay, Gold, Mint, Slate };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();

    QColor color() const;
    // The colour at opacity 0.14.
    QColor softColor() const;
};

// How busy an agent is; raw values are the display words.
class AgentLoad : public RawEnum::Enumeration<AgentLoad>
{
    Q_GADGET

public:
    enum Value { Idle, Active, Drafting, Review };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
};

// The stage of a request; raw values are the display words.
class RequestStatus : public RawEnum::Enumeration<RequestStatus>
{
    Q_GADGET

public:
    enum Value { Routed, Drafting, Waiting, Complete };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
};

// The state of an approval; raw values are the display words ("Needs review" for waiting).
class ApprovalState : public RawEnum::Enumeration<ApprovalState>
{
    Q_GADGET

public:
    enum Value { Waiting, Approved, Paused };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
};

// One agent of the roster.
class AgentProfile
{
    Q_GADGET
    QML_VALUE_TYPE(agentProfile)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString shortName MEMBER shortName)
    Q_PROPERTY(QString focus MEMBER focus)
    Q_PROPERTY(QString currentWork MEMBER currentWork)
    Q_PROPERTY(QString output MEMBER output)
    Q_PROPERTY(QString load READ loadText)
    Q_PROPERTY(AccentTone tone MEMBER tone)
    Q_PROPERTY(QString signal MEMBER signal)

public:
    QString id;
    QString name;
    QString shortName;
    QString focus; // what the agent works on
    QString currentWork;
    QString output; // what it produces
    AgentLoad load;
    AccentTone tone;
    QString signal; // a short status line

    QString loadText() const { return load.raw(); }
    friend bool operator==(const AgentProfile &, const AgentProfile &) = default;
};

// One piece of requested work.
class RequestItem
{
    Q_GADGET
    QML_VALUE_TYPE(requestItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString agent MEMBER agent)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(QString status READ statusText)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(QString lastUpdated MEMBER lastUpdated)

public:
    QString id;
    QString title;
    QString agent; // the agent handling it
    QString source; // where it came from
    RequestStatus status;
    QString summary;
    double progress = 0; // fraction of completion
    QString lastUpdated; // shown unchanged

    QString statusText() const { return status.raw(); }
    friend bool operator==(const RequestItem &, const RequestItem &) = default;
};

// One action waiting for the owner's approval.
class ApprovalItem
{
    Q_GADGET
    QML_VALUE_TYPE(approvalItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString agent MEMBER agent)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString risk MEMBER risk)
    Q_PROPERTY(QStringList steps MEMBER steps)
    Q_PROPERTY(QString state READ stateText)

public:
    QString id;
    QString title;
    QString agent;
    QString source;
    QString summary;
    QString risk; // the risk line shown with it
    QStringList steps; // what will be done, in order
    ApprovalState state;

    QString stateText() const { return state.raw(); }
    friend bool operator==(const ApprovalItem &, const ApprovalItem &) = default;
};

// One connected app.
class ConnectorItem
{
    Q_GADGET
    QML_VALUE_TYPE(connectorItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool isConnected MEMBER isConnected)
    Q_PROPERTY(QString lastSync MEMBER lastSync)
    Q_PROPERTY(AccentTone tone MEMBER tone)
    Q_PROPERTY(QString connectionStatus MEMBER connectionStatus)

public:
    QString id;
    QString name;
    QString category;
    QString symbol; // symbol name
    bool isConnected = false;
    QString lastSync; // shown unchanged
    AccentTone tone;
    QString connectionStatus; // the service's status word for the connection

    friend bool operator==(const ConnectorItem &, const ConnectorItem &) = default;
};

// One line of the activity feed.
class ActivityItem
{
    Q_GADGET
    QML_VALUE_TYPE(activityItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString timestamp MEMBER timestamp)
    Q_PROPERTY(AccentTone tone MEMBER tone)

public:
    QString id;
    QString title;
    QString detail;
    QString timestamp; // shown unchanged
    AccentTone tone;

    friend bool operator==(const ActivityItem &, const ActivityItem &) = default;
};

// One plan of the pricing screen.
class PricingPlan
{
    Q_GADGET
    QML_VALUE_TYPE(pricingPlan)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString price MEMBER price)
    Q_PROPERTY(QString audience MEMBER audience)
    Q_PROPERTY(QStringList included MEMBER included)
    Q_PROPERTY(bool isFeatured MEMBER isFeatured)
    Q_PROPERTY(AccentTone tone MEMBER tone)

public:
    QString id; // the plan identifier the billing route takes
    QString name;
    QString price; // as displayed, currency sign and period included
    QString audience; // whom the plan suits
    QStringList included;
    bool isFeatured = false;
    AccentTone tone;

    friend bool operator==(const PricingPlan &, const PricingPlan &) = default;
};

// One entry of the skills library.
class TorvaneSkill
{
    Q_GADGET
    QML_VALUE_TYPE(torvaneSkill)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString tools MEMBER tools)
    Q_PROPERTY(QString team MEMBER team)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString agentPrompt READ agentPrompt)

public:
    QString id;
    QString title;
    QString detail; // the objective
    QString tools; // the preferred tools, one text
    QString team; // the group of agents the skill belongs to
    QString symbol;

    // The prompt sent to the agent when the skill is chosen.
    QString agentPrompt() const;
    friend bool operator==(const TorvaneSkill &, const TorvaneSkill &) = default;
};

size_t qHash(const AgentProfile &value, size_t seed = 0);
size_t qHash(const RequestItem &value, size_t seed = 0);
size_t qHash(const ApprovalItem &value, size_t seed = 0);
size_t qHash(const ConnectorItem &value, size_t seed = 0);
size_t qHash(const ActivityItem &value, size_t seed = 0);
size_t qHash(const PricingPlan &value, size_t seed = 0);
