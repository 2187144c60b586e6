// The profile window in its three modes: the checks on saving, hats and the away switch,
// what a record shows and what a save gives back, and the home page link.
#include "HatBox.h"
#include "Prompts.h"
#include "QuarnUser.h"
#include "QuarnUserInfoDialog.h"
#include "Shell.h"
#include "TestEnvironment.h"
#include "TypingLimit.h"
#include "UserInfoForm.h"
#include "WhenModal.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

// The expected hat messages, compared with the recorded ones word for word. The away text is
// expected only when the hat is picked from the list, not when the away switch is pressed.
const QString awayMessage =
    QStringLiteral("This signifies that you are currently away from the keyboard");
const QString wizardMessage = QStringLiteral("You must be a Wizard in order to select this hat");
const QString adminMessage = QStringLiteral("You must be an Admin in order to select this hat");

// Picks a list position the way the player does from the drop-down list.
void pickHat(TfrmUserInfo &form, int position)
{
    // Setting the index from code does not make QComboBox emit activated, which is kept for
    // choices by the user, so the signal is sent by hand. The index goes first so that a slot
    // reading it sees the new position.
    form.combo_hats->setCurrentIndex(position);
    emit form.combo_hats->activated(position);
}

TQuarnUser sampleUser()
{
    // Nearly all the fields hold distinct, non-default values, so a field lost or mixed up on
    // saving shows when whole records are compared.
    TQuarnUser user;
    user.Name = QStringLiteral("alice");
    user.Password = QStringLiteral("wonder1");
    user.FirstName = QStringLiteral("Alice");
    user.LastName = QStringLiteral("Liddell");
    user.City = QStringLiteral("Oxford");
    user.Country = QStringLiteral("England");
    user.EMail = QStringLiteral("alice@example.com");
    // Spaces are stored as /r/; the comments box shows this as "down the rabbit hole".
    user.Comments = QStringLiteral("down/r/the/r/rabbit/r/hole");
    user.HomePage = QStringLiteral("http://wonder.example");
    user.LoginCount = 42;
    // Dates are day counts from 30 December 1899 with the time as the fraction: 37000.5 is shown
    // as 19 April 2001.
    user.FirstLogin = 37000.5;
    user.ExtraDate1 = 12.25;
    user.ICQ = QStringLiteral("123456");
    user.ExtraNumber = -7;
    user.MemberSince = 36000;
    user.ExtraDate2 = 40000.75;
    user.Level = QStringLiteral("T");
    user.MinutesPlayed = 125;
    user.SilenceLeft = 0;
    // List positions start at hat 2, so hat 57 is found at position 55.
    user.Hat = QStringLiteral("57");
    user.ExtraText = QStringLiteral("carried");
    // Written in capitals on purpose for the tests: the gender list must still show "Male" for it.
    user.Gender = QStringLiteral("MALE");
    return user;
}

} // namespace

// The tests work on the form in two ways. Most call prepare() with a record, change widgets
// directly and press OK, after which a save that passes the checks has written into that same
// record. modes goes through TQuarnUserInfoDialog::Execute instead, where whenModal acts on the
// form while Execute is blocked. Prompts and opened addresses are collected in m_prompts and
// m_opened, both renewed in init, which Qt Test runs before each data row.
class TestUserInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveChecks_data();
    void saveChecks();
    void modes_data();
    void modes();
    void showsTheRecord_data();
    void showsTheRecord();
    void hatOfTheRecord_data();
    void hatOfTheRecord();
    void saveGivesBackTheEditedRecord();
    void typingLimits_data();
    void typingLimits();
    void homePageOpensWebAddressesOnly_data();
    void homePageOpensWebAddressesOnly();
    void unlabelledControlsAreNamed();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RecordingPrompts> m_prompts;
    // Filled by the opener set in initTestCase and emptied in init, so a row sees only the
    // addresses it caused to open.
    QList<QUrl> m_opened;
};

