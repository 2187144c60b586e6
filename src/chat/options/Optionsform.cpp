/*
 * Builds the options window and keeps its controls, the option values and the fonts of other
 * widgets in step. The controls show the choices, while m_options holds the values that the
 * getters return and optionsChanged carries. A user's edit reaches m_options through a control's
 * signal; applySettings goes the other way, filling the controls first and reading the values back
 * from them. While code fills the controls, m_updatingControls or blocked signals keep the
 * handlers from reporting each step. Changes take effect at once, and Done writes them to the
 * settings file.
 */
#include "Optionsform.h"

#include "ColorButton.h"
#include "OnOffToggle.h"
#include "PaintedIcon.h"
#include "PictureButton.h"
#include "SettingsStore.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The toggles in the order they are shown, with their labels and the values they start with
// before any settings are loaded.
struct ToggleSpec
{
    // Becomes the toggle's object name, by which toggleIndex finds it again.
    const char *name;
    // Untranslated text, marked for translation in the table and translated when the constructor
    // builds the label.
    const char *label;
    bool initiallyOn;
    // The value this toggle stands for, so one loop can read or write all toggles without a case
    // for each name.
    bool LobbyOptions::*field;
};
// An entry's position is also its grid row and its index in m_toggles; code that goes from a
// toggle to its field relies on the two lists having the same order.
const ToggleSpec toggleSpecs[] = {
    {"image_flashfriends1", QT_TRANSLATE_NOOP("TOptions", "Sound on Friends Arrival"), true,
     &LobbyOptions::flashfriends1},
    {"image_pmalert1", QT_TRANSLATE_NOOP("TOptions", "Private Message Alert"), true,
     &LobbyOptions::pmalert1},
    {"image_pmsound1", QT_TRANSLATE_NOOP("TOptions", "Sound on Private Message"), true,
     &LobbyOptions::pmsound1},
    {"image_sentwithenter1", QT_TRANSLATE_NOOP("TOptions", "PM's Sent with \"Enter\" key"), false,
     &LobbyOptions::sentwithenter1},
    {"image_pmlog", QT_TRANSLATE_NOOP("TOptions", "Private Message Log"), true,
     &LobbyOptions::pmlog},
    {"image_lobbyalerts", QT_TRANSLATE_NOOP("TOptions", "Enter Lobby Alerts"), true,
     &LobbyOptions::lobbyalerts},
    {"image_lobbyalertssound", QT_TRANSLATE_NOOP("TOptions", "Sound on Enter Lobby Alerts"), true,
     &LobbyOptions::lobbyalertssound},
    {"image_acceptinvites1", QT_TRANSLATE_NOOP("TOptions", "Accept Invitations"), true,
     &LobbyOptions::acceptinvites1},
    {"image_tourneyalert1", QT_TRANSLATE_NOOP("TOptions", "Tournament Alert"), false,
     &LobbyOptions::tourneyalert1},
    {"image_lobbychat1", QT_TRANSLATE_NOOP("TOptions", "Show Lobby Chat"), true,
     &LobbyOptions::lobbychat1},
    {"image_updates", QT_TRANSLATE_NOOP("TOptions", "Automatic Updates"), true,
     &LobbyOptions::updates},
};
constexpr int toggleCount = int(std::size(toggleSpecs));

// Restore sets these toggles and leaves the log and the two enter-alert toggles as they are.
const char *const restoredOn[] = {"image_flashfriends1",  "image_pmalert1",   "image_pmsound1",
                                  "image_acceptinvites1", "image_lobbychat1", "image_updates"};
// Names in both restore lists must occur in toggleSpecs: button_restoreClick hands the index found
// straight to setToggle, which does not check for -1.
const char *const restoredOff[] = {"image_sentwithenter1", "image_tourneyalert1"};

// Sizes stay text throughout, as the boxes are editable; applyPointSize turns them into numbers
// when a font needs one.
const QString defaultSize = QStringLiteral("8");
const QString defaultTypeface = QStringLiteral("MS Sans Serif");

QComboBox *makeCombo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    // Typed text is a value, not a new list entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    return combo;
}

// Sets an editable box's text without raising its change event, selecting the list entry
// that matches it exactly, if any.
void setComboText(QComboBox *combo, const QString &text)
{
    // With the signal blocked, neither the change handlers nor takeText run, so callers must
    // update the fonts and m_options themselves.
    const QSignalBlocker blocker(combo);
    // The index goes first because setting it replaces the edit text. For "11", which is not in
    // the size list, the index becomes -1 and clears the box, and the next line then puts "11" in.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setEditText(text);
    // A long name shows its beginning, not its end.
    combo->lineEdit()->setCursorPosition(0);
}

} // namespace

