/*
 * Builds the profile window, fills its fields from a record and writes them back when the player
 * saves. The constructor lays out the widgets and fills the hat list; prepare then loads a record
 * and decides what may be edited, and btnOkClick either closes a read-only window or checks the
 * entries and copies them into the record. The window works on the caller's record through a
 * pointer, so that record must outlive it. A hidden Cancel button doubles as the mark of a
 * read-only window.
 */
#include "UserInfoForm.h"

#include "AccountPictures.h"
#include "HatBox.h"
#include "LobbyPictures.h"
#include "PicturePanel.h"
#include "Prompts.h"
#include "QuarnUser.h"
#include "Shell.h"
#include "TypingLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list starts at picture firstHatPicture, so it has that many entries fewer than there are
// level icons.
constexpr int hatCount = LobbyPictures::levelIconCount - profile::firstHatPicture;

const char *awayHint = "Click to set yourself as away";
const char *formerHatHint = "Click to select your former hat";

// A maxLength of 0 installs no limit; the fields that only show server counts use it. The name is
// for screen readers, as these fields have no text of their own to announce.
QLineEdit *newEdit(QWidget *parent, const QString &name, const QString &tip, int maxLength = 0)
{
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(name);
    edit->setToolTip(tip);
    if (maxLength > 0)
        limitTyping(edit, maxLength);
    return edit;
}

// Read-only fields take the window's colour, so the player sees what can be typed in.
void setReadOnlyLook(QWidget *field, bool readOnly)
{
    // The colours come from the application's palette and not from the field's current one, so
    // switching back and forth ends at the normal colour again.
    QPalette palette = field->palette();
    const QPalette normal = QApplication::palette(field);
    palette.setColor(QPalette::Base,
                     readOnly ? normal.color(QPalette::Window) : normal.color(QPalette::Base));
    field->setPalette(palette);
}

