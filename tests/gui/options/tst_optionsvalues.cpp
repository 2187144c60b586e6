// The Options window's value: its toggles, the notice choice, the colours, loads, and the
// optionsChanged signal every change gives.
#include "ColorButton.h"
#include "ColorPalette.h"
#include "ColorValue.h"
#include "OnOffImages.h"
#include "OptionsFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>

#include <iterator>

namespace {

// Gives both sides of a picture comparison the same format, since QImage equality needs equal
// formats as well as equal pixels.
QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a toggle should look like: the picture of its state over the window's background.
QImage expectedPicture(const QWidget *toggle, int index)
{
    // The same format that pixels() converts to, so the result can be compared directly with what
    // shown() returns.
    QImage image(OnOffImages::size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined contents. The fill gives any pixel the picture leaves
    // uncovered the toggle's window colour, as it would be on screen.
    image.fill(toggle->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, OnOffImages::image(index, 1.0));
    return image;
}

// grab() renders the widget into a pixmap even when the window was never shown, so tests can check
// pictures without calling showActive() first.
QImage shown(QWidget *toggle)
{
    return pixels(toggle->grab());
}

// The value as the controls show it, read from the controls alone.
LobbyOptions shownBy(const Fixture &fixture)
{
    LobbyOptions options;
    // Stays -1 when none of the three radio buttons is checked, which is also how a stored value
    // with no notice choice is written. Comparisons with such a value therefore work without a
    // special case.
    options.show = -1;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("radio_show%1").arg(i);
        if (fixture.child<QRadioButton>(name.toLatin1().constData())->isChecked())
            options.show = i;
    }
    // Paired by index with toggleNames, so both lists must keep the same order and length. A name
    // added there without a field here would make the loop below read past the end of this array.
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
    // Only tag 1 counts as on. A toggle that kept a raw tag such as 5 would read as off here and
    // fail the comparison.
    for (int i = 0; i < int(std::size(toggleNames)); ++i)
        options.*fields[i] = fixture.toggle(toggleNames[i])->tag() == 1;
    options.textcolor = fixture.child<ColorButton>("textcolor")->color();
    options.actioncolor = fixture.child<ColorButton>("actioncolor")->color();
    // For an editable combo box currentText() is the text in its edit line, so typed text that is
    // not in the list is seen as well.
    options.textfont = fixture.combo("combo_fonts")->currentText();
    options.textsize = fixture.combo("textsize")->currentText();
    options.boxtextsize = fixture.combo("boxtextsize")->currentText();
    return options;
}

// The value of a window that nothing has touched.
LobbyOptions initialOptions()
{
    // The font is named outright; every other field keeps what a default LobbyOptions holds.
    LobbyOptions options;
    options.textfont = QStringLiteral("MS Sans Serif");
    return options;
}

// Opens the button's palette with a real click and picks a swatch by its index in palette order: 0
// is 0x000000, 1 is 0x8080FF, 5 is 0x8000FF. A failed QVERIFY returns from this helper only, so
// the test has to ask afterwards whether anything failed.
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
        // Reaches the toggle through the label whose buddy it is, so the click lands on the text
        // and not on the picture.
        OnOffToggle *toggle = fixture.toggle("image_tourneyalert1");
        for (QLabel *label : options.findChildren<QLabel *>()) {
            if (label->buddy() == toggle)
                QTest::mouseClick(label, Qt::LeftButton);
        }
    } else if (edit == QLatin1String("toggle key")) {
        OnOffToggle *toggle = fixture.toggle("image_updates");
        // Key events act on the focused widget, so this edit relies on the window having been
        // shown and activated by the caller.
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
    } else if (edit == QLatin1String("setimage off")) {
        // The name differs in case from the toggle's object name, and setimage must still find it
        // and return true.
        QVERIFY(options.setimage(QStringLiteral("IMAGE_LobbyChat1"), 0));
    } else if (edit == QLatin1String("setimage on")) {
        // Any non-zero tag has to turn the toggle on. The row expects sentwithenter1 to be true,
        // and shownBy() accepts only tag 1, so the 5 must end up stored as 1.
        QVERIFY(options.setimage(QStringLiteral("image_sentwithenter1"), 5));
    } else if (edit == QLatin1String("setimage same")) {
        // This toggle starts with tag 1. The call still returns true because the toggle was found,
        // but nothing changes and the row expects no signal.
        QVERIFY(options.setimage(QStringLiteral("image_pmalert1"), 1));
    } else if (edit == QLatin1String("setimage unknown")) {
        // An unknown name is reported by a false return, and the row expects the value to stay as
        // it was.
        QVERIFY(!options.setimage(QStringLiteral("image_nosuchthing"), 0));
    } else if (edit == QLatin1String("radio click")) {
        // On the label's first letters: the row is wider than the part that takes clicks.
        auto *none = fixture.child<QRadioButton>("radio_show2");
        // One widget height in from the left and halfway down: for a button 20 pixels high that is
        // the point (20, 10).
        QTest::mouseClick(none, Qt::LeftButton, {}, QPoint(none->height(), none->height() / 2));
    } else if (edit == QLatin1String("radio key")) {
        auto *first = fixture.child<QRadioButton>("radio_show0");
        first->setFocus();
        // The arrow key moves the choice from the first button to the next one in the group, so
        // the row expects show to become 1.
        QTest::keyClick(first, Qt::Key_Down);
    } else if (edit == QLatin1String("radio same")) {
        auto *all = fixture.child<QRadioButton>("radio_show0");
        // The first button is already checked in an untouched window, so this click must leave the
        // value alone and give no signal.
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(all->height(), all->height() / 2));
    } else if (edit == QLatin1String("text colour")) {
        pickColour(fixture, "textcolor", 5);
    } else if (edit == QLatin1String("action colour")) {
        pickColour(fixture, "actioncolor", 1);
    } else if (edit == QLatin1String("text colour same")) {
        // Swatch 0 is black, the colour the text already has. Choosing the current colour again
        // must not count as a change.
        pickColour(fixture, "textcolor", 0);
    } else if (edit == QLatin1String("text size picked")) {
        // The row expects "12" at index 2, so it depends on the order of the sizes in the list.
        fixture.combo("textsize")->setCurrentIndex(2);
    } else if (edit == QLatin1String("box size typed")) {
        QLineEdit *line = fixture.combo("boxtextsize")->lineEdit();
        // Selecting the old text first makes the typed digit replace it instead of being added to
        // it. A single digit is a single text change, which the row's count of one signal relies
        // on.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("9"));
    } else if (edit == QLatin1String("font typed")) {
        // Sets the whole text in one step, so it gives one change, where typing the name key by
        // key would give one for each letter.
        fixture.combo("combo_fonts")->setEditText(QStringLiteral("Typed Typeface"));
    } else if (edit == QLatin1String("applySettings")) {
        options.applySettings(unusualOptions());
    } else if (edit == QLatin1String("applySettings same")) {
        // Loads the value the window already holds. The row starts from unusualOptions(), so an
        // equal load is tried on a window that is not at its defaults.
        options.applySettings(options.options());
    } else if (edit == QLatin1String("applySettings past last")) {
        LobbyOptions stored = unusualOptions();
        // One more than the last choice would do as well; choices run from 0 to 2, and the row
        // expects 7 to be brought down to 2.
        stored.show = 7;
        options.applySettings(stored);
    } else if (edit == QLatin1String("Restore")) {
        QTest::mouseClick(fixture.child<QToolButton>("button_restore"), Qt::LeftButton);
    } else {
        // Catches a row whose edit name matches no branch, which would otherwise pass as an edit
        // that changes nothing.
        QFAIL(qPrintable(QStringLiteral("no edit ") + edit));
    }
}

} // namespace

