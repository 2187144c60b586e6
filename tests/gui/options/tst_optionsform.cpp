// The Options window: its toggles, what Done writes, Restore and the resets, and which views
// the size and font boxes reach.
#include "ColorButton.h"
#include "ColorPalette.h"
#include "ColorValue.h"
#include "OnOffImages.h"
#include "OnOffToggle.h"
#include "Optionsform.h"
#include "PrivateProfile.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Exercises the Options window over a plain main window whose five views stand in for those it
// restyles. A test builds its own Fixture, edits the window by mouse, keyboard or direct call, and
// compares the result with a LobbyOptions value. That value can be read from the window's own
// accessors or, through shownBy, from the controls alone, so the two can be checked against each
// other. Settings go to a file under the fixture's TestEnvironment, which tests read back to see
// what was written. Tests that need keyboard focus call showActive first.
const char *const toggleNames[] = {
    "image_flashfriends1", "image_pmalert1",    "image_pmsound1",         "image_sentwithenter1",
    "image_pmlog",         "image_lobbyalerts", "image_lobbyalertssound", "image_acceptinvites1",
    "image_tourneyalert1", "image_lobbychat1",  "image_updates",
};

// Differs from 8, 10, 12 and 14, the sizes the tests expect a restyled view to take, so an
// untouched view can be told from a changed one.
constexpr int startSize = 9;

// The window with a stand-in for each group of views it restyles: two chat views take the text
// size, three boxes the info boxes size, and all five the typeface.
struct Fixture
{
    // First member, so it is built before the widgets and destroyed after them; settingsPath
    // depends on it as well.
    TestEnvironment environment;
    QWidget mainWindow;
    // The five views are children of mainWindow, which deletes them.
    QTextEdit *roomView = new QTextEdit(&mainWindow);
    QTextEdit *tourneyView = new QTextEdit(&mainWindow);
    QListWidget *friendsList = new QListWidget(&mainWindow);
    QTreeWidget *roomsTree = new QTreeWidget(&mainWindow);
    QWidget *newsView = new QWidget(&mainWindow);
    // Declared after mainWindow, its parent, so it is destroyed first and takes itself off the
    // parent's child list. The other way round, mainWindow would try to delete a member that was
    // never allocated on its own.
    TOptions options{&mainWindow};

    // Gives every view a known size and typeface and hands the views to the window. It loads no
    // settings, so a test starts from the values the window has before any load.
    Fixture()
    {
        for (QWidget *view : allViews()) {
            QFont font = view->font();
            font.setPointSize(startSize);
            font.setFamily(QStringLiteral("Initial Typeface"));
            view->setFont(font);
        }
        options.setInifilepath(settingsPath());
        // The order of the lists decides what reaches whom: text size, info boxes size, then
        // typeface. Mixing up the first two would swap the expectations of all the size tests.
        options.setTargets({roomView, tourneyView}, {friendsList, roomsTree, newsView}, allViews());
    }

    QString settingsPath() const { return environment.path(QStringLiteral("zorvlobby.ini")); }
    QList<QWidget *> textViews() const { return {roomView, tourneyView}; }
    QList<QWidget *> boxViews() const { return {friendsList, roomsTree, newsView}; }
    QList<QWidget *> allViews() const { return textViews() + boxViews(); }

    // Looks through all descendants for one with both this type and this object name. A miss ends
    // the whole program through qFatal, so callers use the pointer without a check.
    template <typename T> T *child(const char *name) const
    {
        T *found = options.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    OnOffToggle *toggle(const char *name) const { return child<OnOffToggle>(name); }
    QComboBox *combo(const char *name) const { return child<QComboBox>(name); }

    // Needed wherever a test sets focus or sends keys, because a widget gets keyboard focus only
    // in an active window. The main window is shown first, so the Options window has something to
    // open over.
    void showActive()
    {
        mainWindow.setGeometry(100, 100, 800, 600);
        mainWindow.show();
        options.show();
        options.activateWindow();
        // Leaves only this helper when it fails; the failure is still recorded for the running
        // test.
        QVERIFY(QTest::qWaitForWindowActive(&options));
    }
};

QList<int> pointSizes(const QList<QWidget *> &views)
{
    QList<int> sizes;
    for (const QWidget *view : views)
        sizes.append(view->font().pointSize());
    return sizes;
}

// family() gives the name the font was asked for, not that of the font used to draw it. This is
// what lets the tests compare names such as "Initial Typeface" that need not be installed.
QStringList families(const QList<QWidget *> &views)
{
    QStringList names;
    for (const QWidget *view : views)
        names.append(view->font().family());
    return names;
}

QList<int> repeated(int value, int count)
{
    return QList<int>(count, value);
}

// Every option away from its value before any load, so each one shows whether it was carried.
LobbyOptions unusualOptions()
{
    LobbyOptions options;
    options.show = 1;
    options.flashfriends1 = false;
    options.pmalert1 = false;
    options.pmsound1 = false;
    options.sentwithenter1 = true;
    options.lobbyalerts = false;
    options.lobbyalertssound = false;
    options.acceptinvites1 = false;
    options.tourneyalert1 = true;
    options.lobbychat1 = false;
    options.updates = false;
    options.pmlog = false;
    // Colours keep red in the lowest byte: 0x8080FF is red FF, green 80, blue 80, and 0x800000
    // below is blue alone.
    options.textcolor = 0x8080FF;
    options.actioncolor = 0x800000;
    options.textfont = QStringLiteral("Some Typeface");
    // Sizes are strings because their boxes can be typed into; a text such as "big" has to be kept
    // as well.
    options.textsize = QStringLiteral("12");
    options.boxtextsize = QStringLiteral("14");
    return options;
}

// Reads the file as text, since a lookup by key would say nothing of the order or of a key written
// twice. A section line switches collecting on or off: after "[Setting]", the line "Show=1" adds
// "Show", and the next other section stops it. A file that cannot be opened gives an empty list.
QStringList settingKeysInFileOrder(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    bool inSetting = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Trimming also drops the carriage return that a split at "\n" leaves at the end of a
        // line.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSetting = line.compare(QLatin1String("[Setting]"), Qt::CaseInsensitive) == 0;
        else if (inSetting && line.contains(QLatin1Char('=')))
            keys.append(line.section(QLatin1Char('='), 0, 0));
    }
    return keys;
}

