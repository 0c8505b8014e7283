#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The model that new agent messages go to. Its raw value is what the account preferences
// hold and what the preferences sync sends; its texts and symbol come from one table, which
// every picker, menu and page reads.
class TorvaneModelProvider
{
    Q_GADGET
    QML_VALUE_TYPE(torvaneModelProvider)
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString menuTitle READ menuTitle CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)

public:
    enum Value { Automatic, OpenAI, Anthropic, Cursor };
    Q_ENUM(Value)

    constexpr TorvaneModelProvider(Value value = Automatic)
        : m_value(value)
    { }

    // Exact, case-sensitive match; any other text is no provider.
    static std::optional<TorvaneModelProvider> fromRaw(const QString &raw);
    static QList<TorvaneModelProvider> allCases();
    QString raw() const;
    // The name on pickers, in the inspector and sent to the chat page ("Fable 5").
    QString title() const;
    // The row of the model menus ("Fable 5 \u00B7 Anthropic").
    QString menuTitle() const;
    QString symbol() const;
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

inline size_t qHash(TorvaneModelProvider provider, size_t seed = 0)
{
    return qHash(provider.raw(), seed);
}

// The providers in menu order, for views that list them: each row a map of "raw", "title",
// "menuTitle", "symbol" and the "provider" itself (what the model's selectModelProvider takes).
class ModelProviders : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    using QObject::QObject;
    static QVariantList rows();
};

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