// Lets a LobbyOptions travel inside a QVariant, which the data columns, QFETCH and the arguments
// recorded by QSignalSpy all need. It has to stand at global scope and before the first of those
// uses.
Q_DECLARE_METATYPE(LobbyOptions)

class TestOptionsValues : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheValuesBeforeAnyLoad();
    // Qt Test runs the private slots in the order declared and takes the rows of a test from the
    // slot of the same name ending in _data. Each test builds its own Fixture, so no window state
    // passes from one test or row to the next.
    void everyEditChangesTheValueAndSaysSo_data();
    void everyEditChangesTheValueAndSaysSo();
    void toggleClickFlipsTagAndPicture_data();
    void toggleClickFlipsTagAndPicture();
    void togglesWorkFromTheKeyboard();
    void setimageFindsToggleWithoutRegardToCase();
    void applySettingsRoundTrip_data();
    void applySettingsRoundTrip();
    void paletteHoldsTwentyColoursInOrder();
    void paletteWorksFromTheKeyboard();
    void otherOpensTheFullColourDialog();
};

void TestOptionsValues::startsWithTheValuesBeforeAnyLoad()
{
    Fixture fixture;
    QCOMPARE(fixture.options.windowTitle(), QStringLiteral("Options"));
    // Qt::Tool is made of several bits and testFlag() wants all of them, so a plain Qt::Dialog
    // window would not pass.
    QVERIFY(fixture.options.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(fixture.child<QLabel>("label_heading")->text(), QStringLiteral("Vid Urovu Options"));

    const LobbyOptions expected = initialOptions();
    // The value is compared in three ways, through currentOptions(), through options() and from
    // the controls, so that a stored copy out of step with the screen is noticed.
    QCOMPARE(fixture.options.currentOptions(), expected);
    QCOMPARE(fixture.options.options(), expected);
    QCOMPARE(shownBy(fixture), expected);
    QVERIFY(fixture.child<QRadioButton>("radio_show0")->isChecked());
    // The font box is expected to offer one entry for each family the system reports, so the
    // number varies with the machine and is not written out.
    QCOMPARE(fixture.combo("combo_fonts")->count(), QFontDatabase::families().size());
    // Nothing is applied before a load.
    QCOMPARE(pointSizes(fixture.allViews()), repeated(startSize, 5));
}

void TestOptionsValues::everyEditChangesTheValueAndSaysSo_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("fromUnusual"); // the window holds unusualOptions() before the edit
    QTest::addColumn<LobbyOptions>("expected");
    QTest::addColumn<int>("emitted"); // how many optionsChanged the edit gives

    const LobbyOptions initial = initialOptions();
    // Copies the initial value and applies one change to the copy, so a row states only the field
    // its edit should alter. Any other field that moved would make the comparison fail.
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
    // Rows with a count of 0 check that an edit with no effect stays silent, not just that the
    // value is unchanged.
    QTest::newRow("setimage same") << "setimage same" << false << initial << 0;
    QTest::newRow("setimage unknown") << "setimage unknown" << false << initial << 0;
    QTest::newRow("radio click") << "radio click" << false
                                 << changed([](LobbyOptions &o) { o.show = 2; }) << 1;
    QTest::newRow("radio key") << "radio key" << false
                               << changed([](LobbyOptions &o) { o.show = 1; }) << 1;
    QTest::newRow("radio same") << "radio same" << false << initial << 0;
    // Colour values keep red in the lowest byte, so 0x8000FF is red 255, green 0, blue 128.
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
    QTest::newRow("applySettings") << "applySettings" << false << unusualOptions() << 1;
    // A load always tells, even when it changes nothing.
    QTest::newRow("applySettings same") << "applySettings same" << true << unusualOptions() << 1;
    LobbyOptions lastChoice = unusualOptions();
    // The loaded 7 must be held, shown and reported as 2, the last choice, while all other fields
    // arrive as given.
    lastChoice.show = 2;
    QTest::newRow("applySettings past last")
        << "applySettings past last" << false << lastChoice << 1;

    // Restore leaves the log and the two enter-alert toggles as they are.
    LobbyOptions restored = initial;
    restored.pmlog = false;
    restored.lobbyalerts = false;
    restored.lobbyalertssound = false;
    // Starts from unusualOptions(), so every field outside those three has to return to its
    // initial value, and all of that together gives one signal rather than one for each field.
    QTest::newRow("Restore") << "Restore" << true << restored << 1;
    // Unlike a load, Restore is silent when the window already holds the values it would set.
    QTest::newRow("Restore at defaults") << "Restore" << false << initial << 0;
}

