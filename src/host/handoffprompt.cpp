/*
 * Keeps a pending question about an address and words it for the dialog. The stored opener alone
 * marks the question as open; titles and message are worked out from the address and site on each
 * read. Both answers take the opener out before end() clears the rest, and only confirm() runs it.
 */
#include "host/handoffprompt.h"

#include <QUrlQuery>

bool HandOffPrompt::ask(const QUrl &address, const QString &site, QObject *source, Opener open)
{
    if (isActive() || !open || !source)
        return false;
    m_address = address;
    m_site = site;
    m_open = std::move(open);
    m_sourceGone = connect(source, &QObject::destroyed, this, &HandOffPrompt::decline);
    Q_EMIT changed();
    return true;
}

void HandOffPrompt::end()
{
    // Without this, the old source's destruction would decline a later question.
    disconnect(m_sourceGone);
    m_address.clear();
    m_site.clear();
    Q_EMIT changed();
}

QString HandOffPrompt::title() const
{
    return isActive() ? textsFor(m_address, m_site).title : QString();
}

QString HandOffPrompt::message() const
{
    return isActive() ? textsFor(m_address, m_site).message : QString();
}

QString HandOffPrompt::confirmTitle() const
{
    return isActive() ? textsFor(m_address, m_site).confirmTitle : QString();
}

void HandOffPrompt::confirm()
{
    // Emptying m_open first makes isActive() false before changed() is emitted, so readers get
    // empty texts.
    const Opener open = std::exchange(m_open, nullptr);
    if (!open)
        return;
    // Copied because end() clears m_address; the opener runs last, when a new ask() can already
    // succeed.
    const QUrl address = m_address;
    end();
    open(address);
}

void HandOffPrompt::decline()
{
    if (!std::exchange(m_open, nullptr))
        return;
    end();
}

HandOffPrompt::Texts HandOffPrompt::textsFor(const QUrl &address, const QString &site)
{
    const QString asker = site.isEmpty() ? QStringLiteral("This page") : site;
    if (address.scheme() == QLatin1String("tel")) {
        return {
            QStringLiteral("Call this number?"),
            QStringLiteral("%1 wants to open your phone app to call %2.").arg(asker, address.path(QUrl::FullyDecoded)),
            QStringLiteral("Open Phone App")};
    }
    QString recipients = address.path(QUrl::FullyDecoded);
    // "mailto:?to=x" has an empty path, so the recipient comes from the query.
    if (recipients.isEmpty())
        recipients = QUrlQuery(address).queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded);
    recipients.replace(QLatin1Char(','), QStringLiteral(", "));
    return {QStringLiteral("Write an email?"),
            recipients.isEmpty()
                ? QStringLiteral("%1 wants to open your mail app with a new message.").arg(asker)
                : QStringLiteral("%1 wants to open your mail app with a new message to %2.").arg(asker, recipients),
            QStringLiteral("Open Mail App")};
}

#include "moc_handoffprompt.cpp"