// Images of different formats never compare equal in Qt, so grabbed and expected pictures are
// brought to the same one.
QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a toggle should look like: the picture of its state over the window's background.
QImage expectedPicture(const QWidget *toggle, int index)
{
    QImage image(OnOffImages::size, QImage::Format_ARGB32_Premultiplied);
    // The background is painted first so that see-through parts of the picture come out as they do
    // in the grabbed widget.
    image.fill(toggle->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, OnOffImages::image(index, 1.0));
    return image;
}

// grab paints the widget into a pixmap even if its window was never shown, so picture checks need
// no showActive.
QImage shown(QWidget *toggle)
{
    return pixels(toggle->grab());
}

// The value as the controls show it, read from the controls alone.
LobbyOptions shownBy(const Fixture &fixture)
{
    LobbyOptions options;
    // Stays -1 if none of the three radio buttons is checked, the same value LobbyOptions holds
    // for no choice.
    options.show = -1;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("radio_show%1").arg(i);
        if (fixture.child<QRadioButton>(name.toLatin1().constData())->isChecked())
            options.show = i;
    }
    // Runs parallel to toggleNames: entry 4 is pmlog, as entry 4 there is "image_pmlog". A toggle
    // added to one list must go to the same place in the other, or the loop below reads the wrong
    // field.
    bool LobbyOptions::*const fields[] = {
        &LobbyOptions::flashfriends1,
        &LobbyOptions::pmalert1,
        &LobbyOptions::pmsound1,
        &LobbyOptions::sentwithenter1,
        &LobbyOptions::pmlog,
        &LobbyOptions::lobbyalerts,
        &LobbyOptions::lobbyalertssound,
        &LobbyOptions::acceptinvites1,
        &LobbyOptions::tourneyalert1,
        &LobbyOptions::lobbychat1,
        &LobbyOptions::updates,
    };
    // Only a tag of exactly 1 counts as on, so a toggle that stored another non-zero number would
    // show up as a difference.
    for (int i = 0; i < int(std::size(toggleNames)); ++i)
        options.*fields[i] = fixture.toggle(toggleNames[i])->tag() == 1;
    options.textcolor = fixture.child<ColorButton>("textcolor")->color();
    options.actioncolor = fixture.child<ColorButton>("actioncolor")->color();
    options.textfont = fixture.combo("combo_fonts")->currentText();
    options.textsize = fixture.combo("textsize")->currentText();
    options.boxtextsize = fixture.combo("boxtextsize")->currentText();
    return options;
}

// The value of a window that nothing has touched.
LobbyOptions initialOptions()
{
    // The typeface alone is set here. The tests therefore also require that the window's other
    // starting values equal the defaults of LobbyOptions.
    LobbyOptions options;
    options.textfont = QStringLiteral("MS Sans Serif");
    return options;
}

// Goes the way a user does: a click opens the palette, a second one picks the swatch. The popup
// must not block, or the second click would never be sent. Swatches count from 0 in palette order,
// so 0 is black, 1 is 0x8080FF and 5 is 0x8000FF.
void pickColour(const Fixture &fixture, const char *button, int swatch)
{
    auto *colorButton = fixture.child<ColorButton>(button);
    QTest::mouseClick(colorButton, Qt::LeftButton);
    QVERIFY(colorButton->palettePopup()->isVisible());
    QTest::mouseClick(colorButton->palettePopup()->swatches().at(swatch), Qt::LeftButton);
}

// One edit of the window, named as in the rows of everyEditChangesTheValueAndSaysSo.
void performEdit(Fixture &fixture, const QString &edit)
{
    TOptions &options = fixture.options;
    if (edit == QLatin1String("toggle click")) {
        QTest::mouseClick(fixture.toggle("image_pmlog"), Qt::LeftButton);
    } else if (edit == QLatin1String("label click")) {
        OnOffToggle *toggle = fixture.toggle("image_tourneyalert1");
        // The label is found through its buddy, the toggle it belongs to, so the edit does not
        // depend on the caption's wording.
        for (QLabel *label : options.findChildren<QLabel *>()) {
            if (label->buddy() == toggle)
                QTest::mouseClick(label, Qt::LeftButton);
        }
    } else if (edit == QLatin1String("toggle key")) {
        OnOffToggle *toggle = fixture.toggle("image_updates");
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
    } else if (edit == QLatin1String("setimage off")) {
        // Written in other capitals than the object name, which setimage must still find.
        QVERIFY(options.setimage(QStringLiteral("IMAGE_LobbyChat1"), 0));
    } else if (edit == QLatin1String("setimage on")) {
        // Any number other than 0 means on: 5 must end up as tag 1, which both shownBy and the
        // optionToggled listener check.
        QVERIFY(options.setimage(QStringLiteral("image_sentwithenter1"), 5));
    } else if (edit == QLatin1String("setimage same")) {
        // The toggle is on already. The call still succeeds, because the toggle exists, but no
        // change may be announced.
        QVERIFY(options.setimage(QStringLiteral("image_pmalert1"), 1));
    } else if (edit == QLatin1String("setimage unknown")) {
        QVERIFY(!options.setimage(QStringLiteral("image_nosuchthing"), 0));
    } else if (edit == QLatin1String("radio click")) {
        // On the label's first letters: the row is wider than the part that takes clicks.
        auto *none = fixture.child<QRadioButton>("radio_show2");
        QTest::mouseClick(none, Qt::LeftButton, {}, QPoint(none->height(), none->height() / 2));
    } else if (edit == QLatin1String("radio key")) {
        auto *first = fixture.child<QRadioButton>("radio_show0");
        first->setFocus();
        // Down moves the choice to the next button of the group, so the expected show is 1.
        QTest::keyClick(first, Qt::Key_Down);
    } else if (edit == QLatin1String("radio same")) {
        auto *all = fixture.child<QRadioButton>("radio_show0");
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(all->height(), all->height() / 2));
    } else if (edit == QLatin1String("text colour")) {
        pickColour(fixture, "textcolor", 5);
    } else if (edit == QLatin1String("action colour")) {
        pickColour(fixture, "actioncolor", 1);
    } else if (edit == QLatin1String("text colour same")) {
        // Swatch 0 is black, the colour the window starts with, so picking it must give no signal.
        pickColour(fixture, "textcolor", 0);
    } else if (edit == QLatin1String("text size picked")) {
        // Index 2 of the size list is "12".
        fixture.combo("textsize")->setCurrentIndex(2);
    } else if (edit == QLatin1String("box size typed")) {
        QLineEdit *line = fixture.combo("boxtextsize")->lineEdit();
        // With the old text selected, the one digit replaces it in a single change; the row
        // expects exactly one signal.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("9"));
    } else if (edit == QLatin1String("font typed")) {
        // Sets the whole name at once. Typing it key by key would change the text once for each
        // letter.
        fixture.combo("combo_fonts")->setEditText(QStringLiteral("Typed Typeface"));
    } else if (edit == QLatin1String("applySettings")) {
        options.applySettings(unusualOptions());
    } else if (edit == QLatin1String("applySettings same")) {
        options.applySettings(options.options());
    } else if (edit == QLatin1String("applySettings past last")) {
        LobbyOptions stored = unusualOptions();
        // Above the last choice, 2, which is what the window must fall back to.
        stored.show = 7;
        options.applySettings(stored);
    } else if (edit == QLatin1String("Restore")) {
        QTest::mouseClick(fixture.child<QToolButton>("button_restore"), Qt::LeftButton);
    } else {
        // Catches a row whose name has no branch here, which would otherwise pass as an edit that
        // does nothing.
        QFAIL(qPrintable(QStringLiteral("no edit ") + edit));
    }
}

} // namespace