void TestOptionsValues::everyEditChangesTheValueAndSaysSo()
{
    QFETCH(QString, edit);
    QFETCH(bool, fromUnusual);
    QFETCH(LobbyOptions, expected);
    QFETCH(int, emitted);
    Fixture fixture;
    // The keyboard edits need an active window, and the colour edits need the palette popup to be
    // visible.
    fixture.showActive();
    // Done before the spy exists, because this load gives an optionsChanged of its own that must
    // not be counted for the edit.
    if (fromUnusual)
        fixture.options.applySettings(unusualOptions());

    QSignalSpy changes(&fixture.options, &TOptions::optionsChanged);
    // Whoever hears optionToggled reads the value already changed.
    QList<bool> heardOnToggle;
    connect(&fixture.options, &TOptions::optionToggled, &fixture.options,
            [&](const QString &name, int tag) {
                // Runs while the signal is being delivered, so it sees the state at that moment.
                // An emission before the tag was stored would add false here.
                heardOnToggle.append(fixture.options.tag(name) == tag);
            });
    performEdit(fixture, edit);
    // A failed check inside performEdit() leaves only that function. Without this the comparisons
    // below would run on a half-done edit and hide the first cause.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(fixture.options.options(), expected);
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
    // The signal carries the whole new value, and an edit that gives one must carry the final
    // state, not a step on the way to it.
    for (const QList<QVariant> &change : changes)
        QCOMPARE(change.at(0).value<LobbyOptions>(), expected);
    // Also holds when the list is empty, as for edits that touch no toggle; it checks the timing
    // of the signal, not that one was given.
    QVERIFY(!heardOnToggle.contains(false));
}

