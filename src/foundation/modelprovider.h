#pragma once

#include "foundation/rawenum.h"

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
class TorvaneModelProvider : public RawEnum::Enumeration<TorvaneModelProvider>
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

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    // The name on pickers, in the inspector and sent to the chat page ("Fable 5").
    QString title() const;
    // The row of the model menus ("Fable 5 \u00B7 Anthropic").
    QString menuTitle() const;
    QString symbol() const;
    // The raw value doubles as the identity.
    QString id() const { return raw(); }
};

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