void TestUserInfoDialog::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Set once for the whole run. It captures this, so nothing may open an address through it
    // after the test object is gone.
    Shell::setOpenerForTesting([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

void TestUserInfoDialog::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    m_opened.clear();
}

void TestUserInfoDialog::cleanup()
{
    // Destroys the recorder before init builds the next one, so two never exist together.
    m_prompts.reset();
}

// One row per way a save can go: the name and password checks in their order, the
// characters that would break the record, the hat rules by level, and the away switch.
void TestUserInfoDialog::saveChecks_data()
{
    // The values in each row are streamed in the order of these columns; a new column needs a
    // value at the same place in the row, typed and hat helpers below.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password1");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("hat");    // the record's hat before the save
    QTest::addColumn<int>("pick");       // a list position the player picks, -1: none
    QTest::addColumn<int>("awayClicks"); // presses of the away switch after that
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");    // accessible name of the field focused after
    QTest::addColumn<QString>("savedHat"); // empty: the window stays open

    const QString pw = QStringLiteral("secret1");
    const QStringList none;
    // For rows about the name and password. The rest is fixed: empty city and comments, level W,
    // hat 57, no pick and no press of the away switch.
    auto row = [&](const char *tag, const QString &name, const QString &p1, const QString &p2,
                   const QStringList &messages, const QString &focus, const QString &savedHat) {
        QTest::newRow(tag) << name << p1 << p2 << QString() << QString() << "W"
                           << "57" << -1 << 0 << messages << focus << savedHat;
    };
    row("valid", "alice", pw, pw, none, "OK", "57");
    row("empty name", "", pw, pw, {"Please provide a User ID."}, "Username", "");
    row("special character", "al!ce", pw, pw, {"Special Characters are not allowed in Usernames."},
        "OK", "");
    // A dot is refused, while the next row shows that underscore, tilde and digits pass.
    row("dot is special", "a.bc", pw, pw, {"Special Characters are not allowed in Usernames."},
        "OK", "");
    row("underscore tilde digits", "a_b~9Z", pw, pw, none, "OK", "57");
    // The empty passwords would be refused too, so this row also shows that the name is checked
    // first.
    row("two letters", "ab", "", "", {"Username must be at least three letters."}, "OK", "");
    // With the space the name is three characters long, so it gets past the length check and fails
    // on the space alone.
    row("space passes the character check", "a b", pw, pw, {"No Spaces allowed in Usernames."},
        "Username", "");
    row("passwords differ", "alice", "secret1", "secret2",
        {"Please make sure the Password fields match."}, "Password", "");
    row("second password empty", "alice", pw, "", {"Please make sure the Password fields match."},
        "Password", "");
    // The two fields do match here, but empty passwords are refused with the same message.
    row("both passwords empty", "alice", "", "", {"Please make sure the Password fields match."},
        "Password", "");
    row("4 characters", "alice", "abcd", "abcd", {"Password is too short"}, "OK", "");
    // Five to nine characters are accepted; the rows for 4 and 10 mark the lengths just outside.
    row("5 characters", "alice", "abcde", "abcde", none, "OK", "57");
    row("9 characters", "alice", "abcdefghi", "abcdefghi", none, "OK", "57");
    // Ten characters can reach the check because the typing limit of nine does not apply to
    // setText.
    row("10 characters", "alice", "abcdefghij", "abcdefghij", {"Password is too long"}, "OK", "");
    row("same as the name", "alice1", "alice1", "alice1",
        {"Your password cannot be the same as your username"}, "OK", "");
    row("same as the name but for case", "alice1", "Alice1", "Alice1", none, "OK", "57");
    // The password is both too short and equal to the name; the length is reported.
    row("short before same as the name", "abc", "abc", "abc", {"Password is too short"}, "OK", "");
    // The word is found inside a longer name and in any case.
    row("filtered word in the name", "xIdiotx", pw, pw, {"That is not a valid username"}, "OK", "");
    // Both values would be refused on their own, and only the message for the name appears.
    row("name checked before password", "bigidiot", "PASSWORD", "PASSWORD",
        {"That is not a valid username"}, "OK", "");
    row("password in any case", "alice", "PassWord", "PassWord", {"That is not a valid password"},
        "OK", "");
    // Seven characters, so the length is fine and only the bar causes the refusal.
    row("bar in the password", "alice", "ab|cdef", "ab|cdef",
        {"The password cannot contain the characters | and ^ or line breaks."}, "Password", "");

    // For rows about the free text fields. Name and passwords are valid, so the text alone stops
    // the save; the empty saved hat marks the window as staying open.
    auto typed = [&](const char *tag, const QString &city, const QString &comments,
                     const QString &message, const QString &focus) {
        QTest::newRow(tag) << "alice" << pw << pw << city << comments << "W"
                           << "57" << -1 << 0 << QStringList{message} << focus << QString();
    };
    typed("bar in the city", "Oxford|x", "",
          "City/State cannot contain the characters | and ^ or line breaks.", "City or state");
    typed("caret in the comments", "", "a^b",
          "Comments cannot contain the characters | and ^ or line breaks.", "Comments");
    typed("line break in the comments", "", "line one\nline two",
          "Comments cannot contain the characters | and ^ or line breaks.", "Comments");

    // For rows about hats. Each of them expects the save to succeed, so a refused pick gives a
    // message and leaves the former hat in place without blocking OK.
    auto hat = [&](const char *tag, const QString &level, const QString &before, int pick,
                   int awayClicks, const QStringList &messages, const QString &savedHat) {
        QTest::newRow(tag) << "alice" << pw << pw << QString() << QString() << level << before
                           << pick << awayClicks << messages << "OK" << savedHat;
    };
    // Position 1 is hat 3. Level W gets the message and keeps 57, while level S in the next row
    // saves 3.
    hat("wizard hat, not a wizard", "W", "57", 1, 0, {wizardMessage}, "57");
    hat("wizard hat, wizard", "S", "57", 1, 0, {}, "3");
    hat("admin hat, not an admin", "W", "57", 2, 0, {adminMessage}, "57");
    // Level S is enough for the wizard hat but not for the admin hat, which levels T and H may
    // pick.
    hat("admin hat, wizard", "S", "57", 2, 0, {adminMessage}, "57");
    hat("admin hat, level T", "T", "57", 2, 0, {}, "4");
    hat("admin hat, level H", "H", "57", 2, 0, {}, "4");
    hat("level letters are exact", "t", "57", 2, 0, {adminMessage}, "57");
    hat("an ordinary hat", "W", "57", 0, 0, {}, "2");
    // The saved hat is the position plus two: 0 gives 2 and 239 gives 241.
    hat("the last hat", "W", "57", 239, 0, {}, "241");
    // Position 196 is hat 198, the away hat. Picking it here is allowed but brings up the message.
    hat("away picked from the list", "W", "57", 196, 0, {awayMessage}, "198");
    hat("away switch once", "W", "57", -1, 1, {}, "198");
    // The second press goes back to the hat worn before: 57, then 198, then 57 again.
    hat("away switch twice", "W", "57", -1, 2, {}, "57");
    hat("away switch three times", "W", "57", -1, 3, {}, "198");
    // Having no hat counts as a former state as well, so the second press returns to "1".
    hat("away switch twice, no hat before", "W", "1", -1, 2, {}, "1");
    // The record starts as away, so no former hat is known and the press changes nothing.
    hat("away switch with nothing to go back to", "W", "198", -1, 1, {}, "198");
    // Both "0" and "1" mean no hat, and a save writes "1".
    hat("no hat stays none", "W", "0", -1, 0, {}, "1");
}

void TestUserInfoDialog::saveChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password1);
    QFETCH(QString, password2);
    QFETCH(QString, city);
    QFETCH(QString, comments);
    QFETCH(QString, level);
    QFETCH(QString, hat);
    QFETCH(int, pick);
    QFETCH(int, awayClicks);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, savedHat);

    // Declared before the form because the save writes into this record; it has to be alive for as
    // long as the form uses it.
    TQuarnUser user;
    user.Level = level;
    user.Hat = hat;
    // A copy to compare with, so a refused save can be shown to have left the whole record alone.
    const TQuarnUser before = user;

    TfrmUserInfo form;
    form.prepare(user, true);
    form.edtUserId->setText(name);
    form.edtPassword1->setText(password1);
    form.edtPassword2->setText(password2);
    form.edtCity->setText(city);
    form.memoComments->setPlainText(comments);
    // The pick comes before the away presses, so a row using both would take the picked hat as the
    // former one.
    if (pick >= 0)
        pickHat(form, pick);
    for (int i = 0; i < awayClicks; ++i)
        form.image_away->click();
    // click() does not move the focus, so it is put on the button first. If it is elsewhere
    // afterwards, a failed check has moved it to the field to correct.
    form.FlatButton1->setFocus();
    form.FlatButton1->click();

    QCOMPARE(m_prompts->messages, messages);
    // The OK button has no accessible name, so its text is taken instead. The fields are known by
    // their accessible names.
    QCOMPARE(form.focusWidget()->accessibleName().isEmpty()
                 ? form.focusWidget()->property("text").toString()
                 : form.focusWidget()->accessibleName(),
             focus);
    if (savedHat.isEmpty()) {
        // The form was not closed, and the record still equals the copy although the widgets hold
        // other values.
        QCOMPARE(form.result(), int(TfrmUserInfo::Cancel));
        QCOMPARE(user, before);
        return;
    }
    QCOMPARE(form.result(), int(TfrmUserInfo::Yes));
    QCOMPARE(user.Name, name);
    QCOMPARE(user.Password, password1);
    QCOMPARE(user.Hat, savedHat);
}

