/*
 * Splits what a view needs into stored state, values worked out on each read and actions. Nothing
 * derived is cached, so a binding is only as fresh as the last signal of its group. Prompt,
 * search, notes, history and theme have their own signals, so typing in one field does not make
 * the layout values be read again. When QML creates the object, it sets the properties and then
 * calls componentComplete, which runs appear; C++ code that builds one directly has to set the
 * model and call appear itself.
 */
#pragma once

#include "foundation/themechoicelistmodel.h"
#include "host/desktopbrowsermodel.h"
#include "surfaces/notestore.h"
#include "surfaces/surfacelists.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class TorvaneSettings;

// The Monochrome surface's view state, derived values and actions. Each surface the root view
// builds creates its own, so a theme change starts it afresh. Views bind to it and call its
// actions; it calls the model's operations and keeps the meeting notes of the current scope.
class MonochromeSurface : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)

    // View state
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY promptChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QString noteTitle READ noteTitle WRITE setNoteTitle NOTIFY notesChanged)
    Q_PROPERTY(QString editingNoteID READ editingNoteIDText NOTIFY notesChanged)
    Q_PROPERTY(QString savedMessage READ savedMessage NOTIFY notesChanged)
    // Why the notes could not be read or saved; empty when they could.
    Q_PROPERTY(QString noteError READ noteError NOTIFY notesChanged)
    Q_PROPERTY(bool showsNotes READ showsNotes WRITE setShowsNotes NOTIFY changed)
    Q_PROPERTY(QString selectedWorkspaceID READ selectedWorkspaceID NOTIFY changed)

    // Derived
    Q_PROPERTY(int sidebarWidth READ sidebarWidth NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString workspaceTitle READ workspaceTitle NOTIFY changed)
    Q_PROPERTY(QString composerLabel READ composerLabel NOTIFY changed)
    Q_PROPERTY(Area area READ area NOTIFY changed)
    Q_PROPERTY(bool talkSelected READ talkSelected NOTIFY changed)
    Q_PROPERTY(bool showsOpenVoice READ showsOpenVoice NOTIFY changed)
    Q_PROPERTY(bool showsNotesToggle READ showsNotesToggle NOTIFY changed)
    Q_PROPERTY(bool browserButtonGoesBack READ browserButtonGoesBack NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    Q_PROPERTY(QString interfaceStyle READ interfaceStyle NOTIFY interfaceStyleChanged)
    // Its own signal: a menu built from the list is rebuilt whenever it is announced.
    Q_PROPERTY(ThemeChoiceListModel *themeList READ themeList CONSTANT)
    // The tools page's rows: {name, title, detail, symbol}.
    Q_PROPERTY(QVariantList toolRows READ toolRows CONSTANT)
    Q_PROPERTY(QString noteScope READ noteScope NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY promptChanged)
    Q_PROPERTY(bool canSaveNote READ canSaveNote NOTIFY notesChanged)
    Q_PROPERTY(bool canUseNoteInTask READ canUseNoteInTask NOTIFY notesChanged)

    // History
    Q_PROPERTY(HistoryBlock historyBlock READ historyBlock NOTIFY historyChanged)
    Q_PROPERTY(bool historyLoading READ historyLoading NOTIFY historyChanged)
    Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
    Q_PROPERTY(bool tasksShowsPlaceholder READ tasksShowsPlaceholder NOTIFY historyChanged)
    Q_PROPERTY(SurfaceThreadList *recentThreads READ recentThreads CONSTANT)
    Q_PROPERTY(SurfaceThreadList *todayThreads READ todayThreads CONSTANT)
    Q_PROPERTY(SurfaceThreadList *taskThreads READ taskThreads CONSTANT)
    Q_PROPERTY(SurfaceNoteList *savedNotes READ savedNotes CONSTANT)

public:
    // area casts the result of SurfaceRules::monochromeArea to this type by value, so the order
    // here has to match the values that the rule returns.
    enum class Area { Today, Tasks, Approvals, Library, Tools, Notes, Route, NotesBesideRoute, TaskPaneBesideRoute };
    Q_ENUM(Area)
    enum class HistoryBlock { Loading, Error, Threads, Empty };
    // Cast by value from SurfaceRules::todayHistoryBlock, so its order is bound in the same way.
    // Empty is also the answer when there is no model.
    Q_ENUM(HistoryBlock)

    explicit MonochromeSurface(QObject *parent = nullptr);
    ~MonochromeSurface() override;

    // Required by QQmlParserStatus; there is nothing to do before the properties are set.
    void classBegin() override { }
    // QML builds it with the model set; the appearance steps run once it stands.
    void componentComplete() override;

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);

    // Milliseconds since 1970 (save times, set-aside stamps) and note identifiers; tests fix them.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // An empty function brings back QUuid::createUuid.
    void setIdSource(std::function<QUuid()> source) { m_idSource = std::move(source); }
    // The settings the notes live in; the model's, else the shared ones.
    TorvaneSettings *settings() const;

    QString section() const { return m_section; }
    // Expects one of the names in SurfaceRules::Section: the text is stored as given and compared
    // exactly.
    void setSection(const QString &section);
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QString noteTitle() const { return m_noteTitle; }
    void setNoteTitle(const QString &title);
    // Unset for a draft that has not been saved yet; the first saveNote gives it an id.
    std::optional<QUuid> editingNoteID() const { return m_editingNoteID; }
    QString editingNoteIDText() const;
    QString savedMessage() const { return m_savedMessage; }
    QString noteError() const { return m_noteError; }
    bool showsNotes() const { return m_showsNotes; }
    void setShowsNotes(bool shows);
    QString selectedWorkspaceID() const { return m_selectedWorkspaceID; }

    int sidebarWidth() const;
    QString title() const;
    // Empty when no workspace is selected or the model cannot resolve it. In the second case
    // selectedWorkspaceID still holds the id.
    std::optional<AgentUseCasePack> selectedWorkspace() const;
    QString workspaceTitle() const;
    QString composerLabel() const;
    Area area() const;
    bool talkSelected() const;
    bool showsOpenVoice() const;
    bool showsNotesToggle() const;
    bool browserButtonGoesBack() const;
    QString accountLine() const;
    QString interfaceStyle() const;
    ThemeChoiceListModel *themeList() const { return m_themeList; }
    QVariantList toolRows() const;
    QString noteScope() const;
    QString dateLine() const;
    bool canContinue() const;
    bool canSaveNote() const;
    bool canUseNoteInTask() const;

    HistoryBlock historyBlock() const;
    bool historyLoading() const;
    QString historyError() const;
    bool tasksShowsPlaceholder() const;
    // The list objects stay the same for the life of the surface and only their rows change, which
    // is why their properties are CONSTANT. The surface owns them.
    SurfaceThreadList *recentThreads() const { return m_recentThreads; }
    SurfaceThreadList *todayThreads() const { return m_todayThreads; }
    SurfaceThreadList *taskThreads() const { return m_taskThreads; }
    SurfaceNoteList *savedNotes() const { return m_savedNotes; }

    // The appearance steps: workspace and section from the route, the notes, the history.
    Q_INVOKABLE void appear();

    // Sidebar
    Q_INVOKABLE void newTask();
    Q_INVOKABLE void openRoute(int kind);
    Q_INVOKABLE void chooseTasks();
    Q_INVOKABLE void chooseLibrary();
    Q_INVOKABLE void openThread(const QString &threadID);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void chooseTheme(const QString &themeID);
    // Header
    Q_INVOKABLE void toggleNotes() { setShowsNotes(!m_showsNotes); }
    Q_INVOKABLE void pressBrowserButton();
    // Pages
    Q_INVOKABLE void prepare(const QString &text);
    Q_INVOKABLE void continueComposer();
    Q_INVOKABLE void reviewPriorities();
    Q_INVOKABLE void draftSomething();
    Q_INVOKABLE void prepareApprovalReview();
    Q_INVOKABLE void reviewWorkflows();
    Q_INVOKABLE void openVoiceWithNotes();
    // What a tools page row does, by its name; any other name does nothing.
    Q_INVOKABLE void useTool(const QString &name);
    Q_INVOKABLE void retryHistory();
    // Library and editor
    Q_INVOKABLE void newNote();
    // row counts in the order of savedNotes. Saving moves a note to the front, so a row number
    // kept from before a save may point to another note.
    Q_INVOKABLE void openNote(int row);
    Q_INVOKABLE void saveNote();
    Q_INVOKABLE void useNoteInTask();