// Lets LobbyOptions travel in a QVariant, as the data columns, QFETCH and the recorded signal
// arguments need. It has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(LobbyOptions)

class TestOptionsForm : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheValuesBeforeAnyLoad();
    // A slot ending in _data fills the table for the test of the same name and is not run as a
    // test itself. The test then runs once for each row, with a new Fixture each time.
    void everyEditChangesTheValueAndSaysSo_data();
    void everyEditChangesTheValueAndSaysSo();
    void toggleClickFlipsTagAndPicture_data();
    void toggleClickFlipsTagAndPicture();
    void togglesWorkFromTheKeyboard();
    void setimageFindsToggleWithoutRegardToCase();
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
    void applySettingsRoundTrip_data();
    void applySettingsRoundTrip();
    void paletteHoldsTwentyColoursInOrder();
    void paletteWorksFromTheKeyboard();
    void otherOpensTheFullColourDialog();
    void pictureButtonsAreNamedAndAct();
    void tabOrderVisitsEveryControl();
    void opensCentredOverTheMainWindow();
};

void TestOptionsForm::startsWithTheValuesBeforeAnyLoad()
{
    Fixture fixture;
    QCOMPARE(fixture.options.windowTitle(), QStringLiteral("Options"));
    QVERIFY(fixture.options.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(fixture.child<QLabel>("label_heading")->text(), QStringLiteral("Vid Urovu Options"));

    const LobbyOptions expected = initialOptions();
    // Three readings must agree: the value built from the controls, the value the window keeps,
    // and the controls as the test reads them.
    QCOMPARE(fixture.options.currentOptions(), expected);
    QCOMPARE(fixture.options.options(), expected);
    QCOMPARE(shownBy(fixture), expected);
    QVERIFY(fixture.child<QRadioButton>("radio_show0")->isChecked());
    // The font box lists every installed family, so the number depends on the machine and is asked
    // for, not fixed.
    QCOMPARE(fixture.combo("combo_fonts")->count(), QFontDatabase::families().size());
    // Nothing is applied before a load.
    QCOMPARE(pointSizes(fixture.allViews()), repeated(startSize, 5));
}

// Each row names an edit for performEdit, the state it starts from, the complete value afterwards
// and the number of signals. Comparing the complete value also catches an edit that disturbs
// another option.
void TestOptionsForm::everyEditChangesTheValueAndSaysSo_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("fromUnusual"); // the window holds unusualOptions() before the edit
    QTest::addColumn<LobbyOptions>("expected");
    QTest::addColumn<int>("emitted"); // how many optionsChanged the edit gives

    const LobbyOptions initial = initialOptions();
    // Copies the starting value and lets the row change a field in the copy, so a row states only
    // what differs. For "toggle click" that is pmlog turning false.
    auto changed = [&initial](auto change) {
        LobbyOptions options = initial;
        change(options);
        return options;
    };
    QTest::newRow("toggle click") << "toggle click" << false
                                  << changed([](LobbyOptions &o) { o.pmlog = false; }) << 1;
    QTest::newRow("label click") << "label click" << false
                                 << changed([](LobbyOptions &o) { o.tourneyalert1 = true; }) << 1;
    QTest::newRow("toggle key") << "toggle key" << false
                                << changed([](LobbyOptions &o) { o.updates = false; }) << 1;
    QTest::newRow("setimage off") << "setimage off" << false
                                  << changed([](LobbyOptions &o) { o.lobbychat1 = false; }) << 1;
    QTest::newRow("setimage on") << "setimage on" << false
                                 << changed([](LobbyOptions &o) { o.sentwithenter1 = true; }) << 1;
    QTest::newRow("setimage same") << "setimage same" << false << initial << 0;
    QTest::newRow("setimage unknown") << "setimage unknown" << false << initial << 0;
    QTest::newRow("radio click") << "radio click" << false
                                 << changed([](LobbyOptions &o) { o.show = 2; }) << 1;
    QTest::newRow("radio key") << "radio key" << false
                               << changed([](LobbyOptions &o) { o.show = 1; }) << 1;
    QTest::newRow("radio same") << "radio same" << false << initial << 0;
    QTest::newRow("text colour") << "text colour" << false
                                 << changed([](LobbyOptions &o) { o.textcolor = 0x8000FF; }) << 1;
    QTest::newRow("action colour")
        << "action colour" << false << changed([](LobbyOptions &o) { o.actioncolor = 0x8080FF; })
        << 1;
    QTest::newRow("text colour same") << "text colour same" << false << initial << 0;
    QTest::newRow("text size picked")
        << "text size picked" << false
        << changed([](LobbyOptions &o) { o.textsize = QStringLiteral("12"); }) << 1;
    QTest::newRow("box size typed")
        << "box size typed" << false
        << changed([](LobbyOptions &o) { o.boxtextsize = QStringLiteral("9"); }) << 1;
    QTest::newRow("font typed") << "font typed" << false << changed([](LobbyOptions &o) {
        o.textfont = QStringLiteral("Typed Typeface");
    }) << 1;
    // Seventeen values change here, yet one load gives one signal and not one for each control it
    // sets.
    QTest::newRow("applySettings") << "applySettings" << false << unusualOptions() << 1;
    // A load always tells, even when it changes nothing.
    QTest::newRow("applySettings same") << "applySettings same" << true << unusualOptions() << 1;
    LobbyOptions lastChoice = unusualOptions();
    lastChoice.show = 2;
    QTest::newRow("applySettings past last")
        << "applySettings past last" << false << lastChoice << 1;

    // Restore leaves the log and the two enter-alert toggles as they are.
    LobbyOptions restored = initial;
    // unusualOptions has these three off and the defaults have them on. Coming from the unusual
    // value, Restore must leave them off while every other option returns to its start.
    restored.pmlog = false;
    restored.lobbyalerts = false;
    restored.lobbyalertssound = false;
    QTest::newRow("Restore") << "Restore" << true << restored << 1;
    // Unlike a load, Restore says nothing when there is nothing to change.
    QTest::newRow("Restore at defaults") << "Restore" << false << initial << 0;
}

