#pragma once

#include "agentpaymentmodels.h"
#include "foundation/workspacemodels.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The payment screen's decisions that need no store: texts, tones, enabling and stepping.
namespace PaymentRules {

// A stepper over whole dollars. A value the service set outside the range is shown as it is;
// a step towards the range moves it by one step and into the range, a step away from it is
// not offered.
bool canStep(qint64 value, qint64 lower, qint64 upper, int direction);
qint64 steppedAmount(qint64 value, qint64 step, qint64 lower, qint64 upper, int direction);

struct Stepper
{
    qint64 lower;
    qint64 upper;
    qint64 step;
    bool canStep(qint64 value, int direction) const { return PaymentRules::canStep(value, lower, upper, direction); }
    qint64 stepped(qint64 value, int direction) const { return steppedAmount(value, step, lower, upper, direction); }
};
// Whole dollars.
inline constexpr Stepper monthlyLimitStepper{50, 100000, 50};
inline constexpr Stepper perPurchaseLimitStepper{5, 10000, 5};
inline constexpr Stepper approvalThresholdStepper{0, 10000, 5};
inline constexpr Stepper topupStepper{10, 10000, 25};

// The funding card's status pill: "CHECKING" while a status request runs, else by setup state.
QString fundingStatusTitle(AgentPaymentSetupState state, bool isRefreshing);
AccentTone fundingTone(AgentPaymentSetupState state);
QString fundingDetail(const AgentPaymentAccountSnapshot &account, const QLocale &locale = QLocale());
QString setupButtonTitle(AgentPaymentSetupState state, bool isSettingUp, bool isAuthenticated);
bool setupButtonEnabled(AgentPaymentSetupState state, bool isSettingUp, bool isAuthenticated);

// The name of the first agent whose id equals agentID exactly; "Choose agent" when none.
QString agentName(const QList<AgentProfile> &agents, const QString &agentID);
// The summary card's line under the divider.
QString saveStateText(const AgentPaymentPolicy &draft, const AgentPaymentPolicy &saved,
                      const std::optional<QDateTime> &lastSavedAt);

} // namespace PaymentRules
