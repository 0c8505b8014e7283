#pragma once

#include <QByteArray>

#include <optional>

// Bytes for secrets (the PKCE verifier of a Google sign-in). A source that cannot deliver
// says so; it never hands out bytes of a weaker generator instead.
class SecureRandomSource
{
public:
    virtual ~SecureRandomSource() = default;
    // Exactly count bytes, or none when the source failed.
    virtual std::optional<QByteArray> bytes(qsizetype count) = 0;
};

// The kernel's generator (getrandom(2)). QRandomGenerator::system() is not used here: when
// the system source fails it quietly fills the rest from a weaker fallback generator.
class SystemSecureRandom final : public SecureRandomSource
{
public:
    std::optional<QByteArray> bytes(qsizetype count) override;

    // The one instance the application uses.
    static SystemSecureRandom &instance();
};
