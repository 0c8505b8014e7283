/*
 * Works out what the payment screen shows and offers, purely from the values passed in. The
 * stepper pair shares one test, so a step that canStep refuses leaves the amount as it was in
 * steppedAmount. The funding and setup functions map the setup state to text, tone and enabling,
 * with a running request or a missing sign-in taking precedence where it is passed.
 */
#include "paymentrules.h"

namespace PaymentRules {

bool canStep(qint64 value, qint64 lower, qint64 upper, int direction)
{
    // Only the bound in the direction of travel counts, so a value of 20 under a lower bound of 50
    // can go up but not down. A direction of 0 is treated as down here, which is why steppedAmount
    // tests for it first.
    return direction > 0 ? value < upper : value > lower;
}

qint64 steppedAmount(qint64 value, qint64 step, qint64 lower, qint64 upper, int direction)
{
    if (direction == 0 || !canStep(value, lower, upper, direction))
        return value;
    const qint64 next = direction > 0 ? value + step : value - step;
    // Steps count from the current value, not from a fixed grid, and the clamp cuts the last one
    // short. With topupStepper, 9985 goes up to 10010 and is cut to 10000; the next step down
    // gives 9975. A value of 120000 under a monthly limit of 100000 steps down straight to 100000.
    return std::clamp(next, lower, upper);
}

QString fundingStatusTitle(AgentPaymentSetupState state, bool isRefreshing)
{
    if (isRefreshing)
        return QStringLiteral("CHECKING");
    switch (state.value()) {
    case AgentPaymentSetupState::Unavailable:
        return QStringLiteral("UNAVAILABLE");
    case AgentPaymentSetupState::SetupRequired:
        return QStringLiteral("SETUP REQUIRED");
    case AgentPaymentSetupState::OnboardingRequired:
        return QStringLiteral("ONBOARDING");
    case AgentPaymentSetupState::Ready:
        return QStringLiteral("STRIPE READY");
    }
    // The switch has no default, so compilers can warn when a state is added without a title. This
    // line covers values outside the listed ones.
    return {};
}

AccentTone fundingTone(AgentPaymentSetupState state)
{
    switch (state.value()) {
    case AgentPaymentSetupState::Unavailable:
        return AccentTone::Slate;
    case AgentPaymentSetupState::SetupRequired:
    case AgentPaymentSetupState::OnboardingRequired:
        return AccentTone::Gold;
    case AgentPaymentSetupState::Ready:
        return AccentTone::Green;
    }
    return AccentTone::Slate;
}

QString fundingDetail(const AgentPaymentAccountSnapshot &account, const QLocale &locale)
{
    // Only Ready reads the balance and card fields; the other states return a fixed sentence.
    switch (account.setupState.value()) {
    case AgentPaymentSetupState::Unavailable:
        return QStringLiteral(
            "Stripe Issuing is not enabled for this Kov AI environment. No spendable balance is being reported.");
    case AgentPaymentSetupState::SetupRequired:
        return QStringLiteral("No Issuing balance is connected. Start Stripe setup to create a controlled agent card.");
    case AgentPaymentSetupState::OnboardingRequired:
        return QStringLiteral(
            "Finish Stripe identity and funding-bank verification before credit can be added or spent.");
    case AgentPaymentSetupState::Ready:
        break;
    }
    // Amounts are in cents, and zero or a negative amount counts as nothing pending. Each later
    // piece starts with its own space, so the card sentence can drop out without leaving a gap.
    QString text = account.pendingBalanceCents < 1
        ? QStringLiteral("Available in the Stripe Issuing balance.")
        : AgentPaymentMoney::usd(account.pendingBalanceCents, locale) + QStringLiteral(" is pending bank settlement.");
    if (account.cardLast4)
        text += QStringLiteral(" Virtual card •••• ") + *account.cardLast4 + QLatin1Char('.');
    return text + QStringLiteral(" Subscription billing remains separate.");
}

QString setupButtonTitle(AgentPaymentSetupState state, bool isSettingUp, bool isAuthenticated)
{
    // The order of the tests is the order of precedence: a setup under way, then a missing
    // sign-in, then the state. A signed-out user is thus asked to sign in even when the state is
    // Unavailable.
    if (isSettingUp)
        return QStringLiteral("Opening Stripe…");
    if (!isAuthenticated)
        return QStringLiteral("Sign In to Set Up Funds");
    switch (state.value()) {
    case AgentPaymentSetupState::Unavailable:
        return QStringLiteral("Stripe Setup Unavailable");
    case AgentPaymentSetupState::OnboardingRequired:
        return QStringLiteral("Continue Stripe Onboarding");
    case AgentPaymentSetupState::SetupRequired:
    case AgentPaymentSetupState::Ready:
        return QStringLiteral("Set Up with Stripe");
    }
    return {};
}

bool setupButtonEnabled(AgentPaymentSetupState state, bool isSettingUp, bool isAuthenticated)
{
    // Ready leaves the button enabled, so setup can be opened again.
    return isAuthenticated && !isSettingUp && state != AgentPaymentSetupState::Unavailable;
}

QString agentName(const QList<AgentProfile> &agents, const QString &agentID)
{
    for (const AgentProfile &agent : agents) {
        if (agent.id == agentID)
            return agent.name;
    }
    return QStringLiteral("Choose agent");
}

QString saveStateText(const AgentPaymentPolicy &draft, const AgentPaymentPolicy &saved,
                      const std::optional<QDateTime> &lastSavedAt)
{
    // Unsaved edits are tested first, so they hide the synchronized text even after an earlier
    // save. Only the presence of lastSavedAt matters; its time is not shown.
    if (draft != saved)
        return QStringLiteral(
            "Unsaved changes. The current server policy remains in force until this update succeeds.");
    if (!lastSavedAt)
        return QStringLiteral(
            "Configure limits, then save the server policy. The desktop app never authorizes a purchase by itself.");
    return QStringLiteral("Policy is synchronized server-side and mirrored to Stripe card controls.");
}

} // namespace PaymentRules
