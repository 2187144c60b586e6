// An account's life through the windows against a real lobbyd: created in the dialogs, logged
// in again with the saved password, the own profile edited, and the edit seen by another
// player's profile view.
#include "../gui/account/WhenModal.h"
#include "ConnectionInfoForm.h"
#include "LobbyWidgets.h"
#include "LobbydHarness.h"
#include "LoginFlow.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "TestEnvironment.h"
#include "PlayerLists.h"
#include "Tlobby.h"
#include "UserInfoForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

class TestAccountEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void accountThroughTheWindows();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LobbydProcess> m_lobbyd;
};

void TestAccountEndToEnd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_lobbyd = std::make_unique<LobbydProcess>();
    QVERIFY(startLobbydForWindows(*m_env, *m_lobbyd));
}

void TestAccountEndToEnd::accountThroughTheWindows()
{
    RecordingPrompts prompts;
    Tlobby alice;

    // 1. A new account, made in the profile window opened from the login window.
    bool dialogSeen = false;
    alice.loginFlow().runLoginWindow = [&](TfrmConnectionInfo &form) {
        auto found = whenModal<TfrmUserInfo>([&](TfrmUserInfo *info) {
            dialogSeen = true;
            info->edtUserId->setText("alice1");
            info->edtPassword1->setText("pass123");
            info->edtPassword2->setText("pass123");
            info->edtCity->setText("Oldtown");
            QTest::mouseClick(info->FlatButton1, Qt::LeftButton);
        });
        form.button_createaccountClick();
        form.checkbox_savepass->setChecked(true);
        return int(QDialog::Accepted);
    };
    alice.loginFlow().showloginbox();
    QVERIFY(dialogSeen);
    QTRY_VERIFY_WITH_TIMEOUT(alice.connection().LoggedIn(), 10000);
    QCOMPARE(alice.connection().CurrentUser().City, QString("Oldtown"));

    // 2. Out and in again: the login window offers the saved name and password.
    alice.loginFlow().button_disconnectClick();
    QCOMPARE(widgetsOf(alice).label_status->text(), QString("You are Disconnected."));
    QString offered;
    alice.loginFlow().runLoginWindow = [&](TfrmConnectionInfo &form) {
        offered = form.edtUserId->text() + "/" + form.edtPassword->text();
        return int(QDialog::Accepted);
    };
    alice.loginFlow().showloginbox();
    QCOMPARE(offered, QString("alice1/pass123"));
    QTRY_VERIFY_WITH_TIMEOUT(alice.connection().LoggedIn(), 10000);

    // 3. The own profile, asked for and edited in the profile window.
    auto edited = whenModal<TfrmUserInfo>(
        [&](TfrmUserInfo *info) {
            QVERIFY(!info->edtCity->isReadOnly());
            info->edtCity->setText("Newtown");
            QTest::mouseClick(info->FlatButton1, Qt::LeftButton);
        },
        10000);
    alice.loginFlow().requestOwnProfile(); // the Options window's profile button
    QTRY_VERIFY_WITH_TIMEOUT(*edited, 10000);
    QTRY_COMPARE(alice.connection().CurrentUser().City, QString("Newtown"));

    // 4. Another player looks at the profile and sees the change, read-only.
    TestClient bob(m_lobbyd->port());
    QVERIFY(bob.createAccount("bobby2", "hunter22"));
    QTRY_COMPARE_WITH_TIMEOUT(bob.userInfo("alice1").City, QString("Newtown"), 10000);

    Tlobby carl;
    carl.loginFlow().runLoginWindow = [](TfrmConnectionInfo &form) {
        form.edtUserId->setText("carl3");
        form.edtPassword->setText("carlpw1");
        TQuarnUser record;
        record.Name = "carl3";
        record.Password = "carlpw1";
        form.NewAccount = true;
        form.NewUser = record;
        return int(QDialog::Accepted);
    };
    carl.loginFlow().showloginbox();
    QTRY_VERIFY_WITH_TIMEOUT(carl.connection().LoggedIn(), 10000);
    TQuarnUser seen;
    bool seenEditable = true;
    carl.loginFlow().runProfileDialog = [&](TQuarnUser &record, bool editable) {
        seen = record;
        seenEditable = editable;
        return false;
    };
    carl.state().selectedplayer = "alice1";
    carl.playerLists().ViewProfile1Click();
    QTRY_COMPARE_WITH_TIMEOUT(seen.City, QString("Newtown"), 10000);
    QVERIFY(!seenEditable);
    QVERIFY(seen.Password.isEmpty()); // no other player's password travels
}

QTEST_MAIN(TestAccountEndToEnd)
#include "tst_account_e2e.moc"
