#pragma once

#include "account/securerandom.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The example of RFC 7636, Appendix B: the verifier's octets, the verifier they encode and its
// S256 challenge, so that a test knows in advance what a sign-in sends.
inline QByteArray rfc7636Octets()
{
    const int octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79, 250, 96, 125, 216, 173, 187, 186,
                          22,  212, 37,  77,  105, 214, 191, 240, 91, 88,  5,  88,  83,  132, 141, 121};
    QByteArray out;
    for (int octet : octets)
        out.append(char(octet));
    return out;
}

inline const QString rfcVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
inline const QString rfcChallenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

// Hands out fixed bytes (the RFC 7636 example octets unless told otherwise), or fails like a
// kernel without entropy (no bytes given, or fails set).
class FixedRandom final : public SecureRandomSource
{
public:
    explicit FixedRandom(std::optional<QByteArray> bytes = rfc7636Octets())
        : m_bytes(std::move(bytes))
    { }
    std::optional<QByteArray> bytes(qsizetype count) override
    {
        if (fails || !m_bytes)
            return std::nullopt;
        return m_bytes->left(count);
    }
    bool fails = false;

private:
    std::optional<QByteArray> m_bytes;
};
