// The stand-in service on its own, for trying the client locally without the real service.
#include "standinservice.h"

#include "agentroutes.h"
#include "connectorroutes.h"
#include "monitorroutes.h"
#include "paymentroutes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Draws 20 characters from the operating system's random generator, because the result serves as a
// login password. The 56-character alphabet has no l, o, I, O, 0 or 1, which are easily confused
// when the password is copied by eye from a terminal.
QString randomPassword()
{
    // sizeof counts the closing NUL, so the draw subtracts 1: bounded(56) gives indexes 0 to 55
    // and the NUL never ends up in the password.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 20; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

} // namespace

// Seeds everything first and listens last, so even the first request finds the demo account, its
// saved tasks and its runs in place. Returns 2 for an unusable port, 1 when listening fails, and
// otherwise the event loop's own exit code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kov-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in of the Kov AI service for local QA."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 8787)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("E-mail of the demo account."),
                                   QStringLiteral("email"), QStringLiteral("demo@kov.test"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password of the demo account (default: a new random one)."),
                                      QStringLiteral("password"));
    const QCommandLineOption connectorDelay(QStringLiteral("connector-confirm-seconds"),
                                            QStringLiteral("Seconds after a connect call until the provider reports "
                                                           "the connection (default 8; 0: never)."),
                                            QStringLiteral("seconds"), QStringLiteral("8"));
    const QCommandLineOption paymentDelay(QStringLiteral("payment-confirm-seconds"),
                                          QStringLiteral("Seconds after Stripe setup or a wallet connect until the "
                                                         "stand-in completes it (default 8; 0: never)."),
                                          QStringLiteral("seconds"), QStringLiteral("8"));
    parser.addOptions({port, email, password, connectorDelay, paymentDelay});
    // Ends the program by itself for --help and for unknown options, so the code below only sees a
    // command line that parsed.
    parser.process(app);

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // The upper bound matters because the number is narrowed to quint16 later: 65536 would turn
    // into 0 there. Text that is no number, or a negative one, leaves portOk false.
    if (!portOk || portNumber == 0 || portNumber > 65535) {
        std::fprintf(stderr, "kov-standin: --port needs a number from 1 to 65535\n");
        return 2;
    }

    Standin::Service service;
    // isSet decides, not the value, so an explicitly given password is taken as typed, and a
    // random one is made only when the option is absent.
    const QString demoPassword = parser.isSet(password) ? parser.value(password) : randomPassword();
    const Standin::Account &demo = service.addAccount(parser.value(email), demoPassword, QStringLiteral("Demo User"));
    // Saved conversations, so every surface's task lists and search have something to show.
    const char *const savedTasks[][2] = {
        {"Quarterly planning review", "Draft the agenda for Thursday's planning review."},
        {"Vendor contract questions", "Which clauses in the renewal need legal review?"},
        {"Customer follow-ups", "List the customers who asked for a call back this week."},
        {"Launch checklist", "What is still open before the launch on Friday?"},
        {"Hiring pipeline", "Summarise where each candidate stands."},
    };
    // Feeds both the identifier and the timestamp of each task: the first gets local-qa-1 and day
    // 01, the fifth local-qa-5 and day 05. Later rows are therefore newer, and the two-digit
    // padding keeps the timestamps well formed.
    int day = 1;
    for (const auto &task : savedTasks) {
        // Each saved thread holds a single user message and no answer. It is filed under the
        // address in the returned account, not under the raw option text.
        service.agent()
            .threads(demo.email)
            .append({QStringLiteral("local-qa-%1").arg(day), QString::fromUtf8(task[0]),
                     QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                            {QStringLiteral("content"), QString::fromUtf8(task[1])}}},
                     QStringLiteral("2026-03-%1T09:00:00Z").arg(day, 2, 10, QLatin1Char('0'))});
        ++day;
    }
    // A person trying Connect sees the client's confirmation poll succeed, as if they had
    // finished the provider's sign-in in their browser.
    service.connectors().setConfirmationDelay(std::chrono::seconds(parser.value(connectorDelay).toUInt()));
    // Likewise for Stripe onboarding and the Agentcard authorization.
    service.payments().setConfirmationDelay(std::chrono::seconds(parser.value(paymentDelay).toUInt()));
    // Runs for the live monitor card to follow: a runner live view and screenshots.
    service.monitor().seedLocalQA(parser.value(email));
    // Binding to the loopback address keeps the service unreachable from other machines. A result
    // of 0 means that no port was opened.
    if (service.listen(QHostAddress::LocalHost, quint16(portNumber)) == 0) {
        std::fprintf(stderr, "kov-standin: cannot listen on 127.0.0.1:%u\n", portNumber);
        return 1;
    }
    std::printf("Kov AI stand-in listening on %s\n", qPrintable(service.baseUrl().toString()));
    std::printf("Demo account: %s  password: %s\n", qPrintable(parser.value(email).toLower()),
                qPrintable(demoPassword));
    // Piped output is buffered, and exec() does not return while the service runs. Without the
    // flush, a script waiting for these lines could wait until shutdown.
    std::fflush(stdout);
    return app.exec();
}