void TestUserInfoDialog::modes_data()
{
    // Name and editable choose the mode. An empty name means a new account with everything open
    // whatever editable says; a name with editable leaves only the name locked; a name without it
    // locks all and hides Cancel.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("nameEditable");
    QTest::addColumn<bool>("restEditable");
    QTest::addColumn<bool>("cancelShown");
    QTest::addColumn<int>("closeKey"); // 0: press OK
    // What Execute returns. It is true only if an editable form was confirmed; OK on someone
    // else's profile gives false, as there is nothing to save.
    QTest::addColumn<bool>("executed");

    QTest::newRow("someone else's, OK") << "bob" << false << false << false << false << 0 << false;
    QTest::newRow("someone else's, Escape")
        << "bob" << false << false << false << false << int(Qt::Key_Escape) << false;
    QTest::newRow("own, OK") << "alice" << true << false << true << true << 0 << true;
    QTest::newRow("own, Escape") << "alice" << true << false << true << true << int(Qt::Key_Escape)
                                 << false;
    QTest::newRow("own, Enter") << "alice" << true << false << true << true << int(Qt::Key_Return)
                                << true;
    QTest::newRow("new account") << "" << false << true << true << true << int(Qt::Key_Escape)
                                 << false;
    QTest::newRow("new account, editable")
        << "" << true << true << true << true << int(Qt::Key_Escape) << false;
}

