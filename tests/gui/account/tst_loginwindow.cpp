// The login window as the login flow and the player meet it: the server address it holds,
// typing limits, Enter and Escape, and the new-account action with its save and cancel.
#include "ConnectionInfoForm.h"
#include "Prompts.h"
#include "TestEnvironment.h"
#include "TypingLimit.h"
#include "UserInfoForm.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Each test builds its own TfrmConnectionInfo and drives it through its widgets, then reads back
// its fields, NewAccount and NewUser. The config written in initTestCase serves the whole run,
// while the prompt recorder is replaced around each test. Tests that open the new-account form arm
// whenModal first and click afterwards, because the click does not return until that form has
// closed. The functions ending in _data supply the rows for the test of the same name.
class TestLoginWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void holdsTheDefaultServer();
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void enterConfirmsEscapeDoesNot_data();
    void enterConfirmsEscapeDoesNot();
    void keyboardOrderAndNames();
    void savedNewAccountFillsTheLogin();
    void cancelledNewAccountChangesNothing();
    void laterCancelKeepsTheSavedAccount();

private:
    // Runs the create-account action: the new-account form gets the name and password and
    // is confirmed with OK, or is closed with Cancel when the name is empty.
    void createAccount(TfrmConnectionInfo &login, const QString &name, const QString &password);

    // Held from initTestCase until the test object is destroyed, so the config it wrote serves all
    // the tests.
    std::unique_ptr<TestEnvironment> m_env;
    // Replaced for each test, so a check on messages speaks only of the test that is running.
    std::unique_ptr<RecordingPrompts> m_prompts;
};

void TestLoginWindow::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Must come before the first login window is built. holdsTheDefaultServer expects the Server
    // value as the current address and the two Hosts values as the first list entries.
    m_env->writeConfig(
        QStringLiteral("Server=lobby.test.invalid\nHosts=alpha.test.invalid,beta.test.invalid\n"));
}

void TestLoginWindow::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
}

void TestLoginWindow::cleanup()
{
    // Without this, the assignment in init would build the next recorder before destroying the old
    // one, and two would be alive at once.
    m_prompts.reset();
}

void TestLoginWindow::createAccount(TfrmConnectionInfo &login, const QString &name,
                                    const QString &password)
{
    // Armed before the click, since nothing after the click runs while the form is open. The
    // strings are captured by value because the poll can outlive this call when no form opens.
    const auto found = whenModal<TfrmUserInfo>([name, password](TfrmUserInfo *form) {
        if (name.isEmpty()) {
            form->btnCancel->click();
            return;
        }
        // Both password fields get the same text because a save with differing passwords is
        // refused. If a check refuses the save, the form stays open and whenModal rejects it.
        form->edtUserId->setText(name);
        form->edtPassword1->setText(password);
        form->edtPassword2->setText(password);
        form->FlatButton1->click();
    });
    login.button_close->click();
    // A failure here leaves only this helper. The calling test goes on, though it is already
    // marked as failed.
    QVERIFY(*found);
}

void TestLoginWindow::holdsTheDefaultServer()
{
    TfrmConnectionInfo login;
    QCOMPARE(login.windowTitle(), QStringLiteral("Zorvik Lobby - Login"));
    QCOMPARE(login.size(), QSize(300, 288));
    QCOMPARE(login.edtHostAddress->currentText(), QStringLiteral("lobby.test.invalid"));
    QStringList listed;
    for (int i = 0; i < login.edtHostAddress->count(); ++i)
        listed << login.edtHostAddress->itemText(i);
    QCOMPARE(listed, QStringList({"alpha.test.invalid", "beta.test.invalid", "127.0.0.1"}));
    login.show();
    // A child of a window that is not shown reports itself as not visible, so the check on
    // GroupBox1 means something only once the window is up.
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QVERIFY(!login.GroupBox1->isVisible());
    QVERIFY(!login.NewAccount);
    QVERIFY(!login.NewUser);
}

