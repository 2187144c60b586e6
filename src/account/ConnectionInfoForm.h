#pragma once

#include "QuarnUser.h"

#include <QDialog>

#include <optional>

class PicturePanel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQuarnUserInfoDialog;

// The login window: user name, password, "Save Password" and the way to a new account. The
// login flow creates one per attempt, fills it, runs it with exec() and reads it back; only
// the OK button gives QDialog::Accepted.
class TfrmConnectionInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConnectionInfo(QWidget *parent = nullptr);

    // Runs the new-account form on a fresh record. A save makes it the window's new account
    // and puts its name and password into the login fields. A cancel drops only the fresh
    // record: an account saved earlier in this window stays the one to create.
    void button_createaccountClick();

    // Set once a new account was saved in this window; NewUser then holds that account's
    // record (and holds nothing while NewAccount is false).
    bool NewAccount = false;
    std::optional<TQuarnUser> NewUser;

    PicturePanel *Image2;
    PicturePanel *Image4;
    PicturePanel *Image3;
    QLabel *label_namelabel;
    QLabel *Label5;
    QToolButton *button_close;
    QLabel *Label10;
    QLabel *Label3;
    QLineEdit *edtUserId;
    QLabel *Label4;
    QLineEdit *edtPassword;
    QCheckBox *checkbox_savepass;
    QPushButton *BitBtn2;
    TQuarnUserInfoDialog *dlgNewUser;

    // Never shown: the server address the login flow connects to.
    QGroupBox *GroupBox1;
    QComboBox *edtHostAddress;
};