// Another player typed the home page: only web pages are opened, nothing the desktop would
// run or hand to a mail program.
bool isWebAddress(const QString &text)
{
    // The scheme is read from what Shell::linkTarget makes of the text, not from the raw text. An
    // address that ends up without a scheme is no web address.
    const QString scheme = Shell::linkTarget(text).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QFormLayout *newForm(QGroupBox *group)
{
    auto *form = new QFormLayout(group);
    form->setContentsMargins(6, 4, 6, 4);
    form->setVerticalSpacing(3);
    form->setHorizontalSpacing(6);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The label starts without a parent. Adding it to a form row gives it one; a label kept out of the
// layouts needs setParent.
QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmUserInfo::TfrmUserInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserInfo"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto *heading = new PicturePanel(&AccountPictures::titleStrip, this);
    heading->setFixedHeight(24);
    label_namelabel = new QLabel(QStringLiteral("USER PROFILE"), heading);
    label_namelabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(10, 0, 10, 0);
    headingLayout->addWidget(label_namelabel);

    // User details.
    groupUserDetails = new QGroupBox(QStringLiteral("User Details"), this);
    edtUserId = newEdit(groupUserDetails, QStringLiteral("Username"),
                        QStringLiteral("The player's name; it cannot be changed once given"), 15);
    // The limit of 9 agrees with firstFailedCheck, which refuses 10 characters or more. It holds
    // for typing only, so the check is still needed for a longer password that came with the
    // record.
    edtPassword1 = newEdit(groupUserDetails, QStringLiteral("Password"),
                           QStringLiteral("The password, 5 to 9 characters"), 9);
    edtPassword1->setEchoMode(QLineEdit::Password);
    edtPassword2 = newEdit(groupUserDetails, QStringLiteral("Re-type password"),
                           QStringLiteral("The same password again"), 9);
    edtPassword2->setEchoMode(QLineEdit::Password);
    edtsilence = newEdit(groupUserDetails, QStringLiteral("Silence time left"),
                         QStringLiteral("Minutes left of a silence set by a moderator"));
    lblPassword1 = caption(QStringLiteral("Password:"), edtPassword1);
    lblPassword2 = caption(QStringLiteral("Re-Type:"), edtPassword2);
    auto *details = newForm(groupUserDetails);
    details->addRow(caption(QStringLiteral("Username:"), edtUserId), edtUserId);
    details->addRow(lblPassword1, edtPassword1);
    details->addRow(lblPassword2, edtPassword2);
    details->addRow(caption(QStringLiteral("Silence Time Left:"), edtsilence), edtsilence);

    // Contact information.
    groupContact = new QGroupBox(QStringLiteral("Contact Information"), this);
    edtHomePage = newEdit(groupContact, QStringLiteral("Home page"),
                          QStringLiteral("A web address, such as http://www.example.com"), 48);
    // A line edit has no clicked signal, so eventFilter watches this field for the click or the
    // Space key that opens the link.
    edtHomePage->installEventFilter(this);
    edtIcq =
        newEdit(groupContact, QStringLiteral("ICQ number"), QStringLiteral("An ICQ number"), 20);
    memoComments = new LimitedTextEdit(groupContact);
    memoComments->setMaxLength(200);
    // Tab moves on to the next field instead of putting a tab character into the comments.
    memoComments->setTabChangesFocus(true);
    memoComments->setAccessibleName(QStringLiteral("Comments"));
    memoComments->setToolTip(QStringLiteral("A few words about the player, up to 200 characters"));
    // This replaces the standard edit menu with the single entry built below.
    memoComments->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memoComments, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *clear = menu.addAction(QStringLiteral("Clear Comment Box"), this,
                                        &TfrmUserInfo::ClearCommentBox1Click);
        // Read-only stops typing but not clear() called from code, so the entry itself has to be
        // disabled on a profile that cannot be edited.
        clear->setEnabled(!memoComments->isReadOnly());
        menu.exec(memoComments->mapToGlobal(at));
    });
    auto *contact = newForm(groupContact);
    contact->addRow(caption(QStringLiteral("Home Page:"), edtHomePage), edtHomePage);
    contact->addRow(caption(QStringLiteral("ICQ #:"), edtIcq), edtIcq);
    contact->addRow(caption(QStringLiteral("Comments:"), memoComments), memoComments);

    // User information.
    groupUserInformation = new QGroupBox(QStringLiteral("User Information"), this);
    lbrdate = new QLabel(groupUserInformation);
    lbrdate->setAccessibleName(QStringLiteral("Member since"));
    lbcreationdate = new QLabel(groupUserInformation);
    lbcreationdate->setAccessibleName(QStringLiteral("First logged in"));
    lblogin = new QLabel(groupUserInformation);
    lblogin->setAccessibleName(QStringLiteral("Login count"));
    edttimeonline = newEdit(groupUserInformation, QStringLiteral("Hours played"),
                            QStringLiteral("Time played, hours and minutes"));
    // Counted by the server: shown, never edited.
    edtsilence->setReadOnly(true);
    // SetEditable leaves edtsilence and edttimeonline out of its list, so they stay read-only in
    // an editable window too.
    edttimeonline->setReadOnly(true);

    combo_hats = new HatBox(groupUserInformation);
    combo_hats->setAccessibleName(QStringLiteral("Hat"));
    combo_hats->setToolTip(QStringLiteral("The picture shown beside the player's name"));
    // The activated signal comes only from a choice by the player. Loading a record or pressing
    // the away button moves the selection with setCurrentIndex and so does not bring up the
    // message.
    connect(combo_hats, &QComboBox::activated, this, &TfrmUserInfo::combo_hatsChange);
    label_hats = caption(QStringLiteral("Hat:"), combo_hats);
    image_away = new QToolButton(groupUserInformation);
    image_away->setAutoRaise(true);
    image_away->setIconSize(QSize(20, 20));
    image_away->setAccessibleName(QStringLiteral("Away"));
    connect(image_away, &QToolButton::clicked, this, &TfrmUserInfo::image_awayClick);
    showAwaySwitch(profile::awayHatPicture, QString::fromLatin1(awayHint));
    auto *hatRow = new QHBoxLayout;
    hatRow->setSpacing(4);
    hatRow->addWidget(combo_hats, 1);
    hatRow->addWidget(image_away);

    combo_gender = new QComboBox(groupUserInformation);
    combo_gender->addItems(
        {QStringLiteral("Female"), QStringLiteral("Male"), QStringLiteral("Unknown")});
    combo_gender->setAccessibleName(QStringLiteral("Gender"));
    combo_gender->setToolTip(QStringLiteral("Female, Male or Unknown"));
    edtFirstName = newEdit(groupUserInformation, QStringLiteral("First name"),
                           QStringLiteral("First name"), 24);
    edtCity = newEdit(groupUserInformation, QStringLiteral("City or state"),
                      QStringLiteral("City or state"), 24);
    edtCountry =
        newEdit(groupUserInformation, QStringLiteral("Country"), QStringLiteral("Country"), 24);
    auto *information = newForm(groupUserInformation);
    information->addRow(QStringLiteral("Member since:"), lbrdate);
    information->addRow(QStringLiteral("First Logged In:"), lbcreationdate);
    information->addRow(QStringLiteral("Login Count:"), lblogin);
    information->addRow(caption(QStringLiteral("Hours Played:"), edttimeonline), edttimeonline);
    information->addRow(label_hats, hatRow);
    information->addRow(caption(QStringLiteral("Gender"), combo_gender), combo_gender);
    information->addRow(caption(QStringLiteral("First Name:"), edtFirstName), edtFirstName);
    information->addRow(caption(QStringLiteral("City/State:"), edtCity), edtCity);
    information->addRow(caption(QStringLiteral("Country:"), edtCountry), edtCountry);

    // Never shown: the record's last name and e-mail stay empty.
    edit_lastname = new QLineEdit(this);
    edit_lastname->hide();
    edtEMail = new QLineEdit(this);
    limitTyping(edtEMail, 48);
    edtEMail->hide();
    for (const auto &[text, edit] :
         {std::pair{"Last Name:", edit_lastname}, std::pair{"EMail:", edtEMail}}) {
        QLabel *label = caption(QString::fromLatin1(text), edit);
        // No layout takes these labels, so the window is made their parent by hand; it then also
        // deletes them.
        label->setParent(this);
        label->hide();
    }

    FlatButton1 = new QPushButton(AccountPictures::okIcon(), QStringLiteral("OK"), this);
    // Enter in a line edit presses this button.
    FlatButton1->setDefault(true);
    FlatButton1->setToolTip(QStringLiteral("Save the profile"));
    connect(FlatButton1, &QPushButton::clicked, this, &TfrmUserInfo::btnOkClick);
    btnCancel = new QPushButton(AccountPictures::cancelIcon(), QStringLiteral("Cancel"), this);
    btnCancel->setToolTip(QStringLiteral("Close without saving"));
    // Cancelling leaves the record as it was, because btnOkClick is the one place that writes to
    // it.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(groupUserDetails);
    left->addWidget(groupContact, 1);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(6);
    columns->addLayout(left, 1);
    columns->addWidget(groupUserInformation, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FlatButton1);
    buttons->addWidget(btnCancel);

    // The body has its own margins inside an outer layout without any, so that the heading strip
    // reaches the window's edges.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 4, 6, 6);
    body->setSpacing(4);
    body->addLayout(columns, 1);
    body->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(heading);
    outer->addLayout(body, 1);

    // Each call places its second widget right after its first, so the calls form one chain and
    // must stay in this order. A field added to the window has to be linked in between its
    // neighbours, or it falls outside the intended order.
    setTabOrder(edtUserId, edtPassword1);
    setTabOrder(edtPassword1, edtPassword2);
    setTabOrder(edtPassword2, edtsilence);
    setTabOrder(edtsilence, edtHomePage);
    setTabOrder(edtHomePage, edtIcq);
    setTabOrder(edtIcq, memoComments);
    setTabOrder(memoComments, edttimeonline);
    setTabOrder(edttimeonline, combo_hats);
    setTabOrder(combo_hats, image_away);
    setTabOrder(image_away, combo_gender);
    setTabOrder(combo_gender, edtFirstName);
    setTabOrder(edtFirstName, edtCity);
    setTabOrder(edtCity, edtCountry);
    setTabOrder(edtCountry, FlatButton1);
    setTabOrder(FlatButton1, btnCancel);

    setFixedSize(490, 357);
    FormCreate();
}

