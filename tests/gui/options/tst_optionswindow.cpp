// The Options window: what Done writes, Restore and the resets, which views the size and font
// boxes reach, and its buttons, tab order and place.
#include "OptionsFixture.h"
#include "PrivateProfile.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Names come back in the order of `views`, with repeats kept. Comparing the result with
// `QStringList(5, name)` therefore checks the typeface of each view and the number of views at
// once.
QStringList families(const QList<QWidget *> &views)
{
    QStringList names;
    for (const QWidget *view : views)
        names.append(view->font().family());
    return names;
}

// Reads the raw lines instead of asking `PrivateProfile`, since a lookup by key can show neither
// the order of the keys nor a key written twice. A file that cannot be opened gives an empty list,
// which fails the comparisons made by the callers.
QStringList settingKeysInFileOrder(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    bool inSetting = false;
    // Splitting on the line feed alone leaves a carriage return at the end of a line in a CRLF
    // file; `trimmed()` removes it, so a section header still matches as a whole.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each header decides anew whether the following lines count, so collecting stops at the
        // next section and would resume if `[Setting]` came again. The key is the text before the
        // first `=`: `Textfont=A=B` gives `Textfont`.
        if (line.startsWith(QLatin1Char('[')))
            inSetting = line.compare(QLatin1String("[Setting]"), Qt::CaseInsensitive) == 0;
        else if (inSetting && line.contains(QLatin1Char('=')))
            keys.append(line.section(QLatin1Char('='), 0, 0));
    }
    return keys;
}

} // namespace

// Each test builds its own `Fixture`, so no option, font or settings file carries over from one
// test to the next. The window is driven through its child widgets, found by object name, and
// judged by the settings file, its signals and the fonts of the views. A slot ending in `_data`
// supplies the rows for the test of the same name, so the two names must change together.
class TestOptionsWindow : public QObject
{
    Q_OBJECT
private slots:
    void doneWritesEveryOptionAndHides();
    void doneWritesKeysInOrder();
    void closingWithoutDoneWritesNothing_data();
    void closingWithoutDoneWritesNothing();
    void writeFailureIsReportedAndWindowStaysOpen_data();
    void writeFailureIsReportedAndWindowStaysOpen();
    void restoreLeavesThreeTogglesAndWritesNothing_data();
    void restoreLeavesThreeTogglesAndWritesNothing();
    void resetLobbyLocationOnlySignalsItsBounds();
    void resetPmLocationWritesAtOnce();
    void sizesReachOnlyTheirViews_data();
    void sizesReachOnlyTheirViews();
    void fontBoxTakesOnlyListedNames();
    void applySettingsTakesAnyStoredTypeface();
    void pictureButtonsAreNamedAndAct();
    void tabOrderVisitsEveryControl();
    void opensCentredOverTheMainWindow();
};

// Loads a full set of options, changes three of them through the controls, then presses Done. The
// file is checked twice: as literal text, which pins the stored format, and by loading it again,
// which shows that reading and writing agree.
void TestOptionsWindow::doneWritesEveryOptionAndHides()
{
    Fixture fixture;
    fixture.showActive();
    fixture.options.applySettings(unusualOptions());
    // Values typed into the boxes are written as typed.
    fixture.combo("combo_fonts")->setEditText(QStringLiteral("Typed Typeface"));
    fixture.combo("boxtextsize")->setEditText(QStringLiteral("big"));
    // One click flips the toggle that `applySettings` has set, so the expected `Pmsound1` of
    // `true` shows that the file follows the controls and not the options loaded earlier.
    QTest::mouseClick(fixture.toggle("image_pmsound1"), Qt::LeftButton);

    QTest::mouseClick(fixture.child<QToolButton>("button_done"), Qt::LeftButton);
    QVERIFY(!fixture.options.isVisible());

    PrivateProfile file(fixture.settingsPath());
    const QString setting = QStringLiteral("Setting");
    // The values are the exact text on disk: toggles as `true` or `false`, `Show` as a number, and
    // a colour as either a `$` number or a name.
    const QList<QPair<const char *, const char *>> expected = {
        {"Show", "1"},
        {"Flashfriends1", "false"},
        {"Pmalert1", "false"},
        {"Pmsound1", "true"},
        {"Sentwithenter1", "true"},
        {"Acceptinvites1", "false"},
        {"Lobbyalerts", "false"},
        {"Lobbyalertssound", "false"},
        {"Tourneyalert1", "true"},
        {"Lobbychat1", "false"},
        {"Updates", "false"},
        {"Pmlog", "false"},
        {"Textsize", "12"},
        {"Textfont", "Typed Typeface"},
        {"Boxtextsize", "big"},
        {"Textcolor", "$008080FF"},
        {"Actioncolor", "clNavy"},
    };
    for (const auto &[key, value] : expected)
        QCOMPARE(file.readString(setting, QString::fromLatin1(key), QStringLiteral("<missing>")),
                 QString::fromLatin1(value));
    // The loop above looks up expected keys only and would miss extra ones. Counting the lines
    // also catches a stray key or one written twice.
    QCOMPARE(settingKeysInFileOrder(fixture.settingsPath()).size(), expected.size());

    // What was written is what the next login loads back.
    LobbyOptions reloaded = loadinifile(fixture.settingsPath()).options;
    // The window is hidden by now, but its controls still hold their values, so `currentOptions()`
    // can serve as the reference.
    QCOMPARE(reloaded, fixture.options.currentOptions());
}