Q_SIGNALS:
    void browserChanged();
    // Covers the values that depend on the section, width, route, workspace, session or pack
    // catalog. A history change sends it too.
    void changed();
    void interfaceStyleChanged();
    void promptChanged();
    void searchChanged();
    // Covers the editor fields, the two messages and the checks made on the note text.
    void notesChanged();
    // Sent after the thread lists are refilled, and also when only the search text changed, since
    // the task list's row count may differ.
    void historyChanged();

private:
    void onRouteChanged();
    void onSessionChanged();
    // Has to be called after a change to the session or the selected workspace, the two things the
    // scope is made from.
    void checkNoteScope();
    void loadNotes();
    void refreshLists();
    qint64 now() const;

    // Not owned. QPointer turns null when the model is destroyed, so the getters and actions test
    // it before use.
    QPointer<DesktopBrowserModel> m_browser;
    double m_windowWidth = 0;
    // Set by the first appear that finds a model. Until then onRouteChanged and checkNoteScope
    // return at once, so they cannot load notes before the starting scope is known.
    bool m_appeared = false;
    QString m_selectedWorkspaceID;
    // Holds until appear chooses the section from the route.
    QString m_section = QStringLiteral("Today");
    QString m_prompt;
    QString m_search;
    QString m_notes;
    std::optional<QUuid> m_editingNoteID;
    // The same title is put back when the account changes.
    QString m_noteTitle = QStringLiteral("Meeting notes");
    // Set by a successful save; cleared by a failed one, by opening or starting a note and by a
    // change of scope.
    QString m_savedMessage;
    QString m_noteError;
    bool m_showsNotes = false;
    // The scope that the editor text and the saved list belong to, as last seen by appear or
    // checkNoteScope.
    QString m_lastNoteScope;
    // The last account id seen, empty when signed out. It is kept because the session signal does
    // not tell whether the account itself changed.
    QString m_accountID;
    // This and the next four are created in the constructor with the surface as parent, so they
    // are never null and Qt deletes them with it.
    SurfaceThreadList *m_recentThreads;
    SurfaceThreadList *m_todayThreads;
    SurfaceThreadList *m_taskThreads;
    SurfaceNoteList *m_savedNotes;
    ThemeChoiceListModel *m_themeList;
    // While empty, now() uses the system clock.
    std::function<qint64()> m_clock;
    std::function<QUuid()> m_idSource;
};