// An entry's text is its picture number, which HatBox reads to draw it: position 0 holds "2".
// Selecting position 0 gives a fresh window a hat even when the record's hat text is not a number
// and LoadUser leaves the selection alone.
void TfrmUserInfo::FormCreate()
{
    for (int position = 0; position < hatCount; ++position)
        combo_hats->addItem(QString::number(position + profile::firstHatPicture));
    combo_hats->setCurrentIndex(0);
}

void TfrmUserInfo::FormShow()
{
    edtUserId->setFocus();
}

void TfrmUserInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not pull the focus away from the field the player was in.
    if (!event->spontaneous())
        FormShow();
}

// Keeps the address of the record, not a copy, for btnOkClick to write to. It has to run before
// SetEditable, which looks at the loaded name and home page to choose the state of those fields.
void TfrmUserInfo::LoadUser(TQuarnUser &user)
{
    User = &user;
    edtEMail->clear();

    edtUserId->setText(user.Name);
    edtPassword1->setText(user.Password);
    edtPassword2->setText(user.Password);
    edtFirstName->setText(user.FirstName);
    edtCity->setText(user.City);
    edtCountry->setText(user.Country);
    edtIcq->setText(user.ICQ);
    edtHomePage->setText(user.HomePage);
    // Setting a text leaves the cursor at its end, so a long value would show its tail; moving the
    // cursor to 0 shows the beginning.
    for (QLineEdit *edit : {edtUserId, edtHomePage, edtFirstName, edtCity, edtCountry, edtIcq})
        edit->setCursorPosition(0);

    const QString gender = user.Gender.toLower();
    // The case of the stored text does not matter, and anything but the two known words, an empty
    // text included, selects Unknown.
    combo_gender->setCurrentText(gender == QLatin1String("female") ? QStringLiteral("Female")
                                 : gender == QLatin1String("male") ? QStringLiteral("Male")
                                                                   : QStringLiteral("Unknown"));

    lbcreationdate->setText(profile::recordDateText(user.FirstLogin));
    lbrdate->setText(profile::recordDateText(user.MemberSince));
    lblogin->setText(QString::number(user.LoginCount));
    memoComments->setLoadedText(profile::commentsForDisplay(user.Comments));
    edttimeonline->setText(profile::hoursPlayedText(user.MinutesPlayed));
    edtsilence->setText(profile::silenceLeftText(user.SilenceLeft));

    // The condition asks whether there is a position, not whether it is non-zero. Hat "2" selects
    // position 0, hat "1" gives -1 and clears the selection, and text that is no number skips the
    // call.
    if (const std::optional<int> position = profile::hatListPosition(user.Hat, combo_hats->count()))
        combo_hats->setCurrentIndex(*position);
    label_hats->setText(QStringLiteral("Hat:"));
    combo_hats->setEnabled(true);
    image_away->show();
}