void TestOptionsForm::everyEditChangesTheValueAndSaysSo()
{
    QFETCH(QString, edit);
    QFETCH(bool, fromUnusual);
    QFETCH(LobbyOptions, expected);
    QFETCH(int, emitted);
    Fixture fixture;
    fixture.showActive();
    // Applied before the spy exists, so the signal of this load is not counted among those of the
    // edit.
    if (fromUnusual)
        fixture.options.applySettings(unusualOptions());

    QSignalSpy changes(&fixture.options, &TOptions::optionsChanged);
    // Whoever hears optionToggled reads the value already changed.
    QList<bool> heardOnToggle;
    // Records for each optionToggled whether tag already gives the announced number at that
    // moment. An edit that flips no toggle leaves the list empty, and the check at the end then
    // passes.
    connect(&fixture.options, &TOptions::optionToggled, &fixture.options,
            [&](const QString &name, int tag) {
                heardOnToggle.append(fixture.options.tag(name) == tag);
            });
    performEdit(fixture, edit);
    // A failed check inside performEdit leaves only that function, so the test has to ask before
    // it goes on and compares a value the edit never reached.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(fixture.options.options(), expected);
    // options() and currentOptions() are both compared, and shownBy as a third, so a stored value
    // that lags behind its control is found.
    QCOMPARE(fixture.options.currentOptions(), expected);
    QCOMPARE(shownBy(fixture), expected);
    QCOMPARE(fixture.options.showChoice(), expected.show);
    QCOMPARE(fixture.options.textColor(), expected.textcolor);
    QCOMPARE(fixture.options.actionColor(), expected.actioncolor);
    QCOMPARE(fixture.options.pmlog(), expected.pmlog);
    QCOMPARE(fixture.options.lobbychat1(), expected.lobbychat1);
    QCOMPARE(fixture.options.tag(QStringLiteral("image_tourneyalert1")),
             expected.tourneyalert1 ? 1 : 0);

    QCOMPARE(changes.size(), emitted);
    // Each signal must carry the finished value, not one from halfway through the edit.
    for (const QList<QVariant> &change : changes)
        QCOMPARE(change.at(0).value<LobbyOptions>(), expected);
    QVERIFY(!heardOnToggle.contains(false));
}

void TestOptionsForm::toggleClickFlipsTagAndPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("initialTag");
    const struct
    {
        const char *name;
        const char *label;
        int tag;
    } rows[] = {
        {"image_flashfriends1", "Sound on Friends Arrival", 1},
        {"image_pmalert1", "Private Message Alert", 1},
        {"image_pmsound1", "Sound on Private Message", 1},
        {"image_sentwithenter1", "PM's Sent with \"Enter\" key", 0},
        {"image_pmlog", "Private Message Log", 1},
        {"image_lobbyalerts", "Enter Lobby Alerts", 1},
        {"image_lobbyalertssound", "Sound on Enter Lobby Alerts", 1},
        {"image_acceptinvites1", "Accept Invitations", 1},
        {"image_tourneyalert1", "Tournament Alert", 0},
        {"image_lobbychat1", "Show Lobby Chat", 1},
        {"image_updates", "Automatic Updates", 1},
    };
    // The toggle's name doubles as the row's name, so a failure tells which toggle it was.
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromUtf8(row.label)
                                << row.tag;
}

// Needs no visible window: clicks are sent straight to the toggle and its picture is taken with
// grab. Two clicks cover both directions and bring the toggle back to its first state.
void TestOptionsForm::toggleClickFlipsTagAndPicture()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(int, initialTag);
    Fixture fixture;
    auto *toggle = fixture.options.findChild<OnOffToggle *>(name);
    QVERIFY(toggle);
    QCOMPARE(toggle->size(), QSize(26, 20));
    QCOMPARE(toggle->accessibleName(), label);
    QVERIFY(!toggle->toolTip().isEmpty());
    // Asks what a screen reader would be told: a check box named like the visible label, whose
    // checked state follows the tag.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), label);

    // The label beside the picture names it.
    bool labelled = false;
    // Both conditions must hold for one and the same label; a right text on a label that belongs
    // to another toggle does not count.
    for (const QLabel *caption : fixture.options.findChildren<QLabel *>())
        labelled = labelled || (caption->buddy() == toggle && caption->text() == label);
    QVERIFY(labelled);

    QSignalSpy toggled(&fixture.options, &TOptions::optionToggled);
    int expected = initialTag;
    // For a toggle that starts on, the tag goes 1, 0, 1. Tag and picture are compared before and
    // after each click, and each click must add one signal carrying the new tag.
    for (int click = 0; click < 2; ++click) {
        QCOMPARE(fixture.options.tag(name), expected);
        QCOMPARE(shown(toggle), expectedPicture(toggle, expected));
        QCOMPARE(accessible->state().checked, expected == 1);
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Turns 1 into 0 and 0 into 1.
        expected = 1 - expected;
        QCOMPARE(fixture.options.tag(name), expected);
        QCOMPARE(shown(toggle), expectedPicture(toggle, expected));
        QCOMPARE(toggled.size(), click + 1);
        QCOMPARE(toggled.last(), QVariantList({name, expected}));
    }
    QCOMPARE(fixture.options.tag(name), initialTag);
    // The two pictures differ, and each is sharp at twice the pixel density.
    QVERIFY(pixels(OnOffImages::image(0, 1.0)) != pixels(OnOffImages::image(1, 1.0)));
    // The toggle measures 26 by 20, so at a ratio of 2 its picture must have 52 by 40 real pixels.
    QCOMPARE(OnOffImages::image(1, 2.0).size(), QSize(52, 40));
}

