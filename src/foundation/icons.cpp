/*
 * Translates symbol names into icon names through a fixed table, and points Qt's icon lookup at
 * the theme those names come from. The table is a constant array that becomes a hash on first use;
 * lookups go through the hash and fall back to a neutral icon. Installing the theme is a separate
 * step that changes QIcon's process-wide settings: the translation works without it, but it
 * decides which pictures the names lead to. QML reaches the same lookup through one object shared
 * by its engines.
 */
#include "foundation/icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QJSEngine>
#include <QPointer>
#include <QStandardPaths>

#include <iterator>

namespace {

// Qt finds an icon theme by the name of its folder, so this is the folder name and its case
// matters on a case-sensitive file system.
const char *const themeNameOfProcess = "breeze";
// A neutral mark, not a "missing image" glyph: the symbols the table does not know come from
// service data (skills, connectors, packs), and a row should not look broken for them.
const char *const genericIcon = "draw-circle";

// Plain pointers to literals, so that the whole table can be a compile-time constant, which
// QString members would not allow.
struct Mapping
{
    // Both members have the same type, so a row with its two names swapped still compiles. The
    // texts are read as Latin-1.
    const char *symbol;
    const char *icon;
};

// Chosen by meaning, not by look-alike shape; several symbols share one icon where Breeze
// has no finer distinction. Views tint icons into one colour, so only outline icons serve:
// a full-colour emblem (a green disc with a white check) tints into a solid blob.
constexpr Mapping mappings[] = {
    {"a.square.fill", "user-identity"},
    {"airplane", "globe"},
    {"app.badge.fill", "notifications"},
    {"arrow.clockwise", "view-refresh"},
    {"arrow.left", "go-previous"},
    {"arrow.right", "go-next"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"arrow.triangle.merge", "vcs-merge"},
    {"arrow.up", "go-up"},
    {"arrow.up.forward.app", "window-new"},
    {"arrow.up.right", "go-jump"},
    {"bag.fill", "view-financial-account-credit-card"},
    {"bolt", "tools-wizard"},
    {"book.closed", "help-contents"},
    {"brain.head.profile", "games-hint"},
    {"bubble.left", "dialog-messages"},
    {"bubble.left.and.bubble.right", "dialog-messages"},
    {"bubble.left.and.bubble.right.fill", "dialog-messages"},
    {"calendar", "view-calendar"},
    {"calendar.badge.checkmark", "view-calendar-tasks"},
    {"calendar.badge.clock", "view-calendar-upcoming-events"},
    {"calendar.badge.exclamationmark", "view-calendar-upcoming-events"},
    {"calendar.badge.plus", "appointment-new"},
    {"cart.fill", "amarok_cart_view"},
    {"chart.bar.doc.horizontal.fill", "office-chart-bar"},
    {"checklist", "view-task"},
    {"checkmark", "dialog-ok"},
    {"checkmark.circle", "dialog-ok"},
    {"checkmark.circle.fill", "dialog-ok"},
    {"checkmark.seal", "approved"},
    {"checkmark.seal.fill", "approved"},
    {"checkmark.shield", "security-high"},
    {"checkmark.shield.fill", "security-high"},
    {"checkmark.square", "checkbox"},
    {"chevron.down", "go-down"},
    {"chevron.left", "go-previous"},
    {"chevron.left.forwardslash.chevron.right", "format-text-code"},
    {"chevron.right", "go-next"},
    {"chevron.up", "go-up"},
    {"chevron.up.chevron.down", "handle-sort"},
    {"circle", "draw-circle"},
    {"clock.arrow.circlepath", "view-history"},
    {"creditcard", "view-financial-account-credit-card"},
    {"creditcard.fill", "view-financial-account-credit-card"},
    {"cross.case.fill", "love"},
    {"cursorarrow.motionlines", "tool-pointer"},
    {"cylinder.fill", "server-database"},
    {"display", "video-display"},
    {"display.trianglebadge.exclamationmark", "dialog-warning"},
    {"doc.badge.magnifyingglass", "document-preview"},
    {"doc.on.doc", "edit-copy"},
    {"doc.text", "text-x-generic"},
    {"doc.text.fill", "text-x-generic"},
    {"doc.text.magnifyingglass", "document-preview"},
    {"ellipsis", "overflow-menu"},
    {"envelope", "mail-message"},
    {"envelope.badge", "mail-unread"},
    {"envelope.fill", "mail-message"},
    {"exclamationmark", "dialog-warning"},
    {"exclamationmark.circle", "dialog-error"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"eye", "view-visible"},
    {"flag.checkered", "flag"},
    {"folder", "folder"},
    {"folder.fill", "folder"},
    {"fork.knife", "food"},
    {"g.circle.fill", "internet-services"},
    {"gauge.with.dots.needle.67percent", "speedometer"},
    {"gearshape", "configure"},
    {"globe", "globe"},
    {"hand.raised", "hand"},
    {"hand.raised.fill", "hand"},
    {"headphones", "audio-headphones"},
    {"house", "go-home"},
    {"house.and.flag.fill", "go-home"},
    {"house.fill", "go-home"},
    {"info.circle", "dialog-information"},
    {"iphone", "smartphone"},
    {"key.horizontal", "lock"},
    {"laptopcomputer", "computer-laptop"},
    {"lifepreserver.fill", "help-contents"},
    {"line.3.horizontal.decrease", "view-filter"},
    {"link", "link"},
    {"link.badge.plus", "insert-link"},
    {"lock", "lock"},
    {"lock.fill", "lock"},
    {"lock.rectangle.stack.fill", "security-high"},
    {"lock.shield", "security-high"},
    {"lock.shield.fill", "security-high"},
    {"magnifyingglass", "edit-find"},
    {"megaphone", "mail-send"},
    {"megaphone.fill", "mail-send"},
    {"menucard.fill", "view-media-playlist"},
    {"message", "mail-message"},
    {"message.fill", "mail-message"},
    {"mic", "audio-input-microphone"},
    {"mic.fill", "audio-input-microphone"},
    {"mic.slash.fill", "microphone-sensitivity-muted"},
    {"minus.circle", "list-remove"},
    {"note.text", "view-pim-notes"},
    {"number", "format-list-ordered"},
    {"paintbrush.fill", "draw-brush"},
    {"pause.circle", "media-playback-pause"},
    {"person", "user"},
    {"person.2", "group"},
    {"person.2.fill", "group"},
    {"person.2.wave.2.fill", "meeting-attending"},
    {"person.3", "group"},
    {"person.3.fill", "group"},
    {"person.3.sequence.fill", "group"},
    {"person.badge.plus", "list-add-user"},
    {"person.crop.circle", "user-identity"},
    {"person.crop.circle.badge.checkmark", "user-online"},
    {"person.crop.circle.badge.exclamationmark", "user-busy"},
    {"person.crop.circle.badge.questionmark", "user-away"},
    {"person.crop.square", "user-identity"},
    {"person.fill", "user"},
    {"person.text.rectangle.fill", "user-identity"},
    {"phone", "call-start"},
    {"phone.arrow.down.left", "call-incoming"},
    {"phone.arrow.up.right", "call-outgoing"},
    {"phone.badge.plus", "call-start"},
    {"phone.bubble.left", "call-start"},
    {"phone.connection.fill", "call-start"},
    {"phone.down.fill", "call-stop"},
    {"phone.fill", "call-start"},
    {"play.fill", "media-playback-start"},
    {"plus", "list-add"},
    {"point.3.connected.trianglepath.dotted", "network-connect"},
    {"qrcode", "view-barcode-qr"},
    {"questionmark.circle", "help-about"},
    {"quote.bubble.fill", "format-text-blockquote"},
    {"rocket.fill", "games-endturn"},
    {"safari", "compass"},
    {"safari.fill", "internet-web-browser"},
    {"scope", "crosshairs"},
    {"shippingbox.and.arrow.backward.fill", "package"},
    {"shippingbox.fill", "package"},
    {"sidebar.left", "sidebar-collapse-left"},
    {"sidebar.right", "sidebar-collapse-right"},
    {"slider.horizontal.3", "configure"},
    {"sparkles", "tools-wizard"},
    {"square.and.pencil", "document-edit"},
    {"square.grid.2x2", "view-grid"},
    {"square.stack.3d.up", "view-list-icons"},
    {"square.stack.3d.up.fill", "view-list-icons"},
    {"star.bubble.fill", "draw-star"},
    {"storefront", "view-bank"},
    {"storefront.fill", "view-bank"},
    {"sun.max", "brightness-high"},
    {"sun.max.fill", "brightness-high"},
    {"tablecells.fill", "x-office-spreadsheet"},
    {"terminal", "dialog-scripts"},
    {"text.bubble", "dialog-messages"},
    {"text.magnifyingglass", "edit-find"},
    {"tray", "mail-folder-inbox"},
    {"tray.full", "mail-folder-inbox"},
    {"tray.full.fill", "mail-folder-inbox"},
    {"video.fill", "camera-video"},
    {"wallet.bifold.fill", "wallet-open"},
    {"wand.and.stars", "tools-wizard"},
    {"waveform", "audio-volume-high"},
    {"waveform.badge.mic", "audio-input-microphone"},
    {"wrench.and.screwdriver", "tools"},
    {"xmark", "window-close"},
    {"xmark.circle.fill", "edit-clear"},
};

const QHash<QString, QString> &table()
{
    // Filled on the first call instead of at program start. The language makes this initialisation
    // happen once even with several threads, and the reference handed out stays valid until the
    // program ends.
    static const QHash<QString, QString> hash = [] {
        QHash<QString, QString> h;
        // Room for every row up front, so the hash does not have to grow while it is filled.
        h.reserve(int(std::size(mappings)));
        // Inserting a key again replaces its value, so if a symbol had two rows the later one
        // would win.
        for (const Mapping &m : mappings)
            h.insert(QLatin1String(m.symbol), QLatin1String(m.icon));
        return h;
    }();
    return hash;
}

} // namespace

