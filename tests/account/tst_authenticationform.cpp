// The sign-in form: its state in C++, and the QML form driven offscreen against the stand-in.

#include "account/authrules.h"
#include "account/desktopauthenticationform.h"
#include "foundation/appnotifier.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/finders.h"
#include "support/testmain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Checks the authentication form at two levels. Some tests build a DesktopAuthenticationForm
// directly on the model and read its state back; the qmlForm, click and keyboard tests load the
// QML view into a window and drive it with key and mouse events. Both kinds share the fixture that
// init() rebuilds before a test function or data row and cleanup() takes down: a local service,
// settings, fakes and a model that has settled as signed out. Input goes from the view or form to
// the model and on to the service, and the tests then read the model, the service's recorded
// requests or the fake launcher's list.
const QString password = QStringLiteral("correct horse battery staple");

} // namespace

class TestAuthenticationForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> service;
    std::unique_ptr<QTemporaryDir> folder;
    QObject owner;
    // A raw pointer that cleanup() deletes by hand. The model is given the same pointer, so the
    // model must go first.
    TorvaneSettings *settings = nullptr;
    std::unique_ptr<FakeWebViewFactory> views;
    // A plain member that lives across tests, unlike the objects init() recreates. What a test
    // leaves in it stays there until something resets it.
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<DesktopBrowserModel> model;

    // Starts from a default-constructed value and sets two flags, so the model's earlier provider
    // state is replaced as a whole rather than merged.
    void setProviders(bool emailPassword, bool google)
    {
        DesktopAuthProviders providers;
        providers.emailPasswordEnabled = emailPassword;
        providers.googleConfigured = google;
        model->setAuthProviders(providers);
    }

    QQuickItem *find(QQuickItem *root, const char *name)
    {
        // Matches on objectName and searches the whole QObject subtree. It gives null when nothing
        // matches, so a renamed item in the QML shows up here first.
        return root->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    // Types text into the focused item, one key at a time (QtTest has no keyClicks for windows).
    void type(QQuickWindow *window, const QString &text)
    {
        // Keys go to the window, which passes them to the item with active focus, so put the focus
        // in place before calling this. toLatin1() gives 0 for a character outside Latin-1, which
        // limits the text to that range.
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    void click(QQuickWindow *window, QQuickItem *item)
    {
        // The content item sits at the scene's origin, so scene coordinates serve as window
        // coordinates. A 100x40 item at (20, 30) is clicked at (70, 50). The event goes to
        // whatever lies at that point, so the item has to be visible and inside the window.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The sign-in view alone in a shown, active window, as the gate holds it.
    struct FormWindow
    {
        // Declared first because the component's initialiser takes its address. Members are
        // destroyed in reverse order: window, view, component, then engine, so the engine outlives
        // what was created from it.
        QQmlEngine engine;
        QQmlComponent component{
            &engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Account/DesktopAuthenticationView.qml"))};
        // Owned here. setParentItem() in openForm() sets the visual parent only, so destroying the
        // window does not delete the view as well.
        std::unique_ptr<QQuickItem> view;
        QQuickWindow window;
    };

    bool openForm(FormWindow &form, QVariantMap properties = {}, int height = 720)
    {
        // The map was taken by value, so the caller's copy is unchanged. Passing the model as an
        // initial property means it is set before the view completes, rather than after its
        // startup handlers have run.
        properties.insert(QStringLiteral("browser"), QVariant::fromValue(model.get()));
        // The cast gives null both when creation fails and when the root is not a QQuickItem. The
        // branch below turns either into a false return with the component's error text in the
        // log.
        form.view.reset(qobject_cast<QQuickItem *>(form.component.createWithInitialProperties(properties)));
        if (!form.view) {
            qWarning("%s", qPrintable(form.component.errorString()));
            return false;
        }
        form.window.resize(610, height);
        form.view->setParentItem(form.window.contentItem());
        // Nothing resizes the view along with the window, so both get the same size by hand. The
        // height decides how much of the form fits without scrolling.
        form.view->setSize(QSizeF(610, height));
        form.window.show();
        // Active focus needs an active window. The wait below covers exposure only, not
        // activation, which is why tests poll for the first focus with qWaitFor().
        form.window.requestActivate();
        return QTest::qWaitForWindowExposed(&form.window);
    }

private Q_SLOTS:
    void init()
    {
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        // Set once the service is listening and before the settings and model are built, so that
        // they start out pointing at the local service.
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        folder = std::make_unique<QTemporaryDir>();
        settings = TestSupport::freshSharedSettings(&owner);
        views = std::make_unique<FakeWebViewFactory>();
        mirror = std::make_unique<SessionCookieMirror>(folder->path());
        // The model receives plain pointers to objects owned by this fixture, and they must stay
        // alive until cleanup() has reset it.
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, views.get(), &launcher, &microphone});
        model->setSessionCookieMirror(mirror.get());
        // Both conditions matter: a refresh still running could deliver its result in the middle
        // of a test and change the state under it. The wait gives up after 10 seconds and fails
        // the test.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut
                    && !model->isWorkspaceSessionRefreshInFlight();
            },
            10000));
        // The launcher is shared by all tests, and some compare the exact list or its size, so
        // each starts from an empty one.
        launcher.opened.clear();
    }

    void cleanup()
    {
        // The model goes first because it holds pointers to the mirror, the views and the
        // settings. The service is stopped after it, so the client is gone before the server.
        model.reset();
        mirror.reset();
        views.reset();
        delete settings;
        // The shared pointer was set up for the object just deleted. Clearing it keeps later code
        // from reaching freed settings.
        TorvaneSettings::setShared(nullptr);
        service.reset();
        // Destroying the QTemporaryDir removes the directory, so this comes after the mirror that
        // was given its path.
        folder.reset();
        qunsetenv("TORVANE_API_BASE_URL");
    }

    // ---- The form's state

    void fieldRawValues()
    {
        // Raw names match exactly, including case: "confirmation" maps to a field, while "Email"
        // and an empty string give an empty optional rather than a default field.
        QCOMPARE(DesktopAuthenticationForm::fieldFromRaw(QStringLiteral("confirmation")),
                 std::optional(DesktopAuthenticationForm::Field::confirmation));
        QVERIFY(!DesktopAuthenticationForm::fieldFromRaw(QStringLiteral("Email")));
        QVERIFY(!DesktopAuthenticationForm::fieldFromRaw(QString()));
        QCOMPARE(DesktopAuthenticationForm::rawValue(DesktopAuthenticationForm::Field::name), QStringLiteral("name"));
    }

    // Opacity and enablement are separate columns because they follow different rules. Opacity
    // depends on whether the provider is offered; enablement also needs no action in flight. With
    // both offered and a request running, the buttons are disabled yet stay at 1.0, so the form
    // does not flicker to 0.48 on each submit.
    void enablement_data()
    {
        QTest::addColumn<bool>("emailPassword");
        QTest::addColumn<bool>("google");
        QTest::addColumn<bool>("inFlight");
        QTest::addColumn<bool>("primaryEnabled");
        QTest::addColumn<qreal>("primaryOpacity");
        QTest::addColumn<bool>("googleEnabled");
        QTest::addColumn<qreal>("googleOpacity");
        QTest::newRow("both offered") << true << true << false << true << 1.0 << true << 1.0;
        QTest::newRow("neither offered") << false << false << false << false << 0.48 << false << 0.48;
        QTest::newRow("only Google") << false << true << false << false << 0.48 << true << 1.0;
        QTest::newRow("in flight keeps the opacity") << true << true << true << false << 1.0 << false << 1.0;
    }

    void enablement()
    {
        QFETCH(bool, emailPassword);
        QFETCH(bool, google);
        QFETCH(bool, inFlight);
        QFETCH(bool, primaryEnabled);
        QFETCH(qreal, primaryOpacity);
        QFETCH(bool, googleEnabled);
        QFETCH(qreal, googleOpacity);
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        form.setAllowsDismissal(true);
        setProviders(emailPassword, google);
        // Sets the flag directly, with no request behind it, so the row holds its state for as
        // long as the checks need.
        model->setAuthenticationActionInFlight(inFlight);
        QCOMPARE(form.primaryEnabled(), primaryEnabled);
        QCOMPARE(form.primaryOpacity(), primaryOpacity);
        QCOMPARE(form.googleEnabled(), googleEnabled);
        QCOMPARE(form.googleOpacity(), googleOpacity);
        // Dismissal was allowed above, so here the result depends on the in-flight flag alone.
        QCOMPARE(form.closeEnabled(), !inFlight);
        QCOMPARE(form.primaryTitle(), inFlight ? QStringLiteral("Please wait\u2026") : QStringLiteral("Log in"));
        // The warning for missing email and password access must appear in both modes, even in the
        // "only Google" row. When access is offered, signing in has no hint and signing up has
        // one, hence isEmpty() equals !signingUp.
        for (bool signingUp : {false, true}) {
            form.setSigningUp(signingUp);
            if (!emailPassword) {
                QVERIFY(form.hintIsWarning());
                QVERIFY(form.hint().startsWith(QStringLiteral("Email and password access is temporarily unavailable")));
            } else {
                QVERIFY(!form.hintIsWarning());
                QCOMPARE(form.hint().isEmpty(), !signingUp);
            }
        }
    }

    void signUpHintShowsTheMinimum()
    {
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        // Email and password must be on, otherwise the unavailability warning takes the place of
        // the hint. The full sentence is compared, so a change to the minimum of 15 has to be made
        // here too.
        setProviders(true, false);
        form.setSigningUp(true);
        QCOMPARE(form.hint(),
                 QStringLiteral(
                     "Use at least 15 characters. Kov AI will email you a verification link before the first login."));
    }

    void switchingIntentKeepsNameAndEmailOnly()
    {
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        // Created before appear() so that it records the first request. takeFirst() removes what
        // it returns, so each later check reads the next emission, and one extra emission would
        // make the following comparison fail.
        QSignalSpy focus(&form, &DesktopAuthenticationForm::focusRequested);
        form.appear();
        QCOMPARE(focus.takeFirst().first().toString(), QStringLiteral("email"));

        // Planted so that the switch has something to clear; without it the isEmpty() check below
        // would pass even if switching left errors alone.
        model->setAuthenticationError(QStringLiteral("Earlier error"));
        form.setSigningUp(true);
        // The expected value is wrapped explicitly because QCOMPARE wants both sides to have the
        // same type, and the bare enumerator is not a DesktopAuthIntent.
        QCOMPARE(model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignUp));
        QVERIFY(model->authenticationError().isEmpty());
        QCOMPARE(focus.takeFirst().first().toString(), QStringLiteral("name"));
        QCOMPARE(form.title(), QStringLiteral("Create your Kov AI account"));
        QCOMPARE(form.googleTitle(), QStringLiteral("Create account with Google"));

        form.setName(QStringLiteral("Ada"));
        form.setEmail(QStringLiteral("ada@example.com"));
        // Both secrets are filled before switching back, so the empty checks below prove they were
        // cleared while name and email survived.
        form.setPassword(QStringLiteral("secret"));
        form.setPasswordConfirmation(QStringLiteral("secret"));
        form.setSigningUp(false);
        QCOMPARE(form.name(), QStringLiteral("Ada"));
        QCOMPARE(form.email(), QStringLiteral("ada@example.com"));
        QVERIFY(form.password().isEmpty());
        QVERIFY(form.passwordConfirmation().isEmpty());
        QCOMPARE(focus.takeFirst().first().toString(), QStringLiteral("email"));
        QCOMPARE(form.focusedField(), QStringLiteral("email"));
    }

    void followsTheModelsIntent()
    {
        // The intent is set before the form exists, so the form has to pick it up from the model
        // rather than from a change signal. The second presentAuthentication() covers the other
        // route, a change while the form is showing.
        model->presentAuthentication(DesktopAuthIntent::SignUp);
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        QSignalSpy focus(&form, &DesktopAuthenticationForm::focusRequested);
        form.appear();
        QVERIFY(form.isSigningUp());
        QCOMPARE(focus.takeFirst().first().toString(), QStringLiteral("name"));
        // Another screen asks for signing in while the form is shown.
        model->presentAuthentication(DesktopAuthIntent::SignIn);
        QVERIFY(!form.isSigningUp());
        QCOMPARE(focus.takeFirst().first().toString(), QStringLiteral("email"));
    }

    void closeWaitsForTheRequest()
    {
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        form.setAllowsDismissal(true);
        model->setAuthenticationPresented(true);
        model->setAuthenticationNotice(QStringLiteral("notice"));
        // With an action in flight, close() must leave the sheet presented. Once the flag drops,
        // the same call dismisses it and also clears the notice.
        model->setAuthenticationActionInFlight(true);
        form.close();
        QVERIFY(model->isAuthenticationPresented());
        model->setAuthenticationActionInFlight(false);
        form.close();
        QVERIFY(!model->isAuthenticationPresented());
        QVERIFY(model->authenticationNotice().isEmpty());
    }

    void websiteLink()
    {
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        QCOMPARE(form.websiteLinkText(),
                 QStringLiteral("Prefer the website? Create or manage the same account at kov.ai"));
        // The host follows the configured base URL, here the local service, although the visible
        // text names the public site.
        const QUrl link = form.websiteLinkURL();
        QCOMPARE(link.host(), service->baseUrl().host());
        QCOMPARE(link.path(), QStringLiteral("/auth.html"));
        form.openWebsiteLink();
        QCOMPARE(launcher.opened, QList<QUrl>{link});
        // With no browser set there is no model to consult, and the link falls back to the general
        // sign-up URL.
        DesktopAuthenticationForm detached;
        QCOMPARE(detached.websiteLinkURL(), AuthRules::websiteSignUpURL());
    }

    // ---- The QML form, offscreen

    void qmlFormSignsInWithAPassword()
    {
        // The account must exist on the service before the form submits, or the sign-in would be
        // refused.
        service->addAccount(QStringLiteral("ada@example.com"), password, QStringLiteral("Ada Lovelace"));
        FormWindow form;
        // Checked before openForm() so that a QML error is reported as the failure message and not
        // just as a false return.
        QVERIFY2(form.component.isReady(), qPrintable(form.component.errorString()));
        QVERIFY(openForm(form));
        QQuickWindow &window = form.window;
        const std::unique_ptr<QQuickItem> &view = form.view;

        QQuickItem *email = find(view.get(), "auth.email");
        QQuickItem *passwordField = find(view.get(), "auth.password");
        QQuickItem *name = find(view.get(), "auth.name");
        QQuickItem *submit = find(view.get(), "auth.email.submit");
        QQuickItem *google = find(view.get(), "auth.google.submit");
        QQuickItem *close = find(view.get(), "auth.close");
        QVERIFY(email && passwordField && name && submit && google && close);

        // Inline at the gate: no close button; focus starts in the e-mail field.
        QVERIFY(!close->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return email->hasActiveFocus(); }, 2000));
        QVERIFY(!name->isVisible());
        QVERIFY(submit->isEnabled());
        QVERIFY(!google->isEnabled()); // the stand-in does not offer Google
        QCOMPARE(google->opacity(), 0.48);

        // Creating an account shows the name and puts the focus there; back again.
        click(&window, find(view.get(), "auth.intent.sign-up"));
        QVERIFY(QTest::qWaitFor([&] { return name->isVisible() && name->hasActiveFocus(); }, 2000));
        QVERIFY(find(view.get(), "auth.confirmation")->isVisible());
        click(&window, find(view.get(), "auth.intent.sign-in"));
        QVERIFY(QTest::qWaitFor([&] { return !name->isVisible() && email->hasActiveFocus(); }, 2000));

        type(&window, QStringLiteral(" Ada@Example.com "));
        click(&window, passwordField);
        QVERIFY(passwordField->hasActiveFocus());
        type(&window, password);
        // Return in a field submits nothing.
        QTest::keyClick(&window, Qt::Key_Return);
        // Proving that nothing was sent needs some time to pass: a request started by Return gets
        // 100 ms to reach the service before the list is read.
        QTest::qWait(100);
        QVERIFY(service->requests(QStringLiteral("/api/auth/password/sign-in")).isEmpty());

        click(&window, submit);
        // Waits for the action to finish as well as for the authenticated state, so the request
        // count and the error are read after the sign-in has run its course.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return model->workspaceSessionState().isAuthenticated() && !model->isAuthenticationActionInFlight();
            },
            10000));
        QCOMPARE(RootController::gateForState(model->workspaceSessionState()), RootController::AuthenticatedGate);
        const auto sent = service->requests(QStringLiteral("/api/auth/password/sign-in"));
        QCOMPARE(sent.size(), 1);
        // A plain substring match on the body, so it relies on compact JSON with no space after
        // the colon.
        QVERIFY(sent.first().body.contains("\"email\":\"ada@example.com\""));
        QVERIFY(model->authenticationError().isEmpty());
    }

    void qmlFormShowsErrorsAndTheSheetCloses()
    {
        FormWindow form;
        QVERIFY(openForm(form, {{QStringLiteral("allowsDismissal"), true}}));
        QQuickWindow &window = form.window;
        const std::unique_ptr<QQuickItem> &view = form.view;

        model->setAuthenticationPresented(true);
        QQuickItem *error = find(view.get(), "auth.error");
        QQuickItem *notice = find(view.get(), "auth.notice");
        // Confirms the starting point, so that the later visibility check shows the click made the
        // error appear.
        QVERIFY(!error->isVisible() && !notice->isVisible());
        // The fields are still empty, so the email check refuses the submit. The error is read
        // straight after the click without waiting, so it has to be set synchronously.
        click(&window, find(view.get(), "auth.email.submit"));
        QCOMPARE(model->authenticationError(), QStringLiteral("Enter a valid email address."));
        QVERIFY(error->isVisible());

        QQuickItem *close = find(view.get(), "auth.close");
        QVERIFY(close->isVisible());
        click(&window, close);
        QVERIFY(!model->isAuthenticationPresented());
        // Closing also drops the error, so it does not greet the user the next time the sheet
        // opens.
        QVERIFY(model->authenticationError().isEmpty());
    }

    // A click anywhere on a field's row (its symbol, its padding, its border) puts the
    // typing there, never in the field that had the focus before.
    void clickOnARowFocusesItsField()
    {
        FormWindow form;
        QVERIFY(openForm(form));
        QQuickWindow &window = form.window;
        const std::unique_ptr<QQuickItem> &view = form.view;

        click(&window, find(view.get(), "auth.intent.sign-up"));
        QQuickItem *name = find(view.get(), "auth.name");
        QQuickItem *passwordField = find(view.get(), "auth.password");
        QVERIFY(QTest::qWaitFor([&] { return name->hasActiveFocus(); }, 2000));
        click(&window, passwordField);
        QVERIFY(passwordField->hasActiveFocus());
        // Leaves known text in the field that has the focus. If the later click on the name row
        // failed to move it, "Ada" would land here and the password would read "hunter2Ada".
        type(&window, QStringLiteral("hunter2"));

        // The name row's symbol, at its left end, and a point on its lower border.
        QQuickItem *row = name->parentItem()->parentItem();
        // A field taking the keyboard can scroll the form a frame later.
        QVERIFY(TestSupport::settledItem([row] { return row; }));
        // Measured from the row, not the text field: 20 pixels in from the left, at mid-height.
        // The position is mapped after the form has settled, since a scroll in between would make
        // the point miss.
        const QPointF symbol = row->mapToScene(QPointF(20, row->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, symbol.toPoint());
        QVERIFY(name->hasActiveFocus());
        type(&window, QStringLiteral("Ada"));
        // The click on the row must not disturb the mode, so the intent is still to sign up.
        QCOMPARE(model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignUp));
        QCOMPARE(view->property("form").value<DesktopAuthenticationForm *>()->name(), QStringLiteral("Ada"));
        QCOMPARE(view->property("form").value<DesktopAuthenticationForm *>()->password(), QStringLiteral("hunter2"));

        // Moves the focus away again, so the border click has something to change.
        click(&window, passwordField);
        QVERIFY(TestSupport::settledItem([row] { return row; }));
        // One pixel above the row's bottom edge and 3 in from the right, well outside the text
        // area.
        const QPointF border = row->mapToScene(QPointF(row->width() - 3, row->height() - 1));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, border.toPoint());
        QVERIFY(name->hasActiveFocus());
    }

    // Every control is reached with Tab, shows where the focus is, and acts on the keyboard.
    void keyboardReachesEveryControl()
    {
        FormWindow form;
        // Short, as on a 1366x768 screen: the lower controls start below the fold.
        QVERIFY(openForm(form, {}, 520));
        QQuickWindow &window = form.window;
        const std::unique_ptr<QQuickItem> &view = form.view;

        QQuickItem *email = find(view.get(), "auth.email");
        QVERIFY(QTest::qWaitFor([&] { return email->hasActiveFocus(); }, 2000));
        // The expected Tab order after the e-mail field. The Google button is left out because the
        // service does not offer it, and Tab skips disabled items.
        const QList<const char *> order{"auth.password", "auth.email.submit", "auth.web-sign-up"};
        for (const char *name : order) {
            QTest::keyClick(&window, Qt::Key_Tab);
            QQuickItem *item = find(view.get(), name);
            QVERIFY2(item->hasActiveFocus(), name);
            // In view after scrolling.
            const QRectF inWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Requires the whole item to lie within the 520-pixel window, so one that is focused
            // but partly scrolled out fails.
            QVERIFY2(inWindow.top() >= 0 && inWindow.bottom() <= window.height(), name);
            // Items without a visualFocus property skip this check; for them active focus and
            // being in view are enough. The name is passed as the message so that a failure says
            // which control it was.
            if (item->property("visualFocus").isValid())
                QVERIFY2(item->property("visualFocus").toBool(), name);
        }
        // The link acts on Return and Space.
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Space);
        // One opening for each key. The list was empty beforehand because init() clears it.
        QCOMPARE(launcher.opened.size(), 2);

        // Back to the switch: it is reached and moves with the arrow keys.
        QQuickItem *signIn = find(view.get(), "auth.intent.sign-in");
        // The reason matters: Qt Quick Controls set visualFocus for keyboard reasons such as Tab,
        // so a plain forceActiveFocus() would not show the focus ring checked next.
        signIn->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(signIn->property("visualFocus").toBool());
        QTest::keyClick(&window, Qt::Key_Right);
        QCOMPARE(model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignUp));
        QVERIFY(find(view.get(), "auth.intent.sign-up")->property("selected").toBool());
        QVERIFY(!signIn->property("selected").toBool());
    }

    // A refused sign-in started from the keyboard leaves the focus on the button, so the
    // next Tab or Shift+Tab goes on from there.
    void keyboardFocusSurvivesARefusedSignIn()
    {
        service->addAccount(QStringLiteral("ada@example.com"), password, QStringLiteral("Ada Lovelace"));
        FormWindow form;
        QVERIFY(openForm(form));
        QQuickWindow &window = form.window;
        const std::unique_ptr<QQuickItem> &view = form.view;

        QQuickItem *email = find(view.get(), "auth.email");
        QVERIFY(QTest::qWaitFor([&] { return email->hasActiveFocus(); }, 2000));
        type(&window, QStringLiteral("ada@example.com"));
        QTest::keyClick(&window, Qt::Key_Tab);
        type(&window, QStringLiteral("not the right password"));
        QTest::keyClick(&window, Qt::Key_Tab);
        QQuickItem *submit = find(view.get(), "auth.email.submit");
        QVERIFY(submit->hasActiveFocus());
        QTest::keyClick(&window, Qt::Key_Return);
        // The request has to start within the key press itself. This also ensures that the wait
        // below sees an action end, instead of passing because none had begun.
        QVERIFY(model->isAuthenticationActionInFlight());
        QVERIFY(QTest::qWaitFor([&] { return !model->isAuthenticationActionInFlight(); }, 10000));
        QVERIFY(!model->authenticationError().isEmpty());
        // primaryEnabled() is false while an action runs, and a disabled item cannot keep active
        // focus. The focus may therefore return a little after the action ends, so it is polled.
        QVERIFY(QTest::qWaitFor([&] { return submit->hasActiveFocus(); }, 2000));
        // Checks that the focus comes back as keyboard focus, still visibly marked, and not merely
        // as active focus.
        QVERIFY(submit->property("visualFocus").toBool());
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(find(view.get(), "auth.password")->hasActiveFocus());
    }

    void websiteLinkFailureIsReported()
    {
        DesktopAuthenticationForm form;
        form.setBrowser(model.get());
        launcher.accepts = false;
        // The notifier is a shared instance, so the spy is attached just before the call and
        // counts what follows. A refused hand-off must give one signal carrying the link that
        // could not be opened.
        QSignalSpy failed(AppNotifier::instance(), &AppNotifier::desktopHandOffFailed);
        form.openWebsiteLink();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toUrl(), form.websiteLinkURL());
        // Put back by hand because the launcher outlives this test and init() clears only its list
        // of opened links.
        launcher.accepts = true;
    }
};

KOV_TEST_MAIN(TestAuthenticationForm)
#include "tst_authenticationform.moc"