// Works with the options the fixture starts with, because only the order of the keys matters here;
// their values are checked in `doneWritesEveryOptionAndHides`.
void TestOptionsWindow::doneWritesKeysInOrder()
{
    Fixture fixture;
    QTest::mouseClick(fixture.child<QToolButton>("button_done"), Qt::LeftButton);
    const QStringList expected = {
        QStringLiteral("Show"),           QStringLiteral("Flashfriends1"),
        QStringLiteral("Pmalert1"),       QStringLiteral("Pmsound1"),
        QStringLiteral("Sentwithenter1"), QStringLiteral("Acceptinvites1"),
        QStringLiteral("Lobbyalerts"),    QStringLiteral("Lobbyalertssound"),
        QStringLiteral("Tourneyalert1"),  QStringLiteral("Lobbychat1"),
        QStringLiteral("Updates"),        QStringLiteral("Pmlog"),
        QStringLiteral("Textsize"),       QStringLiteral("Textfont"),
        QStringLiteral("Boxtextsize"),    QStringLiteral("Textcolor"),
        QStringLiteral("Actioncolor"),
    };
    const QStringList written = settingKeysInFileOrder(fixture.settingsPath());
    // Comparing as sets first separates two kinds of failure: a missing or unknown key stops here,
    // while a wrong order or a repeated key passes this check and fails the list comparison below.
    QCOMPARE(QSet<QString>(written.begin(), written.end()),
             QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(written, expected);
}

void TestOptionsWindow::closingWithoutDoneWritesNothing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

// A toggle is changed first so that there is something unsaved when the window closes. The absent
// file then shows that closing does not save, and the last check shows that it does not undo the
// change either.
void TestOptionsWindow::closingWithoutDoneWritesNothing()
{
    QFETCH(bool, byEscape);
    Fixture fixture;
    fixture.showActive();
    OnOffToggle *lobbyChat = fixture.toggle("image_lobbychat1");
    QTest::mouseClick(lobbyChat, Qt::LeftButton);
    if (byEscape) {
        // Escape is sent to the toggle and not to the window, so this row also covers the key
        // passing from a focused control up to the window.
        lobbyChat->setFocus();
        QTest::keyClick(lobbyChat, Qt::Key_Escape);
    } else {
        // `close()` returns false when the widget refuses its close event, so this fails if the
        // window declines to close.
        QVERIFY(fixture.options.close());
    }
    QVERIFY(!fixture.options.isVisible());
    QVERIFY(!QFile::exists(fixture.settingsPath()));
    // The change stays in effect for the rest of the run.
    QVERIFY(!fixture.options.lobbychat1());
}

void TestOptionsWindow::writeFailureIsReportedAndWindowStaysOpen_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder that is a file") << false;
}