QString Icons::themeName(const QString &symbol)
{
    // The match is exact and case-sensitive: "house" gives "go-home", while "House" and an empty
    // name give "draw-circle". The symbol "circle" also maps to "draw-circle", so the result alone
    // does not tell a known symbol from an unknown one; symbols() does.
    return table().value(symbol, fallbackName());
}

QString Icons::fallbackName()
{
    return QLatin1String(genericIcon);
}

QStringList Icons::symbols()
{
    QStringList list = table().keys();
    // A QHash returns its keys in no fixed order, and the order can differ between runs; sorting
    // makes the list repeatable.
    list.sort();
    return list;
}

void Icons::installTheme()
{
    // Starting from the current list keeps the folders the platform already set up, because
    // setThemeSearchPaths() below replaces the whole list.
    QStringList paths = QIcon::themeSearchPaths();
    // On Linux these are the user's data folder first, then the system ones. "/usr/share" turns
    // into the candidate "/usr/share/icons".
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dir : dataDirs) {
        const QString iconDir = QDir(dir).filePath(QStringLiteral("icons"));
        // The comparison is on the path text, and it keeps a second call from adding the same
        // folders again. Folders that do not exist are left out. New ones go to the end, behind
        // the paths already set.
        if (!paths.contains(iconDir) && QDir(iconDir).exists())
            paths.append(iconDir);
    }
    QIcon::setThemeSearchPaths(paths);
    // Applies to the whole process, so icons looked up by name anywhere in it are affected.
    QIcon::setThemeName(QLatin1String(themeNameOfProcess));
}

Icons *Icons::create(QQmlEngine *, QJSEngine *)
{
    // The pointer turns null by itself when the application deletes its child. A later call then
    // makes a new object instead of handing out a dangling one.
    static QPointer<Icons> shared;
    if (!shared)
        shared = new Icons(QCoreApplication::instance());
    // By default an engine deletes the singleton it got from a factory. With several engines
    // sharing this object, the first to go would take it from the others, so ownership stays with
    // the application object that is its parent.
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

#include "moc_icons.cpp"