void TestLoginWindow::typingStopsAtTheLimit_data()
{
    // The first column picks the field: true for the password, false for the name. The preset is
    // put in with setText and the typed text arrives key by key.
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // Twenty letters are typed and the first 15 stay; the later ones are dropped, not swapped in.
    QTest::newRow("name stops at 15") << false << ""
                                      << "abcdefghijklmnopqrst"
                                      << "abcdefghijklmno";
    QTest::newRow("name of 15 takes no more") << false << "abcdefghijklmno"
                                              << "x"
                                              << "abcdefghijklmno";
    // Thirteen characters are typed and the first nine stay.
    QTest::newRow("password stops at 9") << true << ""
                                         << "secret1234567"
                                         << "secret123";
    // The login flow puts the saved name here; it is shown whole and cut by the flow.
    QTest::newRow("saved long name kept") << false << "abcdefghijklmnopqrstuvwxy"
                                          << ""
                                          << "abcdefghijklmnopqrstuvwxy";
}

void TestLoginWindow::typingStopsAtTheLimit()
{
    QFETCH(bool, password);
    QFETCH(QString, preset);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    TfrmConnectionInfo login;
    QLineEdit *field = password ? login.edtPassword : login.edtUserId;
    login.show();
    // Key events need the window to be active, not merely visible.
    QVERIFY(QTest::qWaitForWindowActive(&login));
    // The 25-letter preset must survive this call whole. A plain QLineEdit maximum length would
    // cut it to 15 here, so the limit has to act on typing alone.
    field->setText(preset);
    field->setFocus();
    // Puts the cursor behind the preset with nothing selected. Typing over a selection would
    // replace the preset and hide whether a full field refuses another letter.
    field->end(false);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), expected);
}

void TestLoginWindow::enterConfirmsEscapeDoesNot_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    // Key_Return is the main Enter key and Key_Enter the one on the keypad; the two rows cover
    // both.
    QTest::newRow("Enter in the name")
        << false << "" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter in the password")
        << true << "" << int(Qt::Key_Enter) << int(QDialog::Accepted);
    // A saved name over the typing limit is still confirmed with Enter.
    QTest::newRow("Enter after a long saved name")
        << false << "abcdefghijklmnopqrstuvwxyz" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape") << true << "" << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestLoginWindow::enterConfirmsEscapeDoesNot()
{
    QFETCH(bool, password);
    QFETCH(QString, preset);
    QFETCH(int, key);
    QFETCH(int, result);

    TfrmConnectionInfo login;
    login.show();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    QLineEdit *field = password ? login.edtPassword : login.edtUserId;
    field->setFocus();
    // A long preset has to go in through setText, as typing would stop at 15 of its 26 letters and
    // the over-long case would never arise.
    if (preset.isEmpty())
        QTest::keyClicks(field, QStringLiteral("alice"));
    else
        field->setText(preset);
    // The window is opened with show(), so no exec() hands back a result; the finished signal
    // carries it. The spy must exist before the key is pressed.
    QSignalSpy finished(&login, &QDialog::finished);
    QTest::keyClick(field, Qt::Key(key));
    // Checked before at(0) is read, which needs at least one entry. Exactly one also rules out a
    // key press that closes the window twice.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QVERIFY(!login.isVisible());
}

void TestLoginWindow::keyboardOrderAndNames()
{
    TfrmConnectionInfo login;
    login.show();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.edtUserId->setFocus();
    // The hidden server box is skipped.
    const QList<QWidget *> order{login.edtUserId, login.edtPassword, login.checkbox_savepass,
                                 login.button_close, login.BitBtn2};
    // Starts at 1 because the name field already has the focus. Each Tab goes to the widget that
    // holds the focus at that moment, so four presses walk the five controls.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    // Space on the focused create button opens the new-account form.
    login.button_close->setFocus();
    const auto found = whenModal<TfrmUserInfo>([](TfrmUserInfo *form) { form->reject(); });
    QTest::keyClick(login.button_close, Qt::Key_Space);
    // Keeps processing events while it waits, so the check holds whether the form opens during the
    // key press or shortly after it.
    QTRY_VERIFY(*found);

    for (QWidget *unlabelled : std::initializer_list<QWidget *>{
             login.button_close, login.edtUserId, login.edtPassword, login.edtHostAddress}) {
        // The object name goes into the failure text, since the accessible name is the very thing
        // that is missing.
        QVERIFY2(!unlabelled->accessibleName().isEmpty(), qPrintable(unlabelled->objectName()));
        QVERIFY(!unlabelled->toolTip().isEmpty());
    }
}