// Space, Return and Enter each flip the toggle: from 1 to 0, to 1 and to 0 again. The click on the
// label at the end brings it to 1.
void TestOptionsForm::togglesWorkFromTheKeyboard()
{
    Fixture fixture;
    fixture.showActive();
    OnOffToggle *toggle = fixture.toggle("image_pmlog");
    QCOMPARE(toggle->focusPolicy(), Qt::StrongFocus);
    toggle->setFocus();
    QVERIFY(toggle->hasFocus());
    QCOMPARE(toggle->tag(), 1);
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(toggle->tag(), 0);
    QTest::keyClick(toggle, Qt::Key_Return);
    QCOMPARE(toggle->tag(), 1);
    QTest::keyClick(toggle, Qt::Key_Enter);
    QCOMPARE(toggle->tag(), 0);
    QVERIFY(!fixture.options.pmlog());
    // Return and Enter belong to the toggle while it has focus; they must not press Done or close
    // the window.
    QVERIFY(fixture.options.isVisible());

    // Its label is a second place to click.
    QLabel *caption = nullptr;
    for (QLabel *label : fixture.options.findChildren<QLabel *>()) {
        if (label->buddy() == toggle)
            caption = label;
    }
    QVERIFY(caption);
    QTest::mouseClick(caption, Qt::LeftButton);
    QCOMPARE(toggle->tag(), 1);
}

void TestOptionsForm::setimageFindsToggleWithoutRegardToCase()
{
    Fixture fixture;
    QVERIFY(fixture.options.setimage(QStringLiteral("IMAGE_LobbyChat1"), 0));
    QCOMPARE(fixture.options.tag(QStringLiteral("image_lobbychat1")), 0);
    QVERIFY(!fixture.options.lobbychat1());
    OnOffToggle *lobbyChat = fixture.toggle("image_lobbychat1");
    QCOMPARE(shown(lobbyChat), expectedPicture(lobbyChat, 0));
    QVERIFY(fixture.options.setimage(QStringLiteral("image_sentwithenter1"), 1));
    QVERIFY(fixture.options.sentwithenter1());

    // An unknown name must leave every option as it was, so the full value is kept for comparison.
    // Such a name gives false from setimage and -1 from tag, which no existing toggle gives for
    // off or on.
    const LobbyOptions before = fixture.options.currentOptions();
    QVERIFY(!fixture.options.setimage(QStringLiteral("image_nosuchthing"), 0));
    QCOMPARE(fixture.options.tag(QStringLiteral("image_nosuchthing")), -1);
    QCOMPARE(fixture.options.currentOptions(), before);
}

void TestOptionsForm::doneWritesEveryOptionAndHides()
{
    Fixture fixture;
    fixture.showActive();
    fixture.options.applySettings(unusualOptions());
    // Values typed into the boxes are written as typed.
    fixture.combo("combo_fonts")->setEditText(QStringLiteral("Typed Typeface"));
    // No usable size, yet the file must hold the text as it stands in the box.
    fixture.combo("boxtextsize")->setEditText(QStringLiteral("big"));
    // The load turned this toggle off, so the click turns it on; "true" in the file shows that the
    // latest state is written and not the loaded one.
    QTest::mouseClick(fixture.toggle("image_pmsound1"), Qt::LeftButton);

    QTest::mouseClick(fixture.child<QToolButton>("button_done"), Qt::LeftButton);
    QVERIFY(!fixture.options.isVisible());

    PrivateProfile file(fixture.settingsPath());
    const QString setting = QStringLiteral("Setting");
    // The last two rows show both ways a colour is written: 0x8080FF as a hexadecimal number of
    // eight digits after "$", and 0x800000 by its name, clNavy.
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
    // The loop above proves that the expected keys are there; the equal count proves that no
    // others are.
    QCOMPARE(settingKeysInFileOrder(fixture.settingsPath()).size(), expected.size());

    // What was written is what the next login loads back.
    LobbyOptions reloaded = loadinifile(fixture.settingsPath()).options;
    QCOMPARE(reloaded, fixture.options.currentOptions());
}

// The window is left untouched here, as only the order of the keys counts. They must come out as
// listed, which is neither the order of toggleNames nor that of shownBy.
void TestOptionsForm::doneWritesKeysInOrder()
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
    // Compared first without regard to order, so a missing or extra key is reported as that and
    // not as a wrong order.
    QCOMPARE(QSet<QString>(written.begin(), written.end()),
             QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(written, expected);
}

void TestOptionsForm::closingWithoutDoneWritesNothing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

void TestOptionsForm::closingWithoutDoneWritesNothing()
{
    QFETCH(bool, byEscape);
    Fixture fixture;
    fixture.showActive();
    OnOffToggle *lobbyChat = fixture.toggle("image_lobbychat1");
    QTest::mouseClick(lobbyChat, Qt::LeftButton);
    if (byEscape) {
        // Escape is sent to the toggle, which must let it pass on to the window instead of keeping
        // it as it does Space and Return.
        lobbyChat->setFocus();
        QTest::keyClick(lobbyChat, Qt::Key_Escape);
    } else {
        QVERIFY(fixture.options.close());
    }
    QVERIFY(!fixture.options.isVisible());
    // The file did not exist before, so its absence shows that closing wrote nothing at all.
    QVERIFY(!QFile::exists(fixture.settingsPath()));
    // The change stays in effect for the rest of the run.
    QVERIFY(!fixture.options.lobbychat1());
}

void TestOptionsForm::writeFailureIsReportedAndWindowStaysOpen_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder that is a file") << false;
}

