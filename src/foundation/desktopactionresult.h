#pragma once

#include <QString>

#include <optional>

// The outcome of one desktop action as the agent hears it: a success text or a failure text.
struct DesktopActionResult
{
    bool ok = false;
    std::optional<QString> message;
    std::optional<QString> error;

    static DesktopActionResult success(const QString &message) { return {true, message, std::nullopt}; }
    static DesktopActionResult failure(const QString &error) { return {false, std::nullopt, error}; }
    friend bool operator==(const DesktopActionResult &, const DesktopActionResult &) = default;
};