void TestUserInfoDialog::modes()
{
    QFETCH(QString, name);
    QFETCH(bool, editable);
    QFETCH(bool, nameEditable);
    QFETCH(bool, restEditable);
    QFETCH(bool, cancelShown);
    QFETCH(int, closeKey);
    QFETCH(bool, executed);

    TQuarnUser user = sampleUser();
    user.Name = name;
    const TQuarnUser before = user;

    QWidget owner;
    // The caption is the dialog's own unless the owner names another.
    TQuarnUserInfoDialog dialog(&owner);
    // Runs inside Execute below, while the locals it captures by reference are still alive.
    const auto found = whenModal<TfrmUserInfo>([&](TfrmUserInfo *form) {
        QCOMPARE(form->windowTitle(), QStringLiteral("Zorvik Lobby User Info"));
        // The name field has the focus even in the modes where it is read-only.
        QCOMPARE(form->focusWidget(), form->edtUserId);
        QCOMPARE(form->edtUserId->isReadOnly(), !nameEditable);
        for (QLineEdit *edit :
             {form->edtHomePage, form->edtIcq, form->edtFirstName, form->edtCity, form->edtCountry})
            QCOMPARE(edit->isReadOnly(), !restEditable);
        QCOMPARE(form->memoComments->isReadOnly(), !restEditable);
        QCOMPARE(form->edtPassword1->isVisible(), restEditable);
        QCOMPARE(form->lblPassword2->isVisible(), restEditable);
        QCOMPARE(form->combo_gender->isEnabled(), restEditable);
        QCOMPARE(form->combo_hats->isEnabled(), restEditable);
        QCOMPARE(form->image_away->isEnabled(), restEditable);
        QCOMPARE(form->btnCancel->isVisible(), cancelShown);
        // Counted by the server, never typed.
        QVERIFY(form->edtsilence->isReadOnly());
        QVERIFY(form->edttimeonline->isReadOnly());
        QVERIFY(!form->edit_lastname->isVisible());
        QVERIFY(!form->edtEMail->isVisible());
        // The city is changed before the form closes, so the rows with Escape show that an edit
        // already made is dropped.
        if (restEditable)
            form->edtCity->setText(QStringLiteral("Cambridge"));
        // The key goes to the name field, which has the focus, so Enter and Escape are tested from
        // inside an edit and not on a button.
        if (closeKey)
            QTest::keyClick(form->focusWidget(), Qt::Key(closeKey));
        else
            form->FlatButton1->click();
    });
    // Does not return until the lambda above has closed the form.
    QCOMPARE(dialog.Execute(user, editable), executed);
    QVERIFY(*found);
    QVERIFY(m_prompts->messages.isEmpty());
    if (executed) {
        QCOMPARE(user.City, QStringLiteral("Cambridge"));
    } else {
        QCOMPARE(user, before);
    }
}

