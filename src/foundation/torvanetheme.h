#pragma once

#include "foundation/rawenum.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class TorvaneSettings;

// The twelve colours of a theme as the native views draw them. Roles: `shell` is the window
// background, `surface` fills panels, `surfaceMuted` hovered and selected controls, `ink`
// primary text, `secondaryInk` secondary text and icon glyphs, `muted` small marks, `accent`
// eyebrows and selection marks, `line`/`strongLine` borders; `workspace`, `control` and
// `controlInk` are what the hosted pages use for their background and filled controls.
struct TorvaneThemePalette
{
    QColor workspace;
    QColor shell;
    QColor surface;
    QColor surfaceMuted;
    QColor control;
    QColor controlInk;
    QColor ink;
    QColor secondaryInk;
    QColor muted;
    QColor accent;
    QColor line;
    QColor strongLine;
};

// The same twelve colours as CSS colour texts for the hosted pages: "#RRGGBB" for the opaque
// ones, "rgba(r,g,b,a.aaa)" for the two translucent line colours.
struct TorvaneWebThemePalette
{
    QString workspace;
    QString shell;
    QString surface;
    QString surfaceMuted;
    QString control;
    QString controlInk;
    QString ink;
    QString secondaryInk;
    QString muted;
    QString accent;
    QString line;
    QString strongLine;

    using CssVariable = std::pair<QString, QString>;
    // The nineteen custom properties the hosted pages read, always in the same order.
    QList<CssVariable> cssVariables() const;

    friend bool operator==(const TorvaneWebThemePalette &, const TorvaneWebThemePalette &) = default;
};

// One of the eight interface themes. The id is what the user's settings, the account
// preferences and the hosted pages store; it is matched exactly.
class TorvaneTheme : public RawEnum::Enumeration<TorvaneTheme>
{
public:
    enum Value {
        WashiStudio,
        WashiEmber,
        PorcelainAir,
        TeaHouseSand,
        QuietAperture,
        UnifiedWorkspace,
        Glass,
        DoviMonochrome,
    };

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();

    // The theme the user's settings hold right now ("Torvane.interfaceStyle"), read afresh on
    // every call; Washi Studio when the key is missing or holds anything but a theme id.
    static TorvaneTheme current();
    static TorvaneTheme current(const TorvaneSettings &settings);
    // Exact, case-sensitive match of the eight ids; the empty string is no theme.
    static std::optional<TorvaneTheme> fromId(const QString &id) { return fromRaw(id); }
    // Every theme, in the order menus and the picker list them.
    static QList<TorvaneTheme> all() { return allCases(); }

    QString id() const { return raw(); }
    QString displayName() const;
    QString detail() const;

    // Section titles switch to the Mincho serif.
    bool usesJapaneseMotif() const;
    // Square, shadowless panels.
    bool prefersFlatChrome() const;
    // Kept on this computer; never sent to the account as the interface style.
    bool isLocalOnly() const;
    // Corner radius, in points, of cards and tiles on content screens (plans, payments).
    int cardCornerRadius() const;

    TorvaneThemePalette palette() const;
    TorvaneWebThemePalette webPalette() const;

    // The serif families tried, in order, for the Japanese motif: the designed face first,
    // then a Debian-packaged CJK serif that carries the same character set.
    static QStringList japaneseSerifFamilies();
    // The first of those families that is installed (the last one when none is, so that
    // font matching still asks for a serif CJK face).
    static QString japaneseSerifFamily();
};

// Fixed colours of the product, the same under every theme.
namespace TorvaneBrand {
const QColor &indigo();
const QColor &green();
// The product's blue accent is the dark indigo, not a bright blue.
const QColor &blue();
// Only the messaging screens use it.
const QColor &iMessageBlue();
const QColor &gold();
} // namespace TorvaneBrand