void TestOptionsValues::toggleClickFlipsTagAndPicture_data()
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
    // The toggle's object name doubles as the row name, so a failure report shows at once which
    // toggle it concerns.
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromUtf8(row.label)
                                << row.tag;
}

void TestOptionsValues::toggleClickFlipsTagAndPicture()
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
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), label);

    // The label beside the picture names it.
    bool labelled = false;
    // One label must meet both conditions. The right text on one label and the buddy link on
    // another would not do.
    for (const QLabel *caption : fixture.options.findChildren<QLabel *>())
        labelled = labelled || (caption->buddy() == toggle && caption->text() == label);
    QVERIFY(labelled);

    QSignalSpy toggled(&fixture.options, &TOptions::optionToggled);
    int expected = initialTag;
    // Two clicks cover both directions. For a toggle that starts at 1 the tag goes 1, 0, 1, with
    // picture, accessible state and signal checked on the way.
    for (int click = 0; click < 2; ++click) {
        QCOMPARE(fixture.options.tag(name), expected);
        QCOMPARE(shown(toggle), expectedPicture(toggle, expected));
        // The accessible object was fetched once before the loop, so this also checks that it
        // follows the toggle's state and does not keep the first one.
        QCOMPARE(accessible->state().checked, expected == 1);
        QTest::mouseClick(toggle, Qt::LeftButton);
        expected = 1 - expected;
        QCOMPARE(fixture.options.tag(name), expected);
        QCOMPARE(shown(toggle), expectedPicture(toggle, expected));
        // Exactly one signal for each click; the one just added must carry the toggle's name and
        // its new tag.
        QCOMPARE(toggled.size(), click + 1);
        QCOMPARE(toggled.last(), QVariantList({name, expected}));
    }
    QCOMPARE(fixture.options.tag(name), initialTag);
    // The two pictures differ, and each is sharp at twice the pixel density.
    QVERIFY(pixels(OnOffImages::image(0, 1.0)) != pixels(OnOffImages::image(1, 1.0)));
    // The 26 by 20 picture at ratio 2.0 has 52 by 40 real pixels, so it is not the small picture
    // under another ratio.
    QCOMPARE(OnOffImages::image(1, 2.0).size(), QSize(52, 40));
}

void TestOptionsValues::togglesWorkFromTheKeyboard()
{
    Fixture fixture;
    // Without an active window setFocus() would not give the toggle the focus that the check below
    // asks for.
    fixture.showActive();
    OnOffToggle *toggle = fixture.toggle("image_pmlog");
    // Strong focus means the toggle can be reached both with Tab and by a click.
    QCOMPARE(toggle->focusPolicy(), Qt::StrongFocus);
    toggle->setFocus();
    QVERIFY(toggle->hasFocus());
    QCOMPARE(toggle->tag(), 1);
    // Space, Return and Enter each flip the toggle once, so the tag runs from 1 to 0, back to 1
    // and to 0 again.
    QTest::keyClick(toggle, Qt::Key_Space);
    QCOMPARE(toggle->tag(), 0);
    QTest::keyClick(toggle, Qt::Key_Return);
    QCOMPARE(toggle->tag(), 1);
    QTest::keyClick(toggle, Qt::Key_Enter);
    QCOMPARE(toggle->tag(), 0);
    QVERIFY(!fixture.options.pmlog());
    // Return and Enter must be used up by the toggle and not close the window.
    QVERIFY(fixture.options.isVisible());

    // Its label is a second place to click.
    QLabel *caption = nullptr;
    for (QLabel *label : fixture.options.findChildren<QLabel *>()) {
        if (label->buddy() == toggle)
            caption = label;
    }
    QVERIFY(caption);
    QTest::mouseClick(caption, Qt::LeftButton);
    // The three keys left the tag at 0, so one click on the label brings it back to 1.
    QCOMPARE(toggle->tag(), 1);
}

