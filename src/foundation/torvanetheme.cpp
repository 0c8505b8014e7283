#include "foundation/torvanetheme.h"

#include "foundation/rawenum.h"
#include "foundation/torvanesettings.h"

#include <QFontDatabase>

#include <cmath>

namespace {

// sRGB components in 0…1. Both the native colours and the CSS texts are made from these, so
// the two forms of a palette cannot drift apart.
struct Rgba
{
    double red;
    double green;
    double blue;
    double alpha = 1.0;
};

constexpr Rgba rgb(double r, double g, double b)
{
    return {r, g, b, 1.0};
}
constexpr Rgba grey(double white)
{
    return {white, white, white, 1.0};
}
constexpr Rgba withOpacity(Rgba c, double alpha)
{
    return {c.red, c.green, c.blue, alpha};
}
constexpr Rgba white = grey(1.0);
constexpr Rgba black = grey(0.0);

struct PaletteComponents
{
    Rgba workspace;
    Rgba shell;
    Rgba surface;
    Rgba surfaceMuted;
    Rgba control;
    Rgba controlInk;
    Rgba ink;
    Rgba secondaryInk;
    Rgba muted;
    Rgba accent;
    Rgba line;
    Rgba strongLine;
};

constexpr Rgba washiInk = rgb(0.105, 0.105, 0.098);
constexpr Rgba washiPaper = rgb(0.985, 0.977, 0.951);
constexpr PaletteComponents washi = {
    rgb(0.965, 0.953, 0.918),
    rgb(0.965, 0.953, 0.918),
    washiPaper,
    rgb(0.929, 0.914, 0.874),
    washiInk,
    washiPaper,
    washiInk,
    rgb(0.305, 0.296, 0.270),
    rgb(0.475, 0.451, 0.405),
    rgb(0.733, 0.176, 0.118),
    withOpacity(washiInk, 0.105),
    withOpacity(washiInk, 0.205),
};

constexpr PaletteComponents porcelain = {
    white,
    white,
    white,
    grey(0.945),
    grey(0.045),
    white,
    grey(0.065),
    grey(0.325),
    grey(0.535),
    grey(0.045),
    withOpacity(black, 0.075),
    withOpacity(black, 0.145),
};

constexpr Rgba teaInk = rgb(0.137, 0.125, 0.105);
constexpr Rgba teaPaper = rgb(0.992, 0.978, 0.941);
constexpr PaletteComponents teaHouse = {
    rgb(0.918, 0.867, 0.780),
    rgb(0.969, 0.941, 0.884),
    teaPaper,
    rgb(0.888, 0.824, 0.714),
    teaInk,
    teaPaper,
    teaInk,
    rgb(0.342, 0.310, 0.258),
    rgb(0.505, 0.452, 0.365),
    rgb(0.640, 0.235, 0.145),
    withOpacity(teaInk, 0.115),
    withOpacity(teaInk, 0.22),
};

constexpr PaletteComponents aperture = {
    white,
    white,
    white,
    grey(0.955),
    grey(0.055),
    white,
    grey(0.055),
    grey(0.315),
    grey(0.585),
    grey(0.055),
    withOpacity(black, 0.085),
    withOpacity(black, 0.145),
};

constexpr PaletteComponents monochrome = {
    white,
    grey(0.98),
    white,
    grey(0.955),
    grey(0.141),
    white,
    grey(0.141),
    grey(0.315),
    grey(0.467),
    grey(0.141),
    withOpacity(black, 0.085),
    withOpacity(black, 0.145),
};

const PaletteComponents &componentsOf(TorvaneTheme theme)
{
    switch (theme.value()) {
    case TorvaneTheme::WashiStudio:
    case TorvaneTheme::WashiEmber:
        return washi;
    case TorvaneTheme::PorcelainAir:
        return porcelain;
    case TorvaneTheme::TeaHouseSand:
        return teaHouse;
    case TorvaneTheme::QuietAperture:
    case TorvaneTheme::UnifiedWorkspace:
    case TorvaneTheme::Glass:
        return aperture;
    case TorvaneTheme::DoviMonochrome:
        return monochrome;
    }
    return washi;
}

QColor nativeColor(const Rgba &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// Halves round upward, as the page style sheets were written.
int eightBit(double component)
{
    return int(std::floor(component * 255.0 + 0.5));
}

QString hexColor(const Rgba &c)
{
    QString text = QStringLiteral("#");
    for (double component : {c.red, c.green, c.blue})
        text += QStringLiteral("%1").arg(eightBit(component), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString rgbaColor(const Rgba &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(eightBit(c.red))
        .arg(eightBit(c.green))
        .arg(eightBit(c.blue))
        .arg(QString::number(c.alpha, 'f', 3));
}

struct ThemeText
{
    TorvaneTheme::Value value;
    const char *raw; // the theme's id
    const char *displayName;
    const char *detail;
};

constexpr ThemeText themeTexts[] = {
    {TorvaneTheme::WashiStudio, "studio", "Washi Studio", "Warm washi color with the full studio layout"},
    {TorvaneTheme::WashiEmber, "washi-ember", "Washi Ember", "Washi paper, sumi ink, vermilion seal"},
    {TorvaneTheme::PorcelainAir, "cinematic", "Porcelain Air", "The original, uninterrupted white workspace"},
    {TorvaneTheme::TeaHouseSand, "tea-house-sand", "Tea House Sand", "A warm beige canvas framed by pale paper"},
    {TorvaneTheme::QuietAperture, "quiet-aperture", "Quiet Aperture",
     "Precise white panes, fine rules, generous breathing room"},
    {TorvaneTheme::UnifiedWorkspace, "unified-workspace", "Unified Workspace",
     "Task-first layout with Tools and an optional browser pane"},
    {TorvaneTheme::Glass, "glass", "Glass", "Black and white, translucent controls, fluid response motion"},
    {TorvaneTheme::DoviMonochrome, "dovi-monochrome", "Kov AI Monochrome",
     "A calm workspace for tasks, tools, and conversations"},
};

const ThemeText &textsOf(TorvaneTheme theme)
{
    return RawEnum::rowOf(themeTexts, theme.value());
}

} // namespace

QList<TorvaneWebThemePalette::CssVariable> TorvaneWebThemePalette::cssVariables() const
{
    return {
        {QStringLiteral("--accent"), accent},
        {QStringLiteral("--accent-2"), secondaryInk},
        {QStringLiteral("--bg"), workspace},
        {QStringLiteral("--clay"), accent},
        {QStringLiteral("--control"), control},
        {QStringLiteral("--control-ink"), controlInk},
        {QStringLiteral("--line"), line},
        {QStringLiteral("--line-strong"), strongLine},
        {QStringLiteral("--muted"), secondaryInk},
        {QStringLiteral("--muted-2"), muted},
        {QStringLiteral("--panel"), surface},
        {QStringLiteral("--panel-2"), surfaceMuted},
        {QStringLiteral("--sidebar"), shell},
        {QStringLiteral("--soft"), muted},
        {QStringLiteral("--surface"), surface},
        {QStringLiteral("--surface-2"), surfaceMuted},
        {QStringLiteral("--surface-3"), surfaceMuted},
        {QStringLiteral("--text"), ink},
        {QStringLiteral("--user"), surfaceMuted},
    };
}

TorvaneTheme TorvaneTheme::current()
{
    return current(*TorvaneSettings::shared());
}

TorvaneTheme TorvaneTheme::current(const TorvaneSettings &settings)
{
    const std::optional<QString> stored = settings.optionalString(QLatin1String(TorvaneSettings::InterfaceStyleKey));
    if (!stored)
        return WashiStudio;
    return fromId(*stored).value_or(WashiStudio);
}

RawEnum::Lookups<TorvaneTheme::Value> TorvaneTheme::rawLookups()
{
    return RawEnum::lookupsOf<themeTexts>();
}

QString TorvaneTheme::displayName() const
{
    return QString::fromLatin1(textsOf(*this).displayName);
}

QString TorvaneTheme::detail() const
{
    return QString::fromLatin1(textsOf(*this).detail);
}

bool TorvaneTheme::usesJapaneseMotif() const
{
    return value() == WashiStudio || value() == WashiEmber || value() == TeaHouseSand;
}

int TorvaneTheme::cardCornerRadius() const
{
    switch (value()) {
    case WashiStudio:
    case WashiEmber:
    case TeaHouseSand:
        return 4;
    case PorcelainAir:
        return 8;
    case QuietAperture:
        return 6;
    case UnifiedWorkspace:
    case Glass:
    case DoviMonochrome:
        return 10;
    }
    return 4;
}

bool TorvaneTheme::prefersFlatChrome() const
{
    return value() == QuietAperture || value() == UnifiedWorkspace || value() == Glass || value() == DoviMonochrome;
}

bool TorvaneTheme::isLocalOnly() const
{
    return value() == UnifiedWorkspace || value() == Glass || value() == DoviMonochrome;
}

TorvaneThemePalette TorvaneTheme::palette() const
{
    const PaletteComponents &c = componentsOf(*this);
    return {
        nativeColor(c.workspace), nativeColor(c.shell),      nativeColor(c.surface), nativeColor(c.surfaceMuted),
        nativeColor(c.control),   nativeColor(c.controlInk), nativeColor(c.ink),     nativeColor(c.secondaryInk),
        nativeColor(c.muted),     nativeColor(c.accent),     nativeColor(c.line),    nativeColor(c.strongLine),
    };
}

TorvaneWebThemePalette TorvaneTheme::webPalette() const
{
    const PaletteComponents &c = componentsOf(*this);
    return {
        hexColor(c.workspace), hexColor(c.shell),      hexColor(c.surface), hexColor(c.surfaceMuted),
        hexColor(c.control),   hexColor(c.controlInk), hexColor(c.ink),     hexColor(c.secondaryInk),
        hexColor(c.muted),     hexColor(c.accent),     rgbaColor(c.line),   rgbaColor(c.strongLine),
    };
}

QStringList TorvaneTheme::japaneseSerifFamilies()
{
    return {QStringLiteral("Hiragino Mincho ProN"), QStringLiteral("Noto Serif CJK JP")};
}

QString TorvaneTheme::japaneseSerifFamily()
{
    const QStringList families = japaneseSerifFamilies();
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return families.last();
}

namespace TorvaneBrand {

const QColor &indigo()
{
    static const QColor color = QColor::fromRgbF(0.145f, 0.204f, 0.245f);
    return color;
}

const QColor &green()
{
    static const QColor color = QColor::fromRgbF(0.275f, 0.424f, 0.300f);
    return color;
}

const QColor &blue()
{
    static const QColor color = indigo();
    return color;
}

const QColor &iMessageBlue()
{
    static const QColor color = QColor::fromRgbF(0.039f, 0.518f, 1.0f);
    return color;
}

const QColor &gold()
{
    static const QColor color = QColor::fromRgbF(0.600f, 0.470f, 0.235f);
    return color;
}

} // namespace TorvaneBrand