TOptions::TOptions(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(tr("Options"));

    auto *heading = new QLabel(tr("Vid Urovu Options"), this);
    heading->setObjectName(QStringLiteral("label_heading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    heading->setFont(headingFont);

    auto *toggleGrid = new QGridLayout;
    toggleGrid->setHorizontalSpacing(8);
    toggleGrid->setVerticalSpacing(6);
    for (int i = 0; i < toggleCount; ++i) {
        const ToggleSpec &toggleEntry = toggleSpecs[i];
        const QString label = tr(toggleEntry.label);
        auto *toggle = new OnOffToggle(QString::fromLatin1(toggleEntry.name), label, this);
        toggle->setTag(toggleEntry.initiallyOn ? 1 : 0);
        // Uses clicked, not toggled: a state set by code through setTag raises no clicked, so only
        // user actions, and clicks passed on from the caption, reach the handler.
        connect(toggle, &OnOffToggle::clicked, this,
                [this, toggle] { image_flashfriends1Click(toggle); });
        auto *caption = new QLabel(label, this);
        // The event filter follows this link to find which toggle a clicked caption belongs to.
        caption->setBuddy(toggle);
        // The label is the larger target, as with a check box.
        caption->installEventFilter(this);
        toggleGrid->addWidget(toggle, i, 0);
        toggleGrid->addWidget(caption, i, 1);
        m_toggles.append(toggle);
    }
    // An empty row after the last toggle takes up spare height, so the toggles stay together at
    // the top.
    toggleGrid->setRowStretch(toggleCount, 1);

    radiogroup_show = new QGroupBox(tr("Join/Disconnect Notices"), this);
    radiogroup_show->setObjectName(QStringLiteral("radiogroup_show"));
    m_showButtons = new QButtonGroup(this);
    auto *showLayout = new QVBoxLayout(radiogroup_show);
    const QString showItems[] = {tr("Show All"), tr("Show Only Friends"), tr("Show None")};
    for (int i = 0; i < int(std::size(showItems)); ++i) {
        auto *item = new QRadioButton(showItems[i], radiogroup_show);
        item->setObjectName(QStringLiteral("radio_show%1").arg(i));
        // The button's id is the value kept in LobbyOptions::show: 0 for all, 1 for friends only,
        // 2 for none.
        m_showButtons->addButton(item, i);
        showLayout->addWidget(item);
    }
    // Checked before the handler is connected, as m_options is not filled until the end of the
    // constructor.
    m_showButtons->button(0)->setChecked(true);
    connect(m_showButtons, &QButtonGroup::idToggled, this, &TOptions::radiogroup_showChange);

    textcolor = new ColorButton(QStringLiteral("textcolor"), tr("Text Color"), this);
    actioncolor = new ColorButton(QStringLiteral("actioncolor"), tr("Action Color"), this);
    connect(textcolor, &ColorButton::colorChanged, this,
            [this](quint32 color) { colorChange(&LobbyOptions::textcolor, color); });
    connect(actioncolor, &ColorButton::colorChanged, this,
            [this](quint32 color) { colorChange(&LobbyOptions::actioncolor, color); });
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(textcolor);
    colorRow->addWidget(actioncolor);

    const QStringList sizes = {QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                               QStringLiteral("14")};
    textsize = makeCombo(QStringLiteral("textsize"), sizes, this);
    boxtextsize = makeCombo(QStringLiteral("boxtextsize"), sizes, this);
    combo_fonts = makeCombo(QStringLiteral("combo_fonts"), QFontDatabase::families(), this);
    // Together with the size policy below, this keeps a long installed font name from widening the
    // whole window.
    combo_fonts->setMinimumContentsLength(16);
    combo_fonts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setComboText(textsize, defaultSize);
    setComboText(boxtextsize, defaultSize);
    setComboText(combo_fonts, defaultTypeface);
    textsize->setToolTip(tr("Point size of the room chat and the tournament chat"));
    boxtextsize->setToolTip(
        tr("Point size of the lists, the rooms, the news and the lobby-wide chat"));
    combo_fonts->setToolTip(tr("Typeface of the chats and the information boxes"));
    connect(textsize, &QComboBox::currentTextChanged, this, &TOptions::textsizeChange);
    connect(boxtextsize, &QComboBox::currentTextChanged, this, &TOptions::boxtextsizeChange);
    connect(combo_fonts, &QComboBox::currentTextChanged, this, &TOptions::combo_fontsChange);

    auto *textForm = new QFormLayout;
    textForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The buddy link lets the letter marked with & in a caption move focus to its box.
    auto addRow = [textForm, this](const QString &caption, QComboBox *combo) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(combo);
        textForm->addRow(label, combo);
    };
    addRow(tr("Text &Size"), textsize);
    addRow(tr("&Info Boxes Text Size"), boxtextsize);
    addRow(tr("Text &Font"), combo_fonts);

    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(radiogroup_show);
    rightColumn->addLayout(colorRow);
    rightColumn->addLayout(textForm);
    rightColumn->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(18);
    columns->addLayout(toggleGrid);
    columns->addLayout(rightColumn, 1);

    button_resetpm = new QPushButton(tr("Reset PM Location Settings"), this);
    button_resetpm->setObjectName(QStringLiteral("button_resetpm"));
    button_resetpm->setToolTip(tr("Open private message windows at their first places again"));
    button_resetlobbylocation = new QPushButton(tr("Reset Lobby Location Settings"), this);
    button_resetlobbylocation->setObjectName(QStringLiteral("button_resetlobbylocation"));
    button_resetlobbylocation->setToolTip(tr("Put the lobby window back at its first place"));
    button_edit = new PictureButton(QStringLiteral("button_edit"), paintedIcon(drawProfileIcon),
                                    tr("Edit My Profile"), tr("Edit my profile"), this);
    button_restore = new PictureButton(
        QStringLiteral("button_restore"), paintedIcon(drawRestoreIcon), tr("Restore Defaults"),
        tr("Restore the default colours, text and window layout"), this);
    button_done = new PictureButton(QStringLiteral("button_done"), paintedIcon(drawDoneIcon),
                                    tr("Done"), tr("Save the options and close"), this);
    // Dialog push buttons are otherwise auto-default, and Enter typed in one of the text boxes
    // could press one of them.
    for (QPushButton *button : {button_resetpm, button_resetlobbylocation})
        button->setAutoDefault(false);
    connect(button_resetpm, &QPushButton::clicked, this, &TOptions::button_resetpmClick);
    connect(button_resetlobbylocation, &QPushButton::clicked, this,
            &TOptions::button_resetlobbylocationClick);
    connect(button_edit, &QToolButton::clicked, this, &TOptions::button_editClick);
    connect(button_restore, &QToolButton::clicked, this, &TOptions::button_restoreClick);
    connect(button_done, &QToolButton::clicked, this, &TOptions::button_doneClick);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(button_resetpm);
    buttonRow->addWidget(button_resetlobbylocation);
    buttonRow->addStretch(1);
    buttonRow->addWidget(button_edit);
    buttonRow->addWidget(button_restore);
    buttonRow->addWidget(button_done);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addLayout(columns);
    layout->addSpacing(6);
    layout->addLayout(buttonRow);
    // The window takes the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Down the toggles, across the choices and boxes, then the buttons.
    QList<QWidget *> order(m_toggles.begin(), m_toggles.end());
    // Tab order follows the order of creation by default, which does not match the layout, so the
    // whole chain is built here and linked pair by pair below.
    for (QAbstractButton *item : m_showButtons->buttons())
        order.append(item);
    order += {textcolor,
              actioncolor,
              textsize,
              boxtextsize,
              combo_fonts,
              button_resetpm,
              button_resetlobbylocation,
              button_edit,
              button_restore,
              button_done};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The value starts as the controls show it; their typeface is one LobbyOptions{} leaves empty.
    m_options = valuesShown();
}

// Names the widgets whose fonts follow the size and typeface boxes. The lists are only stored:
// widgets given after applySettings keep their fonts until the next change or restore, so set them
// first.
void TOptions::setTargets(const QList<QWidget *> &textSizeViews,
                          const QList<QWidget *> &boxSizeViews, const QList<QWidget *> &fontViews)
{
    // Guarded pointers turn null when a widget is destroyed, and the font methods skip those, so
    // the lists need no upkeep as widgets go away.
    auto guarded = [](const QList<QWidget *> &views) {
        return QList<QPointer<QWidget>>(views.begin(), views.end());
    };
    m_textSizeViews = guarded(textSizeViews);
    m_boxSizeViews = guarded(boxSizeViews);
    m_fontViews = guarded(fontViews);
}

// Finds a toggle by its object name in any letter case; -1 means there is none, and callers taking
// names from outside must check for it.
int TOptions::toggleIndex(const QString &name) const
{
    for (int i = 0; i < toggleCount; ++i) {
        if (m_toggles[i]->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Changes the control and the value together but tells nobody; callers finish with
// publishIfChanged. The index must be valid.
void TOptions::setToggle(int index, bool on)
{
    m_toggles[index]->setTag(on ? 1 : 0);
    m_options.*toggleSpecs[index].field = on;
}

// Sets a toggle by name from code: 0 is off, any other value is on. False means the name is
// unknown; true is returned even if the toggle already had that state, in which case no signal
// goes out.
bool TOptions::setimage(const QString &name, int value)
{
    const int index = toggleIndex(name);
    if (index < 0)
        return false;
    const LobbyOptions before = m_options;
    setToggle(index, value != 0);
    publishIfChanged(before);
    return true;
}

// Answers from m_options, not from the control; -1 means an unknown name, which differs from 0 for
// off.
int TOptions::tag(const QString &name) const
{
    const int index = toggleIndex(name);
    if (index < 0)
        return -1;
    return m_options.*toggleSpecs[index].field ? 1 : 0;
}

// This getter and those after it read m_options. While applySettings is filling the controls they
// still give the old values, and the new ones show all at once when it finishes.
bool TOptions::flashfriends1() const
{
    return m_options.flashfriends1;
}
bool TOptions::pmalert1() const
{
    return m_options.pmalert1;
}
bool TOptions::pmsound1() const
{
    return m_options.pmsound1;
}
bool TOptions::sentwithenter1() const
{
    return m_options.sentwithenter1;
}
bool TOptions::pmlog() const
{
    return m_options.pmlog;
}
bool TOptions::lobbyalerts() const
{
    return m_options.lobbyalerts;
}
bool TOptions::lobbyalertssound() const
{
    return m_options.lobbyalertssound;
}
bool TOptions::acceptinvites1() const
{
    return m_options.acceptinvites1;
}
bool TOptions::tourneyalert1() const
{
    return m_options.tourneyalert1;
}
bool TOptions::lobbychat1() const
{
    return m_options.lobbychat1;
}
bool TOptions::updates() const
{
    return m_options.updates;
}

// Can be -1 after settings with a negative choice were applied, which means that no notice option
// is selected.
int TOptions::showChoice() const
{
    return m_options.show;
}

quint32 TOptions::textColor() const
{
    return m_options.textcolor;
}

quint32 TOptions::actionColor() const
{
    return m_options.actioncolor;
}

// Moves only the radio buttons. Both applySettings and button_restoreClick call it with
// m_updatingControls set, so radiogroup_showChange ignores it and they set the value themselves.
void TOptions::setShowChoice(int choice)
{
    if (choice < 0) {
        // No choice at all: the group must stop enforcing one for a moment.
        if (QAbstractButton *checked = m_showButtons->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so the rule is lifted for
            // just that one call.
            m_showButtons->setExclusive(false);
            checked->setChecked(false);
            m_showButtons->setExclusive(true);
        }
        return;
    }
    // A choice past the end takes the last button: 5 becomes 2.
    m_showButtons->button(qMin(choice, 2))->setChecked(true);
}

// Loads a full set of options into the controls and the target widgets, then announces them once.
// The signal goes out even if nothing differs, so listeners can rely on it after each load.
void TOptions::applySettings(const LobbyOptions &options)
{
    {
        // Keeps the radio and colour handlers from reporting half-loaded settings. The flag
        // returns to its former value when the block ends, on an exception too.
        const QScopedValueRollback updating(m_updatingControls, true);
        setShowChoice(options.show);
        for (int i = 0; i < toggleCount; ++i)
            m_toggles[i]->setTag(options.*toggleSpecs[i].field ? 1 : 0);
        textcolor->setColor(options.textcolor);
        actioncolor->setColor(options.actioncolor);

        // The blocked signal would have run changefonts, so the typeface is applied directly,
        // without the check there for an installed name. An empty name empties the box but leaves
        // the widgets' typeface alone.
        setComboText(combo_fonts, options.textfont);
        if (!options.textfont.isEmpty())
            applyFamily(options.textfont);
        setComboText(textsize, options.textsize);
        applyPointSize(options.textsize, m_textSizeViews);
        setComboText(boxtextsize, options.boxtextsize);
        applyPointSize(options.boxtextsize, m_boxSizeViews);
    }
    // As shown: a choice past the last is the last one, a negative one is none.
    m_options = valuesShown();
    emit optionsChanged(m_options);
}

// Builds the options from the controls alone. The constructor and applySettings use it so that
// m_options starts out equal to what the user sees.
LobbyOptions TOptions::valuesShown() const
{
    LobbyOptions options;
    // With no button checked the id is -1, and this is stored as it is.
    options.show = m_showButtons->checkedId();
    for (int i = 0; i < toggleCount; ++i)
        options.*toggleSpecs[i].field = m_toggles[i]->tag() == 1;
    options.textcolor = textcolor->color();
    options.actioncolor = actioncolor->color();
    options.textfont = combo_fonts->currentText();
    options.textsize = textsize->currentText();
    options.boxtextsize = boxtextsize->currentText();
    return options;
}

// Compares the whole set against a copy taken before the change, so several changes lead to one
// signal, and changes that cancel out lead to none.
void TOptions::publishIfChanged(const LobbyOptions &before)
{
    if (m_options != before)
        emit optionsChanged(m_options);
}

// Serves all the toggles, not just the one it is named after; the position in m_toggles picks the
// field to write. m_options is updated before either signal, so a receiver that asks a getter sees
// the new state.
void TOptions::image_flashfriends1Click(OnOffToggle *toggle)
{
    // The button has already flipped its own state; the value follows, then others hear of it.
    m_options.*toggleSpecs[m_toggles.indexOf(toggle)].field = toggle->tag() == 1;
    emit optionToggled(toggle->objectName(), toggle->tag());
    emit optionsChanged(m_options);
}

void TOptions::radiogroup_showChange(int choice, bool checked)
{
    // The button left is unchecked too; only the one taken is the new value.
    if (m_updatingControls || !checked || choice == m_options.show)
        return;
    // Stored before the signal, so that receivers calling showChoice get the new choice.
    m_options.show = choice;
    emit optionsChanged(m_options);
}

// Shared by both colour buttons, with the field telling them apart. During a load or restore it
// does nothing, as those write m_options on their own.
void TOptions::colorChange(quint32 LobbyOptions::*field, quint32 color)
{
    if (m_updatingControls || m_options.*field == color)
        return;
    m_options.*field = color;
    emit optionsChanged(m_options);
}

// Stores a box's text as typed, with no check that it is a usable size or font. It needs no look
// at m_updatingControls because setComboText blocks the signal that leads here.
void TOptions::takeText(QString LobbyOptions::*field, const QComboBox *combo)
{
    const QString text = combo->currentText();
    if (m_options.*field == text)
        return;
    m_options.*field = text;
    emit optionsChanged(m_options);
}

// Runs while text is being typed, not only when it is complete. The target fonts change first, so
// they are already up to date when optionsChanged arrives.
void TOptions::textsizeChange()
{
    changetextsize();
    takeText(&LobbyOptions::textsize, textsize);
}

void TOptions::boxtextsizeChange()
{
    changeboxtextsize();
    takeText(&LobbyOptions::boxtextsize, boxtextsize);
}

void TOptions::combo_fontsChange()
{
    changefonts();
    // Any text counts as the value, an uninstalled or half-typed name too: Done writes it.
    takeText(&LobbyOptions::textfont, combo_fonts);
}

void TOptions::changetextsize()
{
    applyPointSize(textsize->currentText(), m_textSizeViews);
}

void TOptions::changeboxtextsize()
{
    applyPointSize(boxtextsize->currentText(), m_boxSizeViews);
}

void TOptions::changefonts()
{
    // Only a name that is one of the installed fonts counts; half-typed names change nothing.
    const int index = combo_fonts->findText(combo_fonts->currentText(), Qt::MatchFixedString);
    if (index >= 0)
        applyFamily(combo_fonts->itemText(index));
}

// Sets the point size on each view still alive. Text that gives no number changes nothing, so the
// widgets keep their last good size while the box is being edited.
void TOptions::applyPointSize(const QString &sizeText, const QList<QPointer<QWidget>> &views)
{
    const std::optional<int> size = settingsInteger(sizeText);
    // A font cannot be zero or fewer points high; such a size is as good as no number.
    if (!size || *size <= 0)
        return;
    for (QWidget *view : views) {
        if (!view)
            continue;
        // Starts from the view's own font and changes the size alone, so a widget in both the size
        // and the typeface lists keeps its typeface, whichever is applied first.
        QFont font = view->font();
        font.setPointSize(*size);
        view->setFont(font);
    }
}

// The counterpart of applyPointSize: replaces the typeface and keeps each widget's size.
void TOptions::applyFamily(const QString &family)
{
    for (QWidget *view : m_fontViews) {
        if (!view)
            continue;
        QFont font = view->font();
        font.setFamily(family);
        view->setFont(font);
    }
}

// Saves the values to the file and hides the window only if that worked. The options already took
// effect as they were changed, so closing without Done leaves them in force for now but unsaved.
void TOptions::button_doneClick()
{
    try {
        writeOptions(m_inifilepath, currentOptions());
    } catch (const std::runtime_error &error) {
        // The window stays open so the user can try again or close it without saving.
        emit errorReported(QString::fromLocal8Bit(error.what()));
        return;
    }
    hide();
}

// Puts back the default look and a fixed set of toggles. The layout request goes out each time,
// even when no option changes, and nothing is written to the file here; that waits for Done.
void TOptions::button_restoreClick()
{
    emit restoreLayoutRequested(restoredPanelTop, restoredPanelLeftside1, restoredBounds);

    // One optionsChanged for the whole restore, not one per control.
    const LobbyOptions before = m_options;
    {
        const QScopedValueRollback updating(m_updatingControls, true);
        textcolor->setColor(0);
        actioncolor->setColor(0);
        // The colour handlers are held off by the flag above, so the values must be set by hand to
        // match the buttons.
        m_options.textcolor = 0;
        m_options.actioncolor = 0;
        setComboText(textsize, defaultSize);
        setComboText(boxtextsize, defaultSize);
        setComboText(combo_fonts, defaultTypeface);
        m_options.textsize = textsize->currentText();
        m_options.boxtextsize = boxtextsize->currentText();
        m_options.textfont = combo_fonts->currentText();
        // The boxes were filled with their signals blocked, so the fonts are applied here. If the
        // default typeface is not installed, changefonts leaves the widgets as they are, although
        // the box and m_options now hold its name.
        changeboxtextsize();
        changetextsize();
        changefonts();

        setShowChoice(0);
        m_options.show = 0;
        for (const char *name : restoredOn)
            setToggle(toggleIndex(QString::fromLatin1(name)), true);
        for (const char *name : restoredOff)
            setToggle(toggleIndex(QString::fromLatin1(name)), false);
    }
    // Called after the block, once controls and values agree again.
    publishIfChanged(before);
}

// Unlike the options, this reset goes to the file at once and does not wait for Done.
void TOptions::button_resetpmClick()
{
    const PmPositions defaults{165, 171, 232, 239};
    try {
        writePmPositions(m_inifilepath, defaults);
    } catch (const std::runtime_error &error) {
        emit errorReported(QString::fromLocal8Bit(error.what()));
        return;
    }
    // Reached only after a successful write, so listeners never take up positions the file does
    // not hold.
    emit pmPositionsReset(defaults);
}

// Writes nothing itself; moving the window is left to whoever receives the signal.
void TOptions::button_resetlobbylocationClick()
{
    emit resetLobbyLocationRequested(resetLobbyBounds);
}

void TOptions::button_editClick()
{
    emit profileRequested();
}

// Makes a toggle's caption act like the toggle. A left button release on a label whose buddy is a
// toggle becomes a click on it; any other event goes to the base class.
bool TOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (auto *caption = qobject_cast<QLabel *>(watched)) {
            if (auto *toggle = qobject_cast<OnOffToggle *>(caption->buddy())) {
                toggle->setFocus(Qt::MouseFocusReason);
                // click() rather than setTag, because only a click raises the signal that updates
                // m_options and tells listeners.
                toggle->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOptions::showEvent(QShowEvent *event)
{
    // Centred over the main window each time it opens, or over the screen without one.
    QRect over;
    // The parent may be a widget deep inside the main window, so its top-level window is the one
    // measured, frame included.
    if (QWidget *owner = parentWidget())
        over = owner->window()->frameGeometry();
    else if (QScreen *screen = this->screen())
        over = screen->availableGeometry();
    // The rectangle stays invalid if there is neither a parent nor a screen, and the window is
    // then not moved.
    if (over.isValid()) {
        QRect placed = frameGeometry();
        // For example, a 400 by 300 dialog over a 1000 by 800 window at 0, 0 lands at 300, 250.
        placed.moveCenter(over.center());
        move(placed.topLeft());
    }
    // Comes after move(), which marks the position as chosen, so QDialog does not place the window
    // itself.
    QDialog::showEvent(event);
}