// Makes the settings path unwritable in one of two ways, then tries both buttons that write to it.
// The second way does not depend on permissions, so it still tests something when the first row is
// skipped.
void TestOptionsWindow::writeFailureIsReportedAndWindowStaysOpen()
{
    QFETCH(bool, readOnlyFolder);
    Fixture fixture;
    const QString folder = fixture.environment.path(QStringLiteral("blocked"));
    if (readOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        // Read and execute allow the folder to be listed and entered, but without write permission
        // no file can be created in it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permissions do not bind every user, so the test tries to create a file itself. If that
        // works, the failure it needs cannot be produced and the row is skipped.
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders (running as root)");
    } else {
        // An ordinary file now has the name the path uses for its folder, so nothing can be
        // created beneath it. The handle closes at the end of this block, before the window tries
        // to write.
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const QString path = folder + QStringLiteral("/zorvlobby.ini");
    fixture.options.setInifilepath(path);
    fixture.showActive();

    QSignalSpy errors(&fixture.options, &TOptions::errorReported);
    QSignalSpy pmReset(&fixture.options, &TOptions::pmPositionsReset);
    QTest::mouseClick(fixture.child<QToolButton>("button_done"), Qt::LeftButton);
    // Done has many keys to store, yet exactly one error is expected: a failure is reported once
    // per press, not once per key.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Unable to write to ") + path);
    QVERIFY(fixture.options.isVisible());

    // The second press must add its own error, bringing the total to 2. `pmPositionsReset` must
    // stay silent, because listeners would otherwise take up positions that were never stored.
    QTest::mouseClick(fixture.child<QPushButton>("button_resetpm"), Qt::LeftButton);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(pmReset.size(), 0);
    QVERIFY(fixture.options.isVisible());
    // Gives the owner write permission again, without which the contents of the folder could not
    // be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestOptionsWindow::restoreLeavesThreeTogglesAndWritesNothing_data()
{
    QTest::addColumn<bool>("leftAloneState");
    QTest::newRow("left alone while off") << false;
    QTest::newRow("left alone while on") << true;
}

// Runs with the three toggles off and again with them on. With one state alone, a Restore that
// forced them to that state would still pass.
void TestOptionsWindow::restoreLeavesThreeTogglesAndWritesNothing()
{
    QFETCH(bool, leftAloneState);
    Fixture fixture;
    LobbyOptions before = unusualOptions();
    // Moves `show` and the other options away from where Restore should put them, so that a field
    // Restore forgot would show up in the comparison with `expected`.
    before.show = 2;
    before.pmlog = leftAloneState;
    before.lobbyalerts = leftAloneState;
    before.lobbyalertssound = leftAloneState;
    fixture.options.applySettings(before);
    // Confirms that the views really start at 12 and 14 points; the 8 points checked at the end
    // are then a change made by Restore.
    QCOMPARE(pointSizes(fixture.textViews()), repeated(12, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(14, 3));

    QSignalSpy layout(&fixture.options, &TOptions::restoreLayoutRequested);
    QSignalSpy lobbyReset(&fixture.options, &TOptions::resetLobbyLocationRequested);
    QSignalSpy pmReset(&fixture.options, &TOptions::pmPositionsReset);
    QTest::mouseClick(fixture.child<QToolButton>("button_restore"), Qt::LeftButton);

    // One signal carries the whole layout. The two reset signals must not fire as well, or
    // receivers would move windows twice and the PM positions would be reset without being asked
    // for.
    QCOMPARE(layout.size(), 1);
    QCOMPARE(layout.at(0), QVariantList({258, 232, QRect(3, 2, 800, 591)}));
    QCOMPARE(lobbyReset.size(), 0);
    QCOMPARE(pmReset.size(), 0);

    LobbyOptions expected; // every toggle Restore sets is at its initial value
    expected.textfont = QStringLiteral("MS Sans Serif");
    expected.pmlog = leftAloneState;
    expected.lobbyalerts = leftAloneState;
    expected.lobbyalertssound = leftAloneState;
    QCOMPARE(fixture.options.currentOptions(), expected);
    QCOMPARE(pointSizes(fixture.allViews()), repeated(8, 5));
    QVERIFY(!QFile::exists(fixture.settingsPath()));
}

// Starts from unusual options so that a reset which also touched the options would be noticed. The
// size sent, 772 by 561, differs from the 800 by 591 that Restore sends, so the two rectangles
// cannot be shared.
void TestOptionsWindow::resetLobbyLocationOnlySignalsItsBounds()
{
    Fixture fixture;
    fixture.options.applySettings(unusualOptions());
    const LobbyOptions before = fixture.options.currentOptions();
    QSignalSpy lobbyReset(&fixture.options, &TOptions::resetLobbyLocationRequested);
    QSignalSpy layout(&fixture.options, &TOptions::restoreLayoutRequested);
    QTest::mouseClick(fixture.child<QPushButton>("button_resetlobbylocation"), Qt::LeftButton);
    QCOMPARE(lobbyReset.size(), 1);
    QCOMPARE(lobbyReset.at(0).at(0).toRect(), QRect(3, 2, 772, 561));
    QCOMPARE(layout.size(), 0);
    QCOMPARE(fixture.options.currentOptions(), before);
    QVERIFY(!QFile::exists(fixture.settingsPath()));
}

void TestOptionsWindow::resetPmLocationWritesAtOnce()
{
    Fixture fixture;
    // Stores four other positions first. Each must be overwritten, so a position the button failed
    // to write would still read 1, 2, 3 or 4.
    writePmPositions(fixture.settingsPath(), PmPositions{1, 2, 3, 4});
    QSignalSpy pmReset(&fixture.options, &TOptions::pmPositionsReset);
    QTest::mouseClick(fixture.child<QPushButton>("button_resetpm"), Qt::LeftButton);

    QCOMPARE(pmReset.size(), 1);
    // The outer parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into separate macro arguments. All four numbers differ, so two swapped
    // positions would be caught.
    QCOMPARE(pmReset.at(0).at(0).value<PmPositions>(), (PmPositions{165, 171, 232, 239}));
    PrivateProfile file(fixture.settingsPath());
    const QString setting = QStringLiteral("Setting");
    QCOMPARE(file.readString(setting, QStringLiteral("Pmfromleft")), QStringLiteral("165"));
    QCOMPARE(file.readString(setting, QStringLiteral("Pmfromtop")), QStringLiteral("171"));
    QCOMPARE(file.readString(setting, QStringLiteral("Pmtoleft")), QStringLiteral("232"));
    QCOMPARE(file.readString(setting, QStringLiteral("Pmtotop")), QStringLiteral("239"));
    // Only the positions: the options are written by Done alone.
    QCOMPARE(file.readString(setting, QStringLiteral("Show"), QStringLiteral("<missing>")),
             QStringLiteral("<missing>"));
}

// Each row changes one box and gives the size expected in both groups of views; the group that the
// box does not serve stays at `startSize`.
void TestOptionsWindow::sizesReachOnlyTheirViews_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listIndex"); // picked from the list instead when not -1
    QTest::addColumn<int>("textViewSize");
    QTest::addColumn<int>("boxViewSize");

    QTest::newRow("text size 12 typed") << "textsize"
                                        << "12" << -1 << 12 << startSize;
    // Picked rows depend on the order of the list: index 3 must be 14 here, and index 1 must be 10
    // in the info box row below.
    QTest::newRow("text size 14 picked") << "textsize"
                                         << "" << 3 << 14 << startSize;
    QTest::newRow("info boxes 12 typed") << "boxtextsize"
                                         << "12" << -1 << startSize << 12;
    QTest::newRow("info boxes 10 picked") << "boxtextsize"
                                          << "" << 1 << startSize << 10;
    QTest::newRow("text size not a number") << "textsize"
                                            << "big" << -1 << startSize << startSize;
    QTest::newRow("info boxes not a number") << "boxtextsize"
                                             << "x" << -1 << startSize << startSize;
    QTest::newRow("text size with unit") << "textsize"
                                         << "pt" << -1 << startSize << startSize;
    // Zero is a valid number but not a valid point size, so it must be ignored just like text.
    QTest::newRow("info boxes zero") << "boxtextsize"
                                     << "0" << -1 << startSize << startSize;
}

// No Enter is pressed and the focus does not move, so a size must take effect as the text changes.
// Typing `12` passes through `1` on the way; only the final size is checked.
void TestOptionsWindow::sizesReachOnlyTheirViews()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, listIndex);
    QFETCH(int, textViewSize);
    QFETCH(int, boxViewSize);
    Fixture fixture;
    fixture.showActive();
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the lookup but must not be kept.
    QComboBox *combo = fixture.combo(box.toLatin1().constData());
    if (listIndex >= 0) {
        combo->setCurrentIndex(listIndex);
    } else {
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), typed);
        // Guards against the box completing or replacing the typed text, which would make the
        // sizes below answer to some other input.
        QCOMPARE(combo->currentText(), typed);
    }
    QCOMPARE(pointSizes(fixture.textViews()), repeated(textViewSize, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(boxViewSize, 3));
    // Changing a size must keep the typeface, so a new font has to be built from the current font
    // of the view.
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("Initial Typeface")));
}

