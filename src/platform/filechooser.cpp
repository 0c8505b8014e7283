/*
 * Shows a QML file dialog on one of the application's Quick windows and hands the chosen files to
 * a callback. Open and save requests pack their options into a property map for show(), which
 * finds a window and engine, creates the dialog and gives it a FileChooserRelay to carry the
 * answer back. A missing window, a failed creation or a dialog destroyed unanswered counts as
 * cancelled, given as nullopt. Answers are dropped once the context object is gone.
 */
#include "platform/filechooser.h"

#include "foundation/torvanelog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The first window with a QML engine: the dialog needs both (Qt Quick's own dialog lives in it).
QQuickWindow *dialogWindow(QQmlEngine **engine)
{
    QQuickWindow *fallback = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick)
            continue;
        // A window may have no engine of its own while the items inside it do, so the direct
        // children of its content item are asked next.
        QQmlEngine *found = qmlEngine(quick);
        if (!found && quick->contentItem()) {
            const auto children = quick->contentItem()->childItems();
            for (QQuickItem *child : children) {
                if ((found = qmlEngine(child)))
                    break;
            }
        }
        if (!found)
            continue;
        // The first hidden window is kept as a fallback and a visible one ends the search: with
        // hidden A, hidden B and visible C, A is stored, B skipped and C returned. Window and
        // engine are set together, so they match.
        if (quick->isVisible() || !fallback) {
            *engine = found;
            fallback = quick;
            if (quick->isVisible())
                break;
        }
    }
    return fallback;
}

} // namespace

QString FileChooser::startFolder(const QString &lastUsed, const QString &preferred, const QString &home)
{
    // A folder that is gone would leave the dialog in the process's working folder.
    for (const QString &candidate : {lastUsed, preferred}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return candidate;
    }
    return home;
}

// The callback uses this to remember the folder, so the chooser must still exist when an answer
// arrives for a living context.
void QuickFileChooser::chooseFilesToOpen(const OpenOptions &options, QObject *context,
                                         std::function<void(const std::optional<QList<QUrl>> &files)> completion)
{
    show({{QStringLiteral("title"), options.title},
          {QStringLiteral("saving"), false},
          {QStringLiteral("multiple"), options.allowsMultipleSelection},
          {QStringLiteral("nameFilters"), options.nameFilters},
          {QStringLiteral("startFolder"),
           QUrl::fromLocalFile(startFolder(m_lastOpenFolder,
                                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                           QDir::homePath()))}},
         context, [this, completion = std::move(completion)](const std::optional<QList<QUrl>> &files) {
             // The first file, if local, sets the next start folder, so /home/a/x.pdf gives
             // /home/a; cancelling keeps the old one.
             if (files && !files->isEmpty() && files->first().isLocalFile())
                 m_lastOpenFolder = QFileInfo(files->first().toLocalFile()).absolutePath();
             completion(files);
         });
}

void QuickFileChooser::chooseFileToSave(const SaveOptions &options, QObject *context,
                                        std::function<void(const std::optional<QUrl> &file)> completion)
{
    // Saving neither reads nor updates the last open folder; it starts in Pictures, or in home if
    // that is missing. The suggested file is built on the same folder so the two agree.
    const QString folder
        = startFolder({}, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
    show({{QStringLiteral("title"), options.title},
          {QStringLiteral("saving"), true},
          {QStringLiteral("multiple"), false},
          {QStringLiteral("nameFilters"), options.nameFilters},
          {QStringLiteral("defaultSuffix"), options.defaultSuffix},
          {QStringLiteral("startFolder"), QUrl::fromLocalFile(folder)},
          {QStringLiteral("suggestedFile"), QUrl::fromLocalFile(folder + QLatin1Char('/') + options.suggestedName)}},
         context, [completion = std::move(completion)](const std::optional<QList<QUrl>> &files) {
             if (files && !files->isEmpty())
                 completion(files->first());
             else
                 completion(std::nullopt);
         });
}

void QuickFileChooser::show(const QVariantMap &properties, QObject *context,
                            std::function<void(const std::optional<QList<QUrl>> &files)> finish)
{
    QPointer<QObject> target(context);
    auto deliver = [target, finish](const std::optional<QList<QUrl>> &files) {
        if (target)
            finish(files);
    };
    QQmlEngine *engine = nullptr;
    QQuickWindow *window = dialogWindow(&engine);
    if (!window || !engine) {
        qCWarning(TorvaneLog::windowing()) << "No window can show a file dialog";
        QTimer::singleShot(0, QCoreApplication::instance(), [deliver] { deliver(std::nullopt); });
        return;
    }
    auto *relay = new FileChooserRelay(deliver);
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Platform/FileChooserDialog.qml")));
    QVariantMap initial = properties;
    // Window and relay are passed as initial properties so they are set before the dialog's
    // completion handlers run.
    initial.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QObject *>(window));
    initial.insert(QStringLiteral("relay"), QVariant::fromValue<QObject *>(relay));
    QObject *dialog = component.createWithInitialProperties(initial, engine->rootContext());
    if (!dialog) {
        qCWarning(TorvaneLog::windowing()) << "File dialog could not be created:" << component.errorString();
        delete relay;
        QTimer::singleShot(0, QCoreApplication::instance(), [deliver] { deliver(std::nullopt); });
        return;
    }
    // With C++ ownership the QML garbage collector leaves the dialog alone, and the parent window
    // destroys it at the latest.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    dialog->setParent(window);
    // The relay answers once; the dialog goes with it.
    relay->setParent(dialog);
    // Deletion waits for the event loop, since finish() may run below while this method still has
    // the dialog in hand.
    QObject::connect(relay, &FileChooserRelay::finished, dialog, &QObject::deleteLater, Qt::QueuedConnection);
    QMetaObject::invokeMethod(dialog, "open");
    // A dialog that could not show (no desktop dialog and Qt Quick's own not loadable) would
    // leave the request unanswered for ever: it counts as cancelled.
    if (!dialog->property("visible").toBool()) {
        qCWarning(TorvaneLog::windowing()) << "The file dialog could not be shown";
        relay->finish(false, {});
    }
}

FileChooserRelay::FileChooserRelay(std::function<void(const std::optional<QList<QUrl>> &)> deliver)
    : m_deliver(std::move(deliver))
{ }

FileChooserRelay::~FileChooserRelay()
{
    // A dialog that went away unanswered (its window closed) counts as cancelled.
    if (auto deliver = std::exchange(m_deliver, nullptr))
        deliver(std::nullopt);
}

// The callback is taken out of m_deliver before it is called, so a second finish() or the
// destructor finds nothing left to deliver, even if the callback re-enters. The files are ignored
// unless accepted is true.
void FileChooserRelay::finish(bool accepted, const QList<QUrl> &files)
{
    if (auto deliver = std::exchange(m_deliver, nullptr))
        deliver(accepted ? std::optional<QList<QUrl>>(files) : std::nullopt);
    Q_EMIT finished();
}

#include "moc_filechooser.cpp"