void TestUserInfoDialog::showsTheRecord_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("silence");
    QTest::addColumn<double>("memberSince");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("silenceText");
    QTest::addColumn<QString>("memberSinceText");

    // The expected dates are built with the system locale, as the form's are, so the rows hold
    // whatever date format the machine uses.
    const QLocale locale = QLocale::system();
    const auto shortDate = [&](int y, int m, int d) {
        return locale.toString(QDate(y, m, d), QLocale::ShortFormat);
    };
    QTest::newRow("59 minutes") << 59 << 0 << 37000.5 << "0:59"
                                << "N/A" << shortDate(2001, 4, 19);
    // A negative silence shows as N/A, just like zero. The date 0.5 is noon on day zero and is
    // shown, while exactly 0.0 in the next row counts as not set.
    QTest::newRow("60 minutes") << 60 << -5 << 0.5 << "1:00"
                                << "N/A" << shortDate(1899, 12, 30);
    QTest::newRow("never set") << 1 << 0 << 0.0 << "0:01"
                               << "N/A"
                               << "N/A";
    // 125 minutes are 2 hours and 5 minutes, with the minutes padded to two digits. The fraction
    // .99 is cut off and does not round up to the next day.
    QTest::newRow("125 minutes") << 125 << 1 << 45000.99 << "2:05"
                                 << "1" << shortDate(2023, 3, 15);
    // The day is cut towards zero: -1.5 becomes -1, which is 29 December. Rounding down would give
    // -2 and 28 December.
    QTest::newRow("600 minutes") << 600 << 30 << -1.5 << "10:00"
                                 << "30" << shortDate(1899, 12, 29);
    // A value that is not a number must show N/A and not some date made from a meaningless
    // conversion.
    QTest::newRow("no date") << 0 << 0 << std::numeric_limits<double>::quiet_NaN() << "0:00"
                             << "N/A"
                             << "N/A";
    // A thousand million days lie more than two million years ahead; this is shown as N/A too.
    QTest::newRow("past the calendar") << 0 << 0 << 1e9 << "0:00"
                                       << "N/A"
                                       << "N/A";
}

void TestUserInfoDialog::showsTheRecord()
{
    QFETCH(int, minutes);
    QFETCH(int, silence);
    QFETCH(double, memberSince);
    QFETCH(QString, hours);
    QFETCH(QString, silenceText);
    QFETCH(QString, memberSinceText);

    TQuarnUser user = sampleUser();
    user.MinutesPlayed = minutes;
    user.SilenceLeft = silence;
    user.MemberSince = memberSince;
    TfrmUserInfo form;
    // The form is not shown; prepare() alone fills the fields that are read below.
    form.prepare(user, false);
    QCOMPARE(form.edttimeonline->text(), hours);
    QCOMPARE(form.edtsilence->text(), silenceText);
    QCOMPARE(form.lbrdate->text(), memberSinceText);
}

void TestUserInfoDialog::hatOfTheRecord_data()
{
    QTest::addColumn<QString>("hat");
    QTest::addColumn<int>("position");

    // The position is the hat number less two, and -1 means that nothing is selected.
    QTest::newRow("0 is none") << "0" << -1;
    QTest::newRow("1 is none") << "1" << -1;
    QTest::newRow("first hat") << "2" << 0;
    QTest::newRow("away") << "198" << 196;
    QTest::newRow("last") << "241" << 239;
    QTest::newRow("past the list") << "500" << -1;
    // Text that is not a number leaves the selection where a new form has it, on the first entry.
    QTest::newRow("not a number keeps the first") << "x" << 0;
}

void TestUserInfoDialog::hatOfTheRecord()
{
    QFETCH(QString, hat);
    QFETCH(int, position);

    TQuarnUser user = sampleUser();
    user.Hat = hat;
    TfrmUserInfo form;
    // 240 entries run from hat 2 to hat 241; the position arithmetic in these tests rests on this.
    QCOMPARE(form.combo_hats->count(), 240);
    QCOMPARE(form.combo_hats->itemText(0), QStringLiteral("2"));
    form.prepare(user, false);
    QCOMPARE(form.combo_hats->currentIndex(), position);
    // Showing an away player is no choice of the away picture.
    QVERIFY(m_prompts->messages.isEmpty());
}