// Makes the write fail in two ways, by a folder without write permission and by a path that leads
// through a plain file. In both cases the user must be told which file it was, and the window must
// stay open so that the edits can be tried again.
void TestOptionsForm::writeFailureIsReportedAndWindowStaysOpen()
{
    QFETCH(bool, readOnlyFolder);
    Fixture fixture;
    const QString folder = fixture.environment.path(QStringLiteral("blocked"));
    if (readOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Some users, root among them, are not held back by folder permissions. Writing a trial
        // file finds that out, and the row is skipped because no failure could be provoked.
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders (running as root)");
    } else {
        QFile plain(folder);
        // Opening for writing creates the file. With a file standing where the folder should be,
        // nothing can be created below it.
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const QString path = folder + QStringLiteral("/zorvlobby.ini");
    // Replaces the path the Fixture set, before either button writes.
    fixture.options.setInifilepath(path);
    fixture.showActive();

    QSignalSpy errors(&fixture.options, &TOptions::errorReported);
    QSignalSpy pmReset(&fixture.options, &TOptions::pmPositionsReset);
    QTest::mouseClick(fixture.child<QToolButton>("button_done"), Qt::LeftButton);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Unable to write to ") + path);
    QVERIFY(fixture.options.isVisible());

    // The second button that writes. It reports its own error, and pmPositionsReset must not be
    // sent, since listeners would take over positions that were never stored.
    QTest::mouseClick(fixture.child<QPushButton>("button_resetpm"), Qt::LeftButton);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(pmReset.size(), 0);
    QVERIFY(fixture.options.isVisible());
    // Gives the folder its write permission back so that it can be cleaned up afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Two rows, because one state alone could not tell a toggle left alone from one that Restore sets
// to that very value.
void TestOptionsForm::restoreLeavesThreeTogglesAndWritesNothing_data()
{
    QTest::addColumn<bool>("leftAloneState");
    QTest::newRow("left alone while off") << false;
    QTest::newRow("left alone while on") << true;
}

void TestOptionsForm::restoreLeavesThreeTogglesAndWritesNothing()
{
    QFETCH(bool, leftAloneState);
    Fixture fixture;
    LobbyOptions before = unusualOptions();
    before.show = 2;
    before.pmlog = leftAloneState;
    before.lobbyalerts = leftAloneState;
    before.lobbyalertssound = leftAloneState;
    fixture.options.applySettings(before);
    // Makes sure the load moved the views away from where they started, so the size 8 after
    // Restore is a real change.
    QCOMPARE(pointSizes(fixture.textViews()), repeated(12, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(14, 3));

    QSignalSpy layout(&fixture.options, &TOptions::restoreLayoutRequested);
    QSignalSpy lobbyReset(&fixture.options, &TOptions::resetLobbyLocationRequested);
    QSignalSpy pmReset(&fixture.options, &TOptions::pmPositionsReset);
    QTest::mouseClick(fixture.child<QToolButton>("button_restore"), Qt::LeftButton);

    QCOMPARE(layout.size(), 1);
    // Restore only asks for the layout: the numbers go out in one signal for a listener to act on.
    // The two reset signals must stay silent, as Restore is not the sum of the reset buttons.
    QCOMPARE(layout.at(0), QVariantList({258, 232, QRect(3, 2, 800, 591)}));
    QCOMPARE(lobbyReset.size(), 0);
    QCOMPARE(pmReset.size(), 0);

    LobbyOptions expected; // every toggle Restore sets is at its initial value
    expected.textfont = QStringLiteral("MS Sans Serif");
    expected.pmlog = leftAloneState;
    expected.lobbyalerts = leftAloneState;
    expected.lobbyalertssound = leftAloneState;
    QCOMPARE(fixture.options.currentOptions(), expected);
    // Restoring the sizes reaches both groups of views at once, although nothing is written until
    // Done.
    QCOMPARE(pointSizes(fixture.allViews()), repeated(8, 5));
    QVERIFY(!QFile::exists(fixture.settingsPath()));
}

// The button changes no option and no file; it only sends the bounds. They are not the ones
// Restore sends, so the two signals cannot stand in for each other.
void TestOptionsForm::resetLobbyLocationOnlySignalsItsBounds()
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

void TestOptionsForm::resetPmLocationWritesAtOnce()
{
    Fixture fixture;
    // Puts other positions in the file first, so the check below proves that they are overwritten
    // and not merely added to a file without any.
    writePmPositions(fixture.settingsPath(), PmPositions{1, 2, 3, 4});
    QSignalSpy pmReset(&fixture.options, &TOptions::pmPositionsReset);
    QTest::mouseClick(fixture.child<QPushButton>("button_resetpm"), Qt::LeftButton);

    QCOMPARE(pmReset.size(), 1);
    // The extra parentheses keep the commas inside the braces from being taken for separate
    // arguments of the macro.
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

// The typed column is used when listIndex is -1; otherwise the entry with that index is picked.
// Each row changes one box and states the size of both groups, so a size that leaks into the other
// group is caught.
void TestOptionsForm::sizesReachOnlyTheirViews_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listIndex"); // picked from the list instead when not -1
    QTest::addColumn<int>("textViewSize");
    QTest::addColumn<int>("boxViewSize");

    QTest::newRow("text size 12 typed") << "textsize"
                                        << "12" << -1 << 12 << startSize;
    QTest::newRow("text size 14 picked") << "textsize"
                                         << "" << 3 << 14 << startSize;
    QTest::newRow("info boxes 12 typed") << "boxtextsize"
                                         << "12" << -1 << startSize << 12;
    QTest::newRow("info boxes 10 picked") << "boxtextsize"
                                          << "" << 1 << startSize << 10;
    // A text that is no number must leave the views at their starting size, while the box keeps
    // what was typed.
    QTest::newRow("text size not a number") << "textsize"
                                            << "big" << -1 << startSize << startSize;
    QTest::newRow("info boxes not a number") << "boxtextsize"
                                             << "x" << -1 << startSize << startSize;
    QTest::newRow("text size with unit") << "textsize"
                                         << "pt" << -1 << startSize << startSize;
    // Zero is a number but no size a font can have, so it is treated like text.
    QTest::newRow("info boxes zero") << "boxtextsize"
                                     << "0" << -1 << startSize << startSize;
}

void TestOptionsForm::sizesReachOnlyTheirViews()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, listIndex);
    QFETCH(int, textViewSize);
    QFETCH(int, boxViewSize);
    Fixture fixture;
    fixture.showActive();
    QComboBox *combo = fixture.combo(box.toLatin1().constData());
    if (listIndex >= 0) {
        combo->setCurrentIndex(listIndex);
    } else {
        // Empties the box before typing, so the views must also put up with an empty size. Typing
        // "12" then passes through "1", and only the size after the last key is compared.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), typed);
        // Shows that the box did not complete or correct the text while it was typed, which would
        // make the row test something else.
        QCOMPARE(combo->currentText(), typed);
    }
    QCOMPARE(pointSizes(fixture.textViews()), repeated(textViewSize, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(boxViewSize, 3));
    // A change of size must keep the typeface of all five views.
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("Initial Typeface")));
}

