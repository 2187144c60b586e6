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
#include <QScreen>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The toggles in the order they are shown, with their labels and the values they start with
// before any settings are loaded.
struct ToggleSpec
{
    const char *name;
    const char *label;
    bool initiallyOn;
    bool LobbyOptions::*field;
};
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
const char *const restoredOff[] = {"image_sentwithenter1", "image_tourneyalert1"};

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
    const QSignalBlocker blocker(combo);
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
        connect(toggle, &OnOffToggle::clicked, this,
                [this, toggle] { image_flashfriends1Click(toggle); });
        auto *caption = new QLabel(label, this);
        caption->setBuddy(toggle);
        // The label is the larger target, as with a check box.
        caption->installEventFilter(this);
        toggleGrid->addWidget(toggle, i, 0);
        toggleGrid->addWidget(caption, i, 1);
        m_toggles.append(toggle);
    }
    toggleGrid->setRowStretch(toggleCount, 1);

    radiogroup_show = new QGroupBox(tr("Join/Disconnect Notices"), this);
    radiogroup_show->setObjectName(QStringLiteral("radiogroup_show"));
    m_showButtons = new QButtonGroup(this);
    auto *showLayout = new QVBoxLayout(radiogroup_show);
    const QString showItems[] = {tr("Show All"), tr("Show Only Friends"), tr("Show None")};
    for (int i = 0; i < int(std::size(showItems)); ++i) {
        auto *item = new QRadioButton(showItems[i], radiogroup_show);
        item->setObjectName(QStringLiteral("radio_show%1").arg(i));
        m_showButtons->addButton(item, i);
        showLayout->addWidget(item);
    }
    m_showButtons->button(0)->setChecked(true);

    textcolor = new ColorButton(QStringLiteral("textcolor"), tr("Text Color"), this);
    actioncolor = new ColorButton(QStringLiteral("actioncolor"), tr("Action Color"), this);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(textcolor);
    colorRow->addWidget(actioncolor);

    const QStringList sizes = {QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                               QStringLiteral("14")};
    textsize = makeCombo(QStringLiteral("textsize"), sizes, this);
    boxtextsize = makeCombo(QStringLiteral("boxtextsize"), sizes, this);
    combo_fonts = makeCombo(QStringLiteral("combo_fonts"), QFontDatabase::families(), this);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Down the toggles, across the choices and boxes, then the buttons.
    QList<QWidget *> order(m_toggles.begin(), m_toggles.end());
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
}

void TOptions::setTargets(const QList<QWidget *> &textSizeViews,
                          const QList<QWidget *> &boxSizeViews, const QList<QWidget *> &fontViews)
{
    auto guarded = [](const QList<QWidget *> &views) {
        return QList<QPointer<QWidget>>(views.begin(), views.end());
    };
    m_textSizeViews = guarded(textSizeViews);
    m_boxSizeViews = guarded(boxSizeViews);
    m_fontViews = guarded(fontViews);
}