void TestOptionsValues::setimageFindsToggleWithoutRegardToCase()
{
    Fixture fixture;
    QVERIFY(fixture.options.setimage(QStringLiteral("IMAGE_LobbyChat1"), 0));
    QCOMPARE(fixture.options.tag(QStringLiteral("image_lobbychat1")), 0);
    QVERIFY(!fixture.options.lobbychat1());
    OnOffToggle *lobbyChat = fixture.toggle("image_lobbychat1");
    // A tag set from code must repaint the picture just as a click does.
    QCOMPARE(shown(lobbyChat), expectedPicture(lobbyChat, 0));
    QVERIFY(fixture.options.setimage(QStringLiteral("image_sentwithenter1"), 1));
    QVERIFY(fixture.options.sentwithenter1());

    const LobbyOptions before = fixture.options.currentOptions();
    QVERIFY(!fixture.options.setimage(QStringLiteral("image_nosuchthing"), 0));
    // An unknown name gives -1, which keeps it apart from 0, the tag of a toggle that is off.
    QCOMPARE(fixture.options.tag(QStringLiteral("image_nosuchthing")), -1);
    QCOMPARE(fixture.options.currentOptions(), before);
}

void TestOptionsValues::applySettingsRoundTrip_data()
{
    QTest::addColumn<LobbyOptions>("stored");
    QTest::addColumn<LobbyOptions>("expected");

    const LobbyOptions defaults;
    QTest::newRow("defaults") << defaults << defaults;
    const LobbyOptions unusual = unusualOptions();
    QTest::newRow("every value changed") << unusual << unusual;

    // Neither of these values is a plain red, green and blue triple. Both must come back bit for
    // bit, not turned into the colour they would be drawn with.
    LobbyOptions systemColours = unusual;
    systemColours.show = 2;
    systemColours.textcolor = 0x80000008;   // the window text colour
    systemColours.actioncolor = 0x1FFFFFFF; // no colour
    QTest::newRow("system colours kept as values") << systemColours << systemColours;

    // -1 is kept and leaves every radio button unchecked, while the 7 in the last row is brought
    // down to 2. The two ends of the range are thus treated differently.
    LobbyOptions noChoice = defaults;
    noChoice.show = -1;
    QTest::newRow("no notice choice") << noChoice << noChoice;

    LobbyOptions above = defaults;
    above.show = 7;
    LobbyOptions none = defaults;
    none.show = 2;
    QTest::newRow("choice above the last") << above << none;
}

void TestOptionsValues::applySettingsRoundTrip()
{
    QFETCH(LobbyOptions, stored);
    QFETCH(LobbyOptions, expected);
    Fixture fixture;
    // From a window whose controls hold something else, so every control must be set.
    LobbyOptions other = unusualOptions();
    // Without these two changes the row that stores unusualOptions() would load the same value
    // twice and could not show that the second load sets the choice and the text colour.
    other.show = 0;
    other.textcolor = 0x00FF00;
    fixture.options.applySettings(other);

    // The second load must replace all of the first; a field that it skipped would still hold the
    // value from the other load.
    fixture.options.applySettings(stored);
    QCOMPARE(fixture.options.currentOptions(), expected);
    QCOMPARE(fixture.options.showChoice(), expected.show);
    QCOMPARE(fixture.options.textColor(), expected.textcolor);
    QCOMPARE(fixture.options.actionColor(), expected.actioncolor);
    QCOMPARE(fixture.options.pmlog(), expected.pmlog);
    QCOMPARE(fixture.options.tourneyalert1(), expected.tourneyalert1);
    for (const char *name : toggleNames) {
        OnOffToggle *toggle = fixture.toggle(name);
        // Compares each picture with the toggle's own tag. The tags themselves are covered by the
        // currentOptions() comparison above, so together they tie the picture to the loaded value.
        QCOMPARE(shown(toggle), expectedPicture(toggle, toggle->tag()));
    }
}