void TestOptionsForm::fontBoxTakesOnlyListedNames()
{
    const QStringList installed = QFontDatabase::families();
    if (installed.isEmpty())
        QSKIP("no fonts installed");
    // The last family is used here and the first one further down, so on a machine with several
    // fonts the two checks ask for different names.
    const QString family = installed.constLast();
    Fixture fixture;
    fixture.showActive();
    QComboBox *fonts = fixture.combo("combo_fonts");
    QLineEdit *edit = fonts->lineEdit();

    // A name that is no installed font changes nothing, however it got there.
    edit->clear();
    // Every stage of the typing goes through the box as well, and none of them may reach the views
    // either.
    QTest::keyClicks(edit, QStringLiteral("No Such Typeface"));
    QCOMPARE(fonts->currentText(), QStringLiteral("No Such Typeface"));
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("Initial Typeface")));

    // A listed name, typed in other capitals, gives the list's spelling to every view.
    fonts->setEditText(family.toUpper());
    // The views must get the name as the list spells it, not the capitals that were typed.
    QCOMPARE(families(fixture.allViews()), QStringList(5, family));
    QCOMPARE(pointSizes(fixture.allViews()), repeated(startSize, 5));

    fonts->setCurrentIndex(0);
    QCOMPARE(families(fixture.allViews()), QStringList(5, installed.constFirst()));
}

// Shows the difference between loading and typing: a typeface from the settings goes to the views
// without being looked up among the installed fonts, while the font box ignores such a name.
void TestOptionsForm::applySettingsTakesAnyStoredTypeface()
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
    // The second load follows the first on the same window, so "as they are" means sizes 12 and 10
    // and the first typeface, not the values the Fixture began with.
    stored.textsize = QStringLiteral("huge");
    stored.boxtextsize.clear();
    fixture.options.applySettings(stored);
    // The controls still take the stored text, even where the views can do nothing with it;
    // writing the settings again would otherwise lose it.
    QCOMPARE(fixture.combo("combo_fonts")->currentText(), QString());
    QCOMPARE(fixture.combo("textsize")->currentText(), QStringLiteral("huge"));
    QCOMPARE(families(fixture.allViews()), QStringList(5, QStringLiteral("No Such Typeface")));
    QCOMPARE(pointSizes(fixture.textViews()), repeated(12, 2));
    QCOMPARE(pointSizes(fixture.boxViews()), repeated(10, 3));
}

// Most rows expect back just what was stored. The exception is a choice above the last, where 7
// becomes 2, while -1 stays and means that no button is checked.
void TestOptionsForm::applySettingsRoundTrip_data()
{
    QTest::addColumn<LobbyOptions>("stored");
    QTest::addColumn<LobbyOptions>("expected");

    const LobbyOptions defaults;
    QTest::newRow("defaults") << defaults << defaults;
    const LobbyOptions unusual = unusualOptions();
    QTest::newRow("every value changed") << unusual << unusual;

    LobbyOptions systemColours = unusual;
    systemColours.show = 2;
    systemColours.textcolor = 0x80000008;   // the window text colour
    systemColours.actioncolor = 0x1FFFFFFF; // no colour
    QTest::newRow("system colours kept as values") << systemColours << systemColours;

    LobbyOptions noChoice = defaults;
    noChoice.show = -1;
    QTest::newRow("no notice choice") << noChoice << noChoice;

    LobbyOptions above = defaults;
    above.show = 7;
    LobbyOptions none = defaults;
    none.show = 2;
    QTest::newRow("choice above the last") << above << none;
}

void TestOptionsForm::applySettingsRoundTrip()
{
    QFETCH(LobbyOptions, stored);
    QFETCH(LobbyOptions, expected);
    Fixture fixture;
    // From a window whose controls hold something else, so every control must be set.
    LobbyOptions other = unusualOptions();
    other.show = 0;
    other.textcolor = 0x00FF00;
    // Checks a starting button and changes nearly everything else, so a load that skipped a
    // control would leave a trace of this value behind.
    fixture.options.applySettings(other);

    fixture.options.applySettings(stored);
    QCOMPARE(fixture.options.currentOptions(), expected);
    QCOMPARE(fixture.options.showChoice(), expected.show);
    QCOMPARE(fixture.options.textColor(), expected.textcolor);
    QCOMPARE(fixture.options.actionColor(), expected.actioncolor);
    QCOMPARE(fixture.options.pmlog(), expected.pmlog);
    QCOMPARE(fixture.options.tourneyalert1(), expected.tourneyalert1);
    for (const char *name : toggleNames) {
        OnOffToggle *toggle = fixture.toggle(name);
        // The tag alone would not show a toggle that was set without being repainted, so the
        // picture is compared with it.
        QCOMPARE(shown(toggle), expectedPicture(toggle, toggle->tag()));
    }
}

void TestOptionsForm::paletteHoldsTwentyColoursInOrder()
{
    // Listed row by row, four to a row, with red in the lowest byte. Index 5 is row 1, column 1:
    // 0x8000FF, which is red FF, green 00, blue 80.
    const quint32 partOrder[] = {0x000000, 0x8080FF, 0x00BF00, 0xC08080, 0xBFD7BF,
                                 0x8000FF, 0x00007F, 0x007F00, 0xCC0000, 0xEFBF9F,
                                 0xBFBFBF, 0x00DDDD, 0xC6C600, 0xC10D9D, 0x006CD9,
                                 0x7F7F7F, 0x007F7F, 0x7F7F00, 0x7F007F, 0x0052A4};
    Fixture fixture;
    fixture.showActive();
    auto *button = fixture.child<ColorButton>("textcolor");
    QCOMPARE(button->text(), QStringLiteral("Text Color"));
    QCOMPARE(fixture.child<ColorButton>("actioncolor")->text(), QStringLiteral("Action Color"));
    QTest::mouseClick(button, Qt::LeftButton);
    ColorPalette *palette = button->palettePopup();
    QVERIFY(palette->isVisible());

    auto *grid = palette->findChild<QGridLayout *>();
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 4);
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        // Dividing by 4 gives the row and the remainder the column, so index 7 is looked for in
        // row 1, column 3.
        QWidget *swatch = grid->itemAtPosition(i / 4, i % 4)->widget();
        QCOMPARE(swatch->property("colorValue").toUInt(), partOrder[i]);
        QVERIFY(!swatch->accessibleName().isEmpty());
        QVERIFY(!swatch->toolTip().isEmpty());
        names.append(swatch->accessibleName());
        // The swatch shows its own colour at its centre.
        const QImage shown = swatch->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.rect().center()).rgb(), colorFromValue(partOrder[i]).rgb());
    }
    // As many different names as swatches means that no two colours sound alike to a screen
    // reader.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 20);
    QCOMPARE(palette->otherButton()->text(), QStringLiteral("&Other"));

    // swatches() must count as the grid does: number 5 has to give 0x8000FF. The button for the
    // action colour has its own value and stays black.
    QTest::mouseClick(palette->swatches().at(5), Qt::LeftButton);
    QVERIFY(!palette->isVisible());
    QCOMPARE(fixture.options.textColor(), 0x8000FFu);
    QCOMPARE(fixture.options.actionColor(), 0u);
    QVERIFY(button->accessibleDescription().contains(ColorPalette::colorName(5)));
}