void TestOptionsWindow::fontBoxTakesOnlyListedNames()
{
    const QStringList installed = QFontDatabase::families();
    if (installed.isEmpty())
        QSKIP("no fonts installed");
    // Takes the last name because the final step picks the first. With two or more fonts
    // installed, that step is then a real change.
    const QString family = installed.constLast();
    Fixture fixture;
    fixture.showActive();
    QComboBox *fonts = fixture.combo("combo_fonts");
    QLineEdit *edit = fonts->lineEdit();

    // A name that is no installed font changes nothing, however it got there.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("No Such Typeface"));
    QCOMPARE(fonts->currentText(), QStringLiteral("No Such Typeface"));
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("Initial Typeface")));

    // A listed name, typed in other capitals, gives the list's spelling to every view.
    fonts->setEditText(family.toUpper());
    QCOMPARE(families(fixture.allViews()), QStringList(5, family));
    // The counterpart of the typeface check in `sizesReachOnlyTheirViews`: a new typeface must
    // leave the point sizes alone.
    QCOMPARE(pointSizes(fixture.allViews()), repeated(startSize, 5));

    // Expects the box to list the fonts in the order `QFontDatabase::families()` returns them, so
    // index 0 is `constFirst()`.
    fonts->setCurrentIndex(0);
    QCOMPARE(families(fixture.allViews()), QStringList(5, installed.constFirst()));
}

