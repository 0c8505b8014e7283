#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <functional>
#include <variant>

// The reply of one authenticated request: the body as received and the HTTP status,
// whatever it is. Callers judge the status themselves.
struct DesktopAPIResponse
{
    QByteArray data;
    int statusCode = 0;
};

// The request layer's own failures, and transport failures as the network layer reports them.
class DesktopAPIRequestError
{
public:
    enum class Kind { server, invalidURL, invalidResponse, transport };

    static DesktopAPIRequestError server(const QString &message) { return {Kind::server, message}; }
    static DesktopAPIRequestError invalidURL() { return {Kind::invalidURL, {}}; }
    static DesktopAPIRequestError invalidResponse() { return {Kind::invalidResponse, {}}; }
    static DesktopAPIRequestError transport(QNetworkReply::NetworkError code, const QString &description)
    {
        DesktopAPIRequestError e{Kind::transport, description};
        e.m_networkError = code;
        return e;
    }

    Kind kind() const { return m_kind; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    bool isTimeout() const { return m_kind == Kind::transport && m_networkError == QNetworkReply::TimeoutError; }

    // The user-facing text of the failure.
    QString description() const
    {
        switch (m_kind) {
        case Kind::server:
            return m_message;
        case Kind::invalidURL:
            return QStringLiteral("Kov AI could not build the messaging service URL.");
        case Kind::invalidResponse:
            return QStringLiteral("Kov AI received an invalid response from the messaging service.");
        case Kind::transport:
            return m_message;
        }
        return m_message;
    }

private:
    DesktopAPIRequestError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    { }
    Kind m_kind;
    QString m_message;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
};

// Either a reply or a failure.
class DesktopAPIResult
{
public:
    DesktopAPIResult(DesktopAPIResponse response)
        : m_value(std::move(response))
    { }
    DesktopAPIResult(DesktopAPIRequestError error)
        : m_value(std::move(error))
    { }

    bool isSuccess() const { return std::holds_alternative<DesktopAPIResponse>(m_value); }
    const DesktopAPIResponse &response() const { return std::get<DesktopAPIResponse>(m_value); }
    const DesktopAPIRequestError &error() const { return std::get<DesktopAPIRequestError>(m_value); }

private:
    std::variant<DesktopAPIResponse, DesktopAPIRequestError> m_value;
};

using DesktopAPICompletion = std::function<void(const DesktopAPIResult &)>;
// Extra header fields of one request, applied in order.
using DesktopAPIHeaders = QList<std::pair<QString, QString>>;