void TestOptionsForm::paletteWorksFromTheKeyboard()
{
    Fixture fixture;
    fixture.showActive();
    auto *button = fixture.child<ColorButton>("actioncolor");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    ColorPalette *palette = button->palettePopup();
    QVERIFY(palette->isVisible());
    // Focus may reach the popup a little after it becomes visible, so the test waits for it.
    // Nothing has been chosen yet, and the starting colour is black, swatch 0.
    QTRY_COMPARE(QApplication::focusWidget(), palette->swatches().at(0));

    // Right, then down a row: the sixth colour.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Right goes from swatch 0 to 1, and Down adds a row of four, which gives 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), palette->swatches().at(5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!palette->isVisible());
    QCOMPARE(fixture.options.actionColor(), 0x8000FFu);

    // Opening again starts at the chosen colour; Escape leaves it unchanged.
    QTest::mouseClick(button, Qt::LeftButton);
    // Since swatch 5 was chosen before, it has both the focus and the check mark; swatch 0 must
    // have lost its mark.
    QTRY_COMPARE(QApplication::focusWidget(), palette->swatches().at(5));
    QVERIFY(palette->swatches().at(5)->isChecked());
    QVERIFY(!palette->swatches().at(0)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!palette->isVisible());
    QCOMPARE(fixture.options.actionColor(), 0x8000FFu);
}

void TestOptionsForm::otherOpensTheFullColourDialog()
{
    Fixture fixture;
    fixture.showActive();
    auto *button = fixture.child<ColorButton>("textcolor");
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button->palettePopup()->otherButton(), Qt::LeftButton);
    QColorDialog *dialog = nullptr;
    // The dialog is looked for as a child of the Options window until it turns up. It must open
    // without blocking, or the test could not go on to accept it.
    QTRY_VERIFY((dialog = fixture.options.findChild<QColorDialog *>()) != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    dialog->accept();
    // Red 12, green 34 and blue 56 are stored with red lowest, so the value reads backwards as
    // 0x563412.
    QCOMPARE(fixture.options.textColor(), 0x563412u);
}

void TestOptionsForm::pictureButtonsAreNamedAndAct()
{
    Fixture fixture;
    fixture.showActive();
    for (const char *name : {"button_edit", "button_restore", "button_done"}) {
        auto *button = fixture.child<QToolButton>(name);
        QVERIFY2(!button->accessibleName().isEmpty(), name);
        QVERIFY2(!button->toolTip().isEmpty(), name);
        // The buttons show pictures only, so a text is allowed just where the style hides it; the
        // accessible name and the tool tip have to say what they do.
        QVERIFY2(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly,
                 name);
        QVERIFY2(!button->icon().isNull(), name);
        // Each picture is sharp when drawn at twice the density.
        const QPixmap picture = button->icon().pixmap(QSize(28, 28), 2.0);
        // A picture of 28 by 28 at a ratio of 2 must have 56 real pixels each way, not a smaller
        // one scaled up.
        QCOMPARE(picture.size(), QSize(56, 56));
    }
    QCOMPARE(fixture.child<QPushButton>("button_resetpm")->text(),
             QStringLiteral("Reset PM Location Settings"));
    QCOMPARE(fixture.child<QPushButton>("button_resetlobbylocation")->text(),
             QStringLiteral("Reset Lobby Location Settings"));

    QSignalSpy profile(&fixture.options, &TOptions::profileRequested);
    auto *edit = fixture.child<QToolButton>("button_edit");
    edit->setFocus();
    // Pressed by Return and, for Done below, by Enter, so that the picture buttons work without a
    // mouse. The profile button only sends its signal and writes no file.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(profile.size(), 1);
    QVERIFY(!QFile::exists(fixture.settingsPath()));

    auto *done = fixture.child<QToolButton>("button_done");
    done->setFocus();
    QTest::keyClick(done, Qt::Key_Enter);
    QVERIFY(!fixture.options.isVisible());
    QVERIFY(QFile::exists(fixture.settingsPath()));
}

// Walks from the first toggle with Tab until the focus comes round again and notes each stop. This
// catches a control that is left out, visited twice or out of order.
void TestOptionsForm::tabOrderVisitsEveryControl()
{
    Fixture fixture;
    fixture.showActive();
    OnOffToggle *first = fixture.toggle(toggleNames[0]);
    first->setFocus();
    QStringList visited;
    QWidget *focused = first;
    // The full round has 22 stops, the eleven toggles and eleven more controls. The limit of 40
    // ends the walk if Tab never gets back to the first toggle, and the comparison then fails.
    for (int step = 0; step < 40; ++step) {
        visited.append(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        QVERIFY(focused);
        if (focused == first)
            break;
    }
    QStringList expected;
    for (const char *name : toggleNames)
        expected.append(QString::fromLatin1(name));
    // The three radio buttons are a single stop, at the checked one; the arrow keys move between
    // them.
    expected += {QStringLiteral("radio_show0"),    QStringLiteral("textcolor"),
                 QStringLiteral("actioncolor"),    QStringLiteral("textsize"),
                 QStringLiteral("boxtextsize"),    QStringLiteral("combo_fonts"),
                 QStringLiteral("button_resetpm"), QStringLiteral("button_resetlobbylocation"),
                 QStringLiteral("button_edit"),    QStringLiteral("button_restore"),
                 QStringLiteral("button_done")};
    QCOMPARE(visited, expected);
}

void TestOptionsForm::opensCentredOverTheMainWindow()
{
    Fixture fixture;
    fixture.showActive();
    const QPoint over = fixture.mainWindow.frameGeometry().center();
    // The horizontal and vertical distances together may come to 2 pixels, which leaves room for
    // rounding when a size is halved.
    QVERIFY((fixture.options.frameGeometry().center() - over).manhattanLength() <= 2);

    fixture.options.hide();
    // The main window moves while the Options window is hidden, so the second show must work out
    // the place anew and not reuse the first one.
    fixture.mainWindow.move(300, 200);
    fixture.options.show();
    const QPoint moved = fixture.mainWindow.frameGeometry().center();
    QVERIFY((fixture.options.frameGeometry().center() - moved).manhattanLength() <= 2);
}

QTEST_MAIN(TestOptionsForm)
#include "tst_optionsform.moc"