// Stored settings follow a looser rule than typing: a typeface missing from the list is ignored
// when typed but applied when loaded. The second load shows that the boxes take over the stored
// text even where the views cannot use it.
void TestOptionsWindow::applySettingsTakesAnyStoredTypeface()
{
    Fixture fixture;
    LobbyOptions stored;
    stored.textfont = QStringLiteral("No Such Typeface");
    stored.textsize = QStringLiteral("12");
    stored.boxtextsize = QStringLiteral("10");
    fixture.options.applySettings(stored);
    QCOMPARE(fixture.combo("combo_fonts")->currentText(), QStringLiteral("No Such Typeface"));
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("No Such Typeface")));
    QCOMPARE(pointSizes(fixture.textViews()), repeated(12, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(10, 3));

    // An empty typeface and sizes that are no numbers leave the views as they are.
    stored.textfont.clear();
    stored.textsize = QStringLiteral("huge");
    stored.boxtextsize.clear();
    fixture.options.applySettings(stored);
    QCOMPARE(fixture.combo("combo_fonts")->currentText(), QString());
    QCOMPARE(fixture.combo("textsize")->currentText(), QStringLiteral("huge"));
    // Still the values of the first load: 12 and 10 points remain although the size boxes now hold
    // `huge` and nothing.
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("No Such Typeface")));
    QCOMPARE(pointSizes(fixture.textViews()), repeated(12, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(10, 3));
}

