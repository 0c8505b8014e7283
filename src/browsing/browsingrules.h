#pragma once

#include "foundation/desktopactionresult.h"
#include "host/browsertab.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

// The decisions of the in-app browser and the desktop actions, without the model: every
// function is pure, so each rule is tested by a table of cases.
namespace BrowsingRules {

// ---- Fixed pages --------------------------------------------------------------------------
// "https://<search host>/search?q=<text>", every character but the unreserved ones
// percent-encoded (so "c++" and "a&b=c#d" reach the engine as typed).
QUrl searchResultsURL(const QString &text, const QString &searchHost);
// "https://<search host>/".
QUrl searchHomeURL(const QString &searchHost);

// ---- Address field ------------------------------------------------------------------------
// A typed text as an address: an http(s) URL as parsed; a dotted text without blanks behind
// "https://"; anything else a web search. None for a blank text or a dotted text that does
// not form a URL.
std::optional<QUrl> browserURL(const QString &text, const QString &searchHost);

// ---- Tabs -----------------------------------------------------------------------------------
// What a snapshot is made of, read from a session and its web view.
struct TabState
{
    QUuid id;
    std::optional<QString> pageTitle;
    QString fallbackTitle;
    bool managed = false;
    QUrl currentURL;
    QUrl requestedURL;
    bool loading = false;
};
// A managed tab shows its requested address; an ordinary one the page's, else the requested.
QUrl tabAddress(bool managed, const QUrl &currentURL, const QUrl &requestedURL);
BrowserTabSnapshot snapshot(const TabState &state);
// The title a page reports, trimmed; none when it is blank.
std::optional<QString> reportedTitle(const std::optional<QString> &pageTitle);

// Index to select after closing the selected tab at `closedIndex`, with `tabsLeft` remaining.
int selectionAfterClose(int closedIndex, int tabsLeft);
// The neighbour of `selectedIndex` (-1: the selection names no tab, counted from 0) among
// `count` tabs, wrapping at both ends.
int switchedIndex(int selectedIndex, int count, bool previous);

// The icon of a tab pill, from its address (a plain substring test, first match wins).
QString pillSymbol(const QString &urlString, const QString &webMailHost, const QString &driveHost);
// A host without its top-level domain ("mail.google.com" -> "mail.google").
QString hostWithoutTopLevelDomain(const QString &host);

// ---- Desktop action requests ----------------------------------------------------------------
// The page's request as the actions read it.
class DesktopActionRequest
{
public:
    // The identifier exactly as sent when it is a text, else the new one given.
    DesktopActionRequest(const QJsonObject &body, const QString &freshID);

    const QString &id() const { return m_id; }
    // Trimmed; empty when missing or not a text.
    const QString &action() const { return m_action; }
    const QJsonObject &body() const { return m_body; }

    // The value under key when it is a text, else the default; trimmed either way.
    QString text(const QString &key, const QString &defaultValue = {}) const;
    // True only for a JSON true.
    bool flag(const QString &key) const;
    // "previous" when the direction, lower-cased, says so; "next" otherwise.
    QString direction() const;

private:
    QString m_id;
    QString m_action;
    QJsonObject m_body;
};

// A trimmed text that parses as an http or https URL.
std::optional<QUrl> webAddress(const QString &text);

struct TabEntry
{
    QString label;
    QString urlString;
    friend bool operator==(const TabEntry &, const TabEntry &) = default;
};
// The objects of a "tabs" array, in order; anything else gives no entry.
QList<TabEntry> desktopActionTabs(const QJsonValue &tabs);

struct BatchTab
{
    QUrl url;
    QString label;
};
constexpr int maximumBatchTabs = 12;
// The first twelve entries, those with a web address, labelled (a blank label takes the
// address's display title).
QList<BatchTab> batchToOpen(const QList<TabEntry> &entries, const std::function<QString(const QUrl &)> &displayTitle);

// ---- Generated images -----------------------------------------------------------------------
constexpr qsizetype maximumImageBase64Characters = 683000;
constexpr qsizetype maximumImageBytes = 512000;

enum class ImageRefusal { none, notText, tooLong, notBase64, tooLarge, notJPEG, notImage };
struct ImageCheck
{
    ImageRefusal refusal = ImageRefusal::none;
    QByteArray bytes;
};
// The checks in order, cheapest first: text, length, strict base64 (padded to a multiple of
// four), decoded size, JPEG signature, and an image that decodes.
ImageCheck checkGeneratedImage(const QJsonValue &data);

} // namespace BrowsingRules
