#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop's open and save dialogs.
class FileChooser
{
public:
    struct OpenOptions
    {
        QString title;
        QString message;
        // "Label (*.a *.b)" entries.
        QStringList nameFilters;
        bool allowsMultipleSelection = true;
    };
    struct SaveOptions
    {
        QString title;
        QString suggestedName;
        QStringList nameFilters;
        QString defaultSuffix;
    };

    virtual ~FileChooser() = default;
    // Where a dialog opens: the last folder the user chose from, else `preferred`, while each
    // still exists; else the home folder.
    static QString startFolder(const QString &lastUsed, const QString &preferred, const QString &home);
    // The completion runs once, later, on the GUI thread while `context` exists: with the
    // chosen files, or none when the user cancelled.
    virtual void chooseFilesToOpen(const OpenOptions &options, QObject *context,
                                   std::function<void(const std::optional<QList<QUrl>> &files)> completion)
        = 0;
    // The same for one file to write; the dialog asks before replacing a file.
    virtual void chooseFileToSave(const SaveOptions &options, QObject *context,
                                  std::function<void(const std::optional<QUrl> &file)> completion)
        = 0;
};

// QtQuick.Dialogs' FileDialog in the application's window: the desktop's own dialog when the
// platform theme offers one, Qt Quick's otherwise.
class QuickFileChooser final : public FileChooser
{
public:
    void chooseFilesToOpen(const OpenOptions &options, QObject *context,
                           std::function<void(const std::optional<QList<QUrl>> &files)> completion) override;
    void chooseFileToSave(const SaveOptions &options, QObject *context,
                          std::function<void(const std::optional<QUrl> &file)> completion) override;

private:
    // Shows a dialog built from FileChooserDialog.qml; `finish` receives the chosen files, or
    // none when cancelled or when no window can carry a dialog.
    void show(const QVariantMap &properties, QObject *context,
              std::function<void(const std::optional<QList<QUrl>> &files)> finish);

    QString m_lastOpenFolder;
};

// What a FileChooserDialog.qml reports to: once, with the user's answer.
class FileChooserRelay : public QObject
{
    Q_OBJECT

public:
    explicit FileChooserRelay(std::function<void(const std::optional<QList<QUrl>> &)> deliver);
    ~FileChooserRelay() override;
    Q_INVOKABLE void finish(bool accepted, const QList<QUrl> &files);

Q_SIGNALS:
    void finished();

private:
    std::function<void(const std::optional<QList<QUrl>> &)> m_deliver;
};