void TestLoginWindow::savedNewAccountFillsTheLogin()
{
    TfrmConnectionInfo login;
    // Old values are put in first, so the test shows that a save replaces them and does not merely
    // fill empty fields.
    login.edtUserId->setText(QStringLiteral("olduser"));
    login.edtPassword->setText(QStringLiteral("oldpass"));

    // The new-account form opens in its own mode, titled for the login window.
    const auto found = whenModal<TfrmUserInfo>([](TfrmUserInfo *form) {
        // A failed check in here leaves only the lambda. whenModal has already set its flag and
        // then rejects the form, so found stays true and the login checks below fail as well.
        QCOMPARE(form->windowTitle(), QStringLiteral("User Info"));
        // The name typed in the login window is not carried over into the new form.
        QVERIFY(form->edtUserId->text().isEmpty());
        QVERIFY(!form->edtUserId->isReadOnly());
        QVERIFY(!form->btnCancel->isHidden());
        form->edtUserId->setText(QStringLiteral("alice"));
        form->edtPassword1->setText(QStringLiteral("s3cret"));
        form->edtPassword2->setText(QStringLiteral("s3cret"));
        form->memoComments->setPlainText(QStringLiteral("good game"));
        form->FlatButton1->click();
    });
    login.button_close->click();
    QVERIFY(*found);

    QCOMPARE(login.edtUserId->text(), QStringLiteral("alice"));
    QCOMPARE(login.edtPassword->text(), QStringLiteral("s3cret"));
    QVERIFY(login.NewAccount);
    QVERIFY(login.NewUser);
    QCOMPARE(login.NewUser->Name, QStringLiteral("alice"));
    QCOMPARE(login.NewUser->Password, QStringLiteral("s3cret"));
    // The space is stored as /r/, so "good game" becomes "good/r/game".
    QCOMPARE(login.NewUser->Comments, QStringLiteral("good/r/game"));
    // No hat was picked and no gender chosen; the record then holds "1" and "Unknown", not empty
    // strings.
    QCOMPARE(login.NewUser->Hat, QStringLiteral("1"));
    QCOMPARE(login.NewUser->Gender, QStringLiteral("Unknown"));
    QVERIFY(m_prompts->messages.isEmpty());
}

void TestLoginWindow::cancelledNewAccountChangesNothing()
{
    TfrmConnectionInfo login;
    login.edtUserId->setText(QStringLiteral("bob"));
    login.edtPassword->setText(QStringLiteral("bobpass"));

    // A filled-in form that is cancelled still changes nothing.
    const auto found = whenModal<TfrmUserInfo>([](TfrmUserInfo *form) {
        // The values would pass the checks on saving, so only the Cancel button decides the
        // outcome.
        form->edtUserId->setText(QStringLiteral("carol"));
        form->edtPassword1->setText(QStringLiteral("carol12"));
        form->edtPassword2->setText(QStringLiteral("carol12"));
        form->btnCancel->click();
    });
    login.button_close->click();
    QVERIFY(*found);

    QCOMPARE(login.edtUserId->text(), QStringLiteral("bob"));
    QCOMPARE(login.edtPassword->text(), QStringLiteral("bobpass"));
    QVERIFY(!login.NewAccount);
    QVERIFY(!login.NewUser);
}

void TestLoginWindow::laterCancelKeepsTheSavedAccount()
{
    TfrmConnectionInfo login;
    createAccount(login, QStringLiteral("alice"), QStringLiteral("first1"));
    // The empty name makes the helper press Cancel.
    createAccount(login, QString(), QString());

    // The cancelled record is never the one to send: the saved account stays, and the
    // login fields still name it.
    QVERIFY(login.NewAccount);
    // Checked before the record is read through it in the next lines.
    QVERIFY(login.NewUser);
    QCOMPARE(login.NewUser->Name, QStringLiteral("alice"));
    QCOMPARE(login.NewUser->Password, QStringLiteral("first1"));
    QCOMPARE(login.edtUserId->text(), QStringLiteral("alice"));
    QCOMPARE(login.edtPassword->text(), QStringLiteral("first1"));

    // A second save replaces the first.
    createAccount(login, QStringLiteral("dave"), QStringLiteral("second2"));
    QCOMPARE(login.NewUser->Name, QStringLiteral("dave"));
    QCOMPARE(login.edtUserId->text(), QStringLiteral("dave"));
    QCOMPARE(login.edtPassword->text(), QStringLiteral("second2"));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