// The record is loaded first because the later steps read the fields. SetNewMode then sets the
// fields and the Cancel button together, according to editable.
void TfrmUserInfo::prepare(TQuarnUser &user, bool editable)
{
    LoadUser(user);
    SetEditable(false);
    SetNewMode(editable);
    // An empty name means a new account and overrides editable. With editable false, SetNewMode
    // has just hidden Cancel, so it must be shown again, or btnOkClick would close the window
    // without saving.
    if (user.Name.isEmpty()) {
        SetEditable(true);
        btnCancel->show();
    }
}

// Can be called repeatedly, as prepare does, because it sets both states of each property in full.
// The read-only flags are set before the colours, which are derived from them.
void TfrmUserInfo::SetEditable(bool editable)
{
    for (QLineEdit *edit :
         {edtPassword1, edtPassword2, edtHomePage, edtIcq, edtFirstName, edtCity, edtCountry})
        edit->setReadOnly(!editable);
    memoComments->setReadOnly(!editable);

    // A read-only window hides the password rows altogether, so not even the masked length of the
    // password shows.
    for (QWidget *password :
         std::initializer_list<QWidget *>{lblPassword1, edtPassword1, lblPassword2, edtPassword2})
        password->setVisible(editable);

    // A name, once given, is never edited.
    edtUserId->setReadOnly(!edtUserId->text().isEmpty());

    // The search also finds the silence and play time fields, which are not in the list above but
    // need the read-only colour too.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        setReadOnlyLook(edit, edit->isReadOnly());
    setReadOnlyLook(memoComments, memoComments->isReadOnly());

    combo_gender->setEnabled(editable);
    combo_hats->setEnabled(editable);
    image_away->setEnabled(editable);

    // Read-only, the home page is a link, and looks like one when it is a web address.
    const bool link = !editable && isWebAddress(edtHomePage->text());
    // Font, colour, cursor and tip are set in both cases, so that a field that was a link goes
    // back to plain text when editing is turned on.
    QFont linkFont = edtHomePage->font();
    linkFont.setUnderline(link);
    edtHomePage->setFont(linkFont);
    QPalette linkColours = edtHomePage->palette();
    linkColours.setColor(QPalette::Text,
                         link ? linkColours.color(QPalette::Link)
                              : QApplication::palette(edtHomePage).color(QPalette::Text));
    edtHomePage->setPalette(linkColours);
    edtHomePage->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    edtHomePage->setToolTip(editable
                                ? QStringLiteral("A web address, such as http://www.example.com")
                            : link ? QStringLiteral("Click (or press Space) to open the home page")
                                   : QStringLiteral("The player's home page"));
}