void TestUserInfoDialog::saveGivesBackTheEditedRecord()
{
    TQuarnUser user = sampleUser();
    TfrmUserInfo form;
    form.prepare(user, true);

    QCOMPARE(form.edtUserId->text(), QStringLiteral("alice"));
    // The second password field is filled from the record too, so a player who changes something
    // else can save without typing the password again.
    QCOMPARE(form.edtPassword2->text(), QStringLiteral("wonder1"));
    QCOMPARE(form.memoComments->toPlainText(), QStringLiteral("down the rabbit hole"));
    QCOMPARE(form.combo_gender->currentText(), QStringLiteral("Male"));
    QCOMPARE(form.combo_hats->currentIndex(), 55);
    QCOMPARE(form.lblogin->text(), QStringLiteral("42"));
    QCOMPARE(form.lbcreationdate->text(),
             QLocale::system().toString(QDate(2001, 4, 19), QLocale::ShortFormat));
    // The field stays empty although the record holds an address.
    QVERIFY(form.edtEMail->text().isEmpty());

    form.edtCity->setText(QStringLiteral("Cambridge"));
    // Two spaces in a row are each stored: "game  gg" becomes "game/r//r/gg".
    form.memoComments->setPlainText(QStringLiteral("good game  gg"));
    form.combo_gender->setCurrentText(QStringLiteral("Female"));
    form.edtHomePage->setText(QStringLiteral("https://alice.example"));
    form.FlatButton1->click();
    QCOMPARE(form.result(), int(TfrmUserInfo::Yes));

    // Starts from a fresh sample, so the fields not changed below, such as ExtraText and the
    // dates, must come back from the save as they were.
    TQuarnUser expected = sampleUser();
    expected.City = QStringLiteral("Cambridge");
    expected.Comments = QStringLiteral("good/r/game/r//r/gg");
    expected.Gender = QStringLiteral("Female");
    expected.HomePage = QStringLiteral("https://alice.example");
    // The last name and e-mail edits are never shown, so a save empties both.
    expected.LastName.clear();
    expected.EMail.clear();
    QCOMPARE(user, expected);
    QVERIFY(m_prompts->messages.isEmpty());
}

void TestUserInfoDialog::typingLimits_data()
{
    // The field is looked up by its accessible name, so renaming a control means changing its row
    // here.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");

    QTest::newRow("name") << "Username" << 15;
    QTest::newRow("password") << "Password" << 9;
    QTest::newRow("re-type") << "Re-type password" << 9;
    QTest::newRow("home page") << "Home page" << 48;
    QTest::newRow("ICQ") << "ICQ number" << 20;
    QTest::newRow("first name") << "First name" << 24;
    QTest::newRow("city") << "City or state" << 24;
    QTest::newRow("country") << "Country" << 24;
    QTest::newRow("comments") << "Comments" << 200;
}

void TestUserInfoDialog::typingLimits()
{
    QFETCH(QString, field);
    QFETCH(int, limit);

    TQuarnUser user;
    // A longer value from the server is shown whole.
    user.HomePage = QStringLiteral("http://") + QString(60, QLatin1Char('h'));
    // 250 characters are over the limit of 200, and the home page above has 67 against its limit
    // of 48. Neither may be cut by prepare().
    user.Comments = QString(250, QLatin1Char('c'));
    TfrmUserInfo form;
    form.prepare(user, true);
    QCOMPARE(form.edtHomePage->text(), user.HomePage);
    QCOMPARE(form.memoComments->toPlainText(), user.Comments);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QWidget *edit = nullptr;
    for (QWidget *candidate : form.findChildren<QWidget *>()) {
        if (candidate->accessibleName() == field)
            edit = candidate;
    }
    // Stops here if no control has the name in the row, before the pointer is used.
    QVERIFY(edit);
    // The comments box is a QPlainTextEdit and the other fields are QLineEdits, so each access has
    // to tell the two apart.
    auto text = [edit] {
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            return line->text();
        return qobject_cast<QPlainTextEdit *>(edit)->toPlainText();
    };
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->clear();
    else
        qobject_cast<QPlainTextEdit *>(edit)->clear();
    edit->setFocus();
    // Three characters more than fit, with different letters at the end to show where the cut
    // falls. For the limit of 15, thirteen a's and "bcdef" are typed and the text ends in "bc".
    const QString typed = QString(limit - 2, QLatin1Char('a')) + QStringLiteral("bcdef");
    QTest::keyClicks(edit, typed);
    QCOMPARE(text(), typed.left(limit));
    // Typing in the middle stops at the limit too; deleting makes room again.
    // Ctrl+Home: the comments wrap, and Home alone goes to the start of the visual line.
    QTest::keyClick(edit, Qt::Key_Home,
                    qobject_cast<QLineEdit *>(edit) ? Qt::NoModifier : Qt::ControlModifier);
    // The field is full, so the x at the start must be refused and must not push out the last
    // letter.
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(text(), typed.left(limit));
    // Removes the first letter, which makes room for exactly one x. With the limit of 15, the
    // result is x, twelve a's and "bc".
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(text(), QStringLiteral("x") + typed.mid(1, limit - 1));
}

