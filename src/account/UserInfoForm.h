#pragma once

#include "ProfileChecks.h"

#include <QDialog>

#include <optional>

class HatBox;
class LimitedTextEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQuarnUser;

// The profile window: another player's profile to look at, the player's own to edit, or a
// new account to fill in. Run it through TQuarnUserInfoDialog::Execute, which sets the mode.
class TfrmUserInfo : public QDialog
{
    Q_OBJECT
public:
    // How the window closed. Yes: saved with every check passed; Ok: a look at someone
    // else's profile ended; Cancel: Cancel, Escape or the window's close box.
    enum ModalResult
    {
        Cancel = QDialog::Rejected,
        Ok = QDialog::Accepted,
        Yes = 6,
    };

    explicit TfrmUserInfo(QWidget *parent = nullptr);

    // Shows the record in the mode Execute gives it: a new account when its name is empty,
    // else the player's own profile when editable, else someone else's to look at.
    void prepare(TQuarnUser &user, bool editable);

    // Shows the record; a save writes into it, so it must outlive the window.
    void LoadUser(TQuarnUser &user);
    void SetEditable(bool editable);
    void SetNewMode(bool newMode);

    void btnOkClick();
    void edtHomePageClick();
    void combo_hatsChange();
    void image_awayClick();
    void ClearCommentBox1Click();

    // The record shown, or nullptr before LoadUser.
    TQuarnUser *User = nullptr;

    QLabel *label_namelabel;
    QGroupBox *groupUserDetails;
    QGroupBox *groupContact;
    QGroupBox *groupUserInformation;
    QLineEdit *edtUserId;
    QLabel *lblPassword1;
    QLineEdit *edtPassword1;
    QLabel *lblPassword2;
    QLineEdit *edtPassword2;
    QLineEdit *edtsilence;
    QLineEdit *edtHomePage;
    QLineEdit *edtIcq;
    LimitedTextEdit *memoComments;
    QLabel *lbrdate;
    QLabel *lbcreationdate;
    QLabel *lblogin;
    QLineEdit *edttimeonline;
    QLabel *label_hats;
    HatBox *combo_hats;
    QToolButton *image_away;
    QComboBox *combo_gender;
    QLineEdit *edtFirstName;
    QLineEdit *edtCity;
    QLineEdit *edtCountry;
    QPushButton *FlatButton1;
    QPushButton *btnCancel;
    // Never shown: a save copies their (empty) text into the record.
    QLineEdit *edit_lastname;
    QLineEdit *edtEMail;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    QWidget *fieldWidget(profile::Field field) const;
    void showAwaySwitch(int picture, const QString &hint);

    // The hat worn before the away switch put the away picture on; -1 stands for none.
    std::optional<int> m_formerHat;
};