OnOffToggle *TOptions::findToggle(const QString &name) const
{
    for (OnOffToggle *toggle : m_toggles) {
        if (toggle->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return toggle;
    }
    return nullptr;
}

bool TOptions::setimage(const QString &name, int value)
{
    OnOffToggle *toggle = findToggle(name);
    if (!toggle)
        return false;
    toggle->setTag(value);
    return true;
}

int TOptions::tag(const QString &name) const
{
    const OnOffToggle *toggle = findToggle(name);
    return toggle ? toggle->tag() : -1;
}

bool TOptions::flashfriends1() const
{
    return tag(QStringLiteral("image_flashfriends1")) == 1;
}
bool TOptions::pmalert1() const
{
    return tag(QStringLiteral("image_pmalert1")) == 1;
}
bool TOptions::pmsound1() const
{
    return tag(QStringLiteral("image_pmsound1")) == 1;
}
bool TOptions::sentwithenter1() const
{
    return tag(QStringLiteral("image_sentwithenter1")) == 1;
}
bool TOptions::pmlog() const
{
    return tag(QStringLiteral("image_pmlog")) == 1;
}
bool TOptions::lobbyalerts() const
{
    return tag(QStringLiteral("image_lobbyalerts")) == 1;
}
bool TOptions::lobbyalertssound() const
{
    return tag(QStringLiteral("image_lobbyalertssound")) == 1;
}
bool TOptions::acceptinvites1() const
{
    return tag(QStringLiteral("image_acceptinvites1")) == 1;
}
bool TOptions::tourneyalert1() const
{
    return tag(QStringLiteral("image_tourneyalert1")) == 1;
}
bool TOptions::lobbychat1() const
{
    return tag(QStringLiteral("image_lobbychat1")) == 1;
}
bool TOptions::updates() const
{
    return tag(QStringLiteral("image_updates")) == 1;
}

int TOptions::showChoice() const
{
    return m_showButtons->checkedId();
}

quint32 TOptions::textColor() const
{
    return textcolor->color();
}

quint32 TOptions::actionColor() const
{
    return actioncolor->color();
}

void TOptions::setShowChoice(int choice)
{
    if (choice < 0) {
        // No choice at all: the group must stop enforcing one for a moment.
        if (QAbstractButton *checked = m_showButtons->checkedButton()) {
            m_showButtons->setExclusive(false);
            checked->setChecked(false);
            m_showButtons->setExclusive(true);
        }
        return;
    }
    m_showButtons->button(qMin(choice, 2))->setChecked(true);
}

void TOptions::applySettings(const LobbyOptions &options)
{
    setShowChoice(options.show);
    for (int i = 0; i < toggleCount; ++i)
        m_toggles[i]->setTag(options.*toggleSpecs[i].field ? 1 : 0);
    textcolor->setColor(options.textcolor);
    actioncolor->setColor(options.actioncolor);

    setComboText(combo_fonts, options.textfont);
    if (!options.textfont.isEmpty())
        applyFamily(options.textfont);
    setComboText(textsize, options.textsize);
    applyPointSize(options.textsize, m_textSizeViews);
    setComboText(boxtextsize, options.boxtextsize);
    applyPointSize(options.boxtextsize, m_boxSizeViews);
}

LobbyOptions TOptions::currentOptions() const
{
    LobbyOptions options;
    options.show = showChoice();
    for (int i = 0; i < toggleCount; ++i)
        options.*toggleSpecs[i].field = m_toggles[i]->tag() == 1;
    options.textcolor = textcolor->color();
    options.actioncolor = actioncolor->color();
    options.textfont = combo_fonts->currentText();
    options.textsize = textsize->currentText();
    options.boxtextsize = boxtextsize->currentText();
    return options;
}

void TOptions::image_flashfriends1Click(OnOffToggle *toggle)
{
    // The button has already flipped its own state; others hear of it here.
    emit optionToggled(toggle->objectName(), toggle->tag());
}

void TOptions::textsizeChange()
{
    changetextsize();
}

void TOptions::boxtextsizeChange()
{
    changeboxtextsize();
}

void TOptions::combo_fontsChange()
{
    changefonts();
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

void TOptions::applyPointSize(const QString &sizeText, const QList<QPointer<QWidget>> &views)
{
    const std::optional<int> size = settingsInteger(sizeText);
    // A font cannot be zero or fewer points high; such a size is as good as no number.
    if (!size || *size <= 0)
        return;
    for (QWidget *view : views) {
        if (!view)
            continue;
        QFont font = view->font();
        font.setPointSize(*size);
        view->setFont(font);
    }
}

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

void TOptions::button_restoreClick()
{
    emit restoreLayoutRequested(restoredPanelTop, restoredPanelLeftside1, restoredBounds);

    textcolor->setColor(0);
    actioncolor->setColor(0);
    setComboText(textsize, defaultSize);
    setComboText(boxtextsize, defaultSize);
    setComboText(combo_fonts, defaultTypeface);
    changeboxtextsize();
    changetextsize();
    changefonts();

    setShowChoice(0);
    for (const char *name : restoredOn)
        setimage(QString::fromLatin1(name), 1);
    for (const char *name : restoredOff)
        setimage(QString::fromLatin1(name), 0);
}

void TOptions::button_resetpmClick()
{
    const PmPositions defaults{165, 171, 232, 239};
    try {
        writePmPositions(m_inifilepath, defaults);
    } catch (const std::runtime_error &error) {
        emit errorReported(QString::fromLocal8Bit(error.what()));
        return;
    }
    emit pmPositionsReset(defaults);
}

void TOptions::button_resetlobbylocationClick()
{
    emit resetLobbyLocationRequested(resetLobbyBounds);
}

void TOptions::button_editClick()
{
    emit profileRequested();
}

bool TOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (auto *caption = qobject_cast<QLabel *>(watched)) {
            if (auto *toggle = qobject_cast<OnOffToggle *>(caption->buddy())) {
                toggle->setFocus(Qt::MouseFocusReason);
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
    if (QWidget *owner = parentWidget())
        over = owner->window()->frameGeometry();
    else if (QScreen *screen = this->screen())
        over = screen->availableGeometry();
    if (over.isValid()) {
        QRect placed = frameGeometry();
        placed.moveCenter(over.center());
        move(placed.topLeft());
    }
    QDialog::showEvent(event);
}