// Despite the parameter's name, true also stands for editing an existing profile, since prepare
// passes its editable flag. Showing or hiding Cancel here decides what the OK button does later.
void TfrmUserInfo::SetNewMode(bool newMode)
{
    SetEditable(newMode);
    btnCancel->setVisible(newMode);
    combo_gender->setEnabled(newMode);
}

// The switch has no default, so a compiler can warn when a new Field value is not handled. A null
// result tells btnOkClick to leave the focus alone.
QWidget *TfrmUserInfo::fieldWidget(profile::Field field) const
{
    switch (field) {
    case profile::Field::None:
        return nullptr;
    case profile::Field::UserName:
        return edtUserId;
    case profile::Field::Password:
        return edtPassword1;
    case profile::Field::FirstName:
        return edtFirstName;
    case profile::Field::City:
        return edtCity;
    case profile::Field::Country:
        return edtCountry;
    case profile::Field::HomePage:
        return edtHomePage;
    case profile::Field::Icq:
        return edtIcq;
    case profile::Field::Comments:
        return memoComments;
    }
    return nullptr;
}

void TfrmUserInfo::btnOkClick()
{
    // isHidden tells whether the button itself was hidden, whatever the state of the window around
    // it. A read-only window closes with Ok, not Yes, so Execute returns false.
    if (btnCancel->isHidden()) {
        done(Ok);
        return;
    }

    // The texts are read once, so the values checked are the same ones stored. A line break in the
    // comment box arrives here as "\n" and makes the check fail.
    const profile::Entries entries{
        edtUserId->text(),    edtPassword1->text(), edtPassword2->text(),
        edtFirstName->text(), edtCity->text(),      edtCountry->text(),
        edtHomePage->text(),  edtIcq->text(),       memoComments->toPlainText()};
    // Nothing has been written to the record at this point. The window stays open after the
    // message, and the player can correct the entry or cancel.
    if (const std::optional<profile::Failure> failure = profile::firstFailedCheck(entries)) {
        Prompts::showMessage(this, failure->message);
        if (QWidget *field = fieldWidget(failure->field))
            field->setFocus();
        return;
    }
    if (!User)
        return;

    TQuarnUser &user = *User;
    user.Name = entries.name;
    user.Password = entries.password1;
    user.FirstName = entries.firstName;
    user.City = entries.city;
    // LoadUser fills neither hidden field from the record, so a save writes empty text to both
    // LastName and EMail.
    user.LastName = edit_lastname->text();
    user.Country = entries.country;
    user.EMail = edtEMail->text();
    user.HomePage = entries.homePage;
    user.ICQ = entries.icq;
    user.Gender = combo_gender->currentText().isEmpty() ? QStringLiteral("Unknown")
                                                        : combo_gender->currentText();

    // A refused hat does not stop the save. With level "A", hat "7" and position 1 selected, the
    // record keeps "7", the player sees the reason, and the window still closes with Yes.
    const profile::HatChoice hat =
        profile::chooseHat(combo_hats->currentIndex(), user.Level, user.Hat);
    user.Hat = hat.hat;
    if (!hat.refusal.isEmpty())
        Prompts::showMessage(this, hat.refusal);

    // "hi all" is stored as "hi/r/all"; commentsForDisplay turns it back on loading.
    user.Comments = profile::commentsForRecord(entries.comments);
    done(Yes);
}