void TestOptionsValues::paletteHoldsTwentyColoursInOrder()
{
    // Listed row by row, four to a row, with red in the lowest byte: the last one, 0x0052A4, is
    // red A4, green 52, blue 00.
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
        // The index runs along the rows: swatch 5 sits in row 1, column 1, and swatch 19 in row 4,
        // column 3.
        QWidget *swatch = grid->itemAtPosition(i / 4, i % 4)->widget();
        QCOMPARE(swatch->property("colorValue").toUInt(), partOrder[i]);
        QVERIFY(!swatch->accessibleName().isEmpty());
        QVERIFY(!swatch->toolTip().isEmpty());
        names.append(swatch->accessibleName());
        // The swatch shows its own colour at its centre.
        const QImage shown = swatch->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.rect().center()).rgb(), colorFromValue(partOrder[i]).rgb());
    }
    // A set drops duplicates, so a size of 20 means no two swatches share a name and a screen
    // reader can tell them apart.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 20);
    // The ampersand marks the letter that serves as the keyboard shortcut.
    QCOMPARE(palette->otherButton()->text(), QStringLiteral("&Other"));

    QTest::mouseClick(palette->swatches().at(5), Qt::LeftButton);
    QVERIFY(!palette->isVisible());
    QCOMPARE(fixture.options.textColor(), 0x8000FFu);
    // The two colour buttons are independent: picking a text colour leaves the action colour at
    // black.
    QCOMPARE(fixture.options.actionColor(), 0u);
    // The button also says its colour in words, for users who cannot see it.
    QVERIFY(button->accessibleDescription().contains(ColorPalette::colorName(5)));
}

void TestOptionsValues::paletteWorksFromTheKeyboard()
{
    Fixture fixture;
    fixture.showActive();
    auto *button = fixture.child<ColorButton>("actioncolor");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    ColorPalette *palette = button->palettePopup();
    QVERIFY(palette->isVisible());
    // Retries until the focus has arrived, since it may only move once the event loop has run.
    QTRY_COMPARE(QApplication::focusWidget(), palette->swatches().at(0));

    // Right, then down a row: the sixth colour.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Each key goes to the widget that has the focus by then. Right moves from swatch 0 to 1, and
    // Down adds a row of four, giving 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), palette->swatches().at(5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!palette->isVisible());
    QCOMPARE(fixture.options.actionColor(), 0x8000FFu);

    // Opening again starts at the chosen colour; Escape leaves it unchanged.
    QTest::mouseClick(button, Qt::LeftButton);
    // The palette must take its starting swatch from the button's present colour, so the focus is
    // expected on 5 and no longer on 0.
    QTRY_COMPARE(QApplication::focusWidget(), palette->swatches().at(5));
    QVERIFY(palette->swatches().at(5)->isChecked());
    // Only the chosen colour may be marked; black was the checked one when the palette opened the
    // first time.
    QVERIFY(!palette->swatches().at(0)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!palette->isVisible());
    QCOMPARE(fixture.options.actionColor(), 0x8000FFu);
}

void TestOptionsValues::otherOpensTheFullColourDialog()
{
    Fixture fixture;
    fixture.showActive();
    auto *button = fixture.child<ColorButton>("textcolor");
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button->palettePopup()->otherButton(), Qt::LeftButton);
    QColorDialog *dialog = nullptr;
    // The assignment sits inside the condition so that each retry searches again and the pointer
    // is set once the dialog exists. This works only because the click returns while the dialog is
    // still open.
    QTRY_VERIFY((dialog = fixture.options.findChild<QColorDialog *>()) != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    // Ends the dialog as its OK button would, so the colour set just before becomes the chosen
    // one.
    dialog->accept();
    // Red 0x12 goes to the lowest byte and blue 0x56 to the highest, so the bytes appear reversed
    // against the QColor arguments.
    QCOMPARE(fixture.options.textColor(), 0x563412u);
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestOptionsValues)
#include "tst_optionsvalues.moc"
