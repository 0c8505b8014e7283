#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The model that new agent messages go to. Its raw value is what the account preferences
// hold and what the preferences sync sends; pickers and menus word each case themselves.
class TorvaneModelProvider
{
    Q_GADGET
    QML_VALUE_TYPE(torvaneModelProvider)
    Q_PROPERTY(QString raw READ raw CONSTANT)

public:
    enum Value { Automatic, OpenAI, Anthropic, Cursor };
    Q_ENUM(Value)

    constexpr TorvaneModelProvider(Value value = Automatic) : m_value(value) { }

    // Exact, case-sensitive match; any other text is no provider.
    static std::optional<TorvaneModelProvider> fromRaw(const QString &raw);
    static QList<TorvaneModelProvider> allCases();
    QString raw() const;
    // The raw value doubles as the identity.
    QString id() const { return raw(); }

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }
    friend constexpr bool operator==(TorvaneModelProvider a, TorvaneModelProvider b) { return a.m_value == b.m_value; }
    // Exact overload so that comparing with a bare case is not ambiguous with the built-in.
    friend constexpr bool operator==(TorvaneModelProvider a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

inline size_t qHash(TorvaneModelProvider provider, size_t seed = 0) { return qHash(provider.raw(), seed); }

// The address of the hosted billing page: the hosted pricing route, and the page the
// pricing screens open for a chosen plan.
namespace TorvaneBillingRoute {

// The plans the billing page accepts as a `plan` query item ("free" among them, though a
// free plan never needs one).
const QSet<QString> &supportedPlanIDs();

// The agent page of the production workspace host with `source`, `surface=billing` and,
// for a known paid plan, `plan`. Never an invalid URL.
QUrl url(const std::optional<QString> &planID, const QString &source);

} // namespace TorvaneBillingRoute