// In an editable field a click only places the cursor. The address is tested again at the moment
// of opening, so text that is not a web address does nothing.
void TfrmUserInfo::edtHomePageClick()
{
    const QString address = edtHomePage->text();
    if (edtHomePage->isReadOnly() && isWebAddress(address))
        Shell::openLink(address);
}

// Reacts to the release of the left button and, in a read-only field, to Space; in an editable
// field Space has to remain a typed character. The event is then passed on, so the line edit's own
// handling of it goes ahead.
bool TfrmUserInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtHomePage) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            edtHomePageClick();
        else if (event->type() == QEvent::KeyPress &&
                 static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space &&
                 edtHomePage->isReadOnly())
            edtHomePageClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUserInfo::combo_hatsChange()
{
    if (combo_hats->currentIndex() == profile::awayHatPosition)
        Prompts::showMessage(
            this, QStringLiteral("This signifies that you are currently away from the keyboard"));
}

// The button shows the hat that the next click would put on: the away picture, or the former hat
// while away.
void TfrmUserInfo::showAwaySwitch(int picture, const QString &hint)
{
    image_away->setIcon(LobbyPictures::levelIcon(picture));
    image_away->setToolTip(hint);
}

// Switches between the away hat and the one worn before. From position 5, the first click stores
// 5, selects the away position and shows picture 7 on the button; the second selects 5 again,
// forgets it and shows the away picture.
void TfrmUserInfo::image_awayClick()
{
    if (combo_hats->currentIndex() == profile::awayHatPosition) {
        // Without a remembered position, as when the record was loaded with the away hat or it was
        // picked from the list, there is nothing to go back to and the click does nothing.
        if (!m_formerHat)
            return;
        combo_hats->setCurrentIndex(*m_formerHat);
        m_formerHat.reset();
        showAwaySwitch(profile::awayHatPicture, QString::fromLatin1(awayHint));
        return;
    }
    // The position must be stored before the selection moves, or the away position itself would be
    // remembered. With nothing selected, -1 is stored, and going back clears the selection again.
    m_formerHat = combo_hats->currentIndex();
    combo_hats->setCurrentIndex(profile::awayHatPosition);
    showAwaySwitch(*m_formerHat + profile::firstHatPicture, QString::fromLatin1(formerHatHint));
}

void TfrmUserInfo::ClearCommentBox1Click()
{
    // The length limit does not interfere, since trimInsertion ignores a change that adds no more
    // than it removes. The record keeps its old comments until the player saves.
    memoComments->clear();
}