void TestUserInfoDialog::homePageOpensWebAddressesOnly_data()
{
    QTest::addColumn<QString>("homePage");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("opened");

    QTest::newRow("web page") << "http://alice.example/page" << false
                              << "http://alice.example/page";
    QTest::newRow("secure web page") << "https://alice.example" << false << "https://alice.example";
    QTest::newRow("www") << "www.alice.example" << false << "http://www.alice.example";
    // From here on nothing may open: other schemes, file paths and plain words are all left alone.
    QTest::newRow("mail") << "mailto:alice@example.com" << false << "";
    QTest::newRow("file") << "file:///etc/passwd" << false << "";
    QTest::newRow("program") << "/usr/bin/xterm" << false << "";
    QTest::newRow("plain words") << "my page" << false << "";
    // In an editable profile a click or Space in the field belongs to editing, so even a web
    // address stays closed.
    QTest::newRow("own, editable") << "http://alice.example" << true << "";
}

void TestUserInfoDialog::homePageOpensWebAddressesOnly()
{
    QFETCH(QString, homePage);
    QFETCH(bool, editable);
    QFETCH(QString, opened);

    TQuarnUser user = sampleUser();
    user.HomePage = homePage;
    TfrmUserInfo form;
    form.prepare(user, editable);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // This click gives the first opening and the Space key below the second, which is why an
    // address is expected twice.
    QTest::mouseClick(form.edtHomePage, Qt::LeftButton);
    // From the keyboard as well.
    form.edtHomePage->setFocus();
    QTest::keyClick(form.edtHomePage, Qt::Key_Space);

    const QList<QUrl> expected =
        opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened), QUrl(opened)};
    // Compares the whole list, so an extra opening fails as surely as a missing one.
    QCOMPARE(m_opened, expected);
}

void TestUserInfoDialog::unlabelledControlsAreNamed()
{
    TQuarnUser user = sampleUser();
    TfrmUserInfo form;
    form.prepare(user, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QWidget *> controls{
        form.edtUserId,    form.edtPassword1, form.edtPassword2,  form.edtsilence, form.edtHomePage,
        form.edtIcq,       form.memoComments, form.edttimeonline, form.combo_hats, form.image_away,
        form.combo_gender, form.edtFirstName, form.edtCity,       form.edtCountry};
    for (QWidget *control : controls) {
        // The class name goes into the failure text because the accessible name is empty at that
        // point. The tooltip check can then use the accessible name.
        QVERIFY2(!control->accessibleName().isEmpty(),
                 qPrintable(control->metaObject()->className()));
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->accessibleName()));
    }
    // The sample wears hat 57, so the switch starts by offering away. Each press turns the tooltip
    // over to describe what the next press will do.
    QCOMPARE(form.image_away->toolTip(), QStringLiteral("Click to set yourself as away"));
    form.image_away->click();
    QCOMPARE(form.image_away->toolTip(), QStringLiteral("Click to select your former hat"));
    form.image_away->click();
    QCOMPARE(form.image_away->toolTip(), QStringLiteral("Click to set yourself as away"));
}

// Supplies main() with a QApplication. The moc file has to follow, as it needs the full definition
// of the test class above.
QTEST_MAIN(TestUserInfoDialog)
#include "tst_userinfodialog.moc"
