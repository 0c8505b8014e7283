#pragma once

#include <QString>

// The desktop's clipboard, for plain text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setText(const QString &text) = 0;
};

// The window system's clipboard (QGuiApplication::clipboard()).
class SystemClipboard final : public Clipboard
{
public:
    void clear() override;
    void setText(const QString &text) override;
};