void TestOptionsWindow::pictureButtonsAreNamedAndAct()
{
    Fixture fixture;
    fixture.showActive();
    for (const char *name : {"button_edit", "button_restore", "button_done"}) {
        auto *button = fixture.child<QToolButton>(name);
        QVERIFY2(!button->accessibleName().isEmpty(), name);
        QVERIFY2(!button->toolTip().isEmpty(), name);
        // A button may carry text as long as its style hides it, so that only the picture is
        // visible.
        QVERIFY2(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly,
                 name);
        QVERIFY2(!button->icon().isNull(), name);
        // Each picture is sharp when drawn at twice the density.
        const QPixmap picture = button->icon().pixmap(QSize(28, 28), 2.0);
        // 28 by 28 at a ratio of 2.0 makes 56 by 56 device pixels. An icon that holds only a 28
        // pixel picture would return that smaller size and fail.
        QCOMPARE(picture.size(), QSize(56, 56));
    }
    QCOMPARE(fixture.child<QPushButton>("button_resetpm")->text(),
             QStringLiteral("Reset PM Location Settings"));
    QCOMPARE(fixture.child<QPushButton>("button_resetlobbylocation")->text(),
             QStringLiteral("Reset Lobby Location Settings"));

    QSignalSpy profile(&fixture.options, &TOptions::profileRequested);
    auto *edit = fixture.child<QToolButton>("button_edit");
    edit->setFocus();
    // Return and the keypad's Enter are separate key codes in Qt, so one button is tried with
    // each.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(profile.size(), 1);
    // Establishes that no file exists before Done is pressed, so the file found at the end must
    // come from Done.
    QVERIFY(!QFile::exists(fixture.settingsPath()));

    auto *done = fixture.child<QToolButton>("button_done");
    done->setFocus();
    QTest::keyClick(done, Qt::Key_Enter);
    QVERIFY(!fixture.options.isVisible());
    QVERIFY(QFile::exists(fixture.settingsPath()));
}

// Walks the real focus chain by pressing Tab until it returns to the first toggle. The full list
// is compared, so a control that is skipped, added or out of order fails.
void TestOptionsWindow::tabOrderVisitsEveryControl()
{
    Fixture fixture;
    fixture.showActive();
    OnOffToggle *first = fixture.toggle(toggleNames[0]);
    first->setFocus();
    QStringList visited;
    QWidget *focused = first;
    // The limit ends the walk if focus gets caught in a loop that misses the first toggle; the
    // overlong list then fails the comparison.
    for (int step = 0; step < 40; ++step) {
        // Recorded before Tab is pressed, so the first toggle is listed once and the return to it
        // is not added again.
        visited.append(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        // The focus widget is null when no widget of the application has focus, and the next round
        // would dereference it.
        QVERIFY(focused);
        if (focused == first)
            break;
    }
    QStringList expected;
    for (const char *name : toggleNames)
        expected.append(QString::fromLatin1(name));
    // One radio button appears for the whole show choice: Tab stops there once and then goes on to
    // the colours.
    expected += {QStringLiteral("radio_show0"),    QStringLiteral("textcolor"),
                 QStringLiteral("actioncolor"),    QStringLiteral("textsize"),
                 QStringLiteral("boxtextsize"),    QStringLiteral("combo_fonts"),
                 QStringLiteral("button_resetpm"), QStringLiteral("button_resetlobbylocation"),
                 QStringLiteral("button_edit"),    QStringLiteral("button_restore"),
                 QStringLiteral("button_done")};
    QCOMPARE(visited, expected);
}

void TestOptionsWindow::opensCentredOverTheMainWindow()
{
    Fixture fixture;
    fixture.showActive();
    const QPoint over = fixture.mainWindow.frameGeometry().center();
    // The length is the horizontal plus the vertical distance. Rounding odd sizes can shift the
    // centre by a pixel each way, which gives 1 + 1 = 2 and passes; 2 + 1 = 3 does not.
    QVERIFY((fixture.options.frameGeometry().center() - over).manhattanLength() <= 2);

    // Hiding, moving the main window and showing again proves that the place is worked out on
    // every show and not just on the first.
    fixture.options.hide();
    fixture.mainWindow.move(300, 200);
    fixture.options.show();
    const QPoint moved = fixture.mainWindow.frameGeometry().center();
    QVERIFY((fixture.options.frameGeometry().center() - moved).manhattanLength() <= 2);
}

// Supplies a `main` that creates the `QApplication` widgets need and runs the slots. The `.moc`
// include below is required because a class with `Q_OBJECT` is defined in this source file and not
// in a header.
QTEST_MAIN(TestOptionsWindow)
#include "tst_optionswindow.moc"
