/*
 * Builds the login window and takes over the result of its create-account dialog. The constructor
 * makes all the widgets, lays them out in three bands from top to bottom and fixes the window's
 * size. OK just accepts the dialog; the code here neither checks the fields nor contacts a server.
 * When a new account has been filled in, its data is kept in NewUser, NewAccount is set, and the
 * name and password are copied into the login fields.
 */
#include "ConnectionInfoForm.h"

#include "AccountPictures.h"
#include "LobbyConfig.h"
#include "PicturePanel.h"
#include "QuarnUserInfoDialog.h"
#include "TypingLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *notice(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    return label;
}

} // namespace

TfrmConnectionInfo::TfrmConnectionInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConnectionInfo"));
    setWindowTitle(QStringLiteral("Zorvik Lobby - Login"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    // The panel is given the drawing function, which takes a size and a pixel ratio, and not a
    // finished picture.
    Image2 = new PicturePanel(&AccountPictures::banner, this);
    Image2->setFixedHeight(50);
    Image2->setAccessibleName(QStringLiteral("Vid Urovu"));

    Image4 = new PicturePanel(&AccountPictures::titleStrip, this);
    Image4->setFixedHeight(24);
    // A child of the strip, so it lies on the dark red that its white text needs.
    label_namelabel = new QLabel(QStringLiteral("Enter Username and Password"), Image4);
    label_namelabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    auto *stripLayout = new QHBoxLayout(Image4);
    stripLayout->setContentsMargins(10, 0, 10, 0);
    stripLayout->addWidget(label_namelabel);

    Image3 = new PicturePanel(&AccountPictures::background, this);

    Label5 =
        notice(QStringLiteral("First Time User? Press the Create New Username Button"), Image3);

    button_close = new QToolButton(Image3);
    button_close->setAutoRaise(true);
    QIcon createPicture;
    // One picture for normal and one for high-DPI screens, both with the same logical size.
    for (const qreal ratio : {1.0, 2.0})
        createPicture.addPixmap(AccountPictures::createAccountButton(ratio));
    button_close->setIcon(createPicture);
    // Without this the picture would be shrunk to the style's small default icon size.
    button_close->setIconSize(AccountPictures::createAccountButtonSize());
    // The words on the button are part of its picture, so a screen reader can learn them only from
    // this name.
    button_close->setAccessibleName(QStringLiteral("Create New Username"));
    button_close->setToolTip(QStringLiteral("Create a new username and account"));
    connect(button_close, &QToolButton::clicked, this,
            &TfrmConnectionInfo::button_createaccountClick);

    Label10 = notice(QStringLiteral("Returning Players: Enter your username and password below."),
                     Image3);

    edtUserId = new QLineEdit(Image3);
    limitTyping(edtUserId, 15);
    edtUserId->setAccessibleName(QStringLiteral("Username"));
    edtUserId->setToolTip(QStringLiteral("Your username"));
    Label3 = new QLabel(QStringLiteral("Username:"), Image3);
    Label3->setBuddy(edtUserId);

    edtPassword = new QLineEdit(Image3);
    limitTyping(edtPassword, 9);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setAccessibleName(QStringLiteral("Password"));
    edtPassword->setToolTip(QStringLiteral("Your password"));
    Label4 = new QLabel(QStringLiteral("Password:"), Image3);
    Label4->setBuddy(edtPassword);

    GroupBox1 = new QGroupBox(QStringLiteral("Zorvik Software - Gaming Lobby"), Image3);
    edtHostAddress = new QComboBox(GroupBox1);
    // Lets the player type an address that is not in the list.
    edtHostAddress->setEditable(true);
    edtHostAddress->setAccessibleName(QStringLiteral("Server address"));
    edtHostAddress->setToolTip(QStringLiteral("Trouble Connecting? Try another Address from the "
                                              "drop down menu."));
    const LobbyConfig &config = LobbyConfig::instance();
    edtHostAddress->addItems(config.hosts);
    edtHostAddress->addItem(QStringLiteral("127.0.0.1"));
    // Adding items shows the first; the box starts on the default server.
    edtHostAddress->setEditText(config.server);
    auto *serverLayout = new QGridLayout(GroupBox1);
    auto *serverCaption = new QLabel(QStringLiteral("Server Address:"), GroupBox1);
    serverCaption->setBuddy(edtHostAddress);
    serverLayout->addWidget(serverCaption, 0, 0);
    serverLayout->addWidget(edtHostAddress, 0, 1);
    serverLayout->addWidget(new QLabel(QStringLiteral("Trouble Connecting?"), GroupBox1), 1, 0, 1,
                            2);
    serverLayout->addWidget(new QLabel(QStringLiteral("Try another Address from the "), GroupBox1),
                            2, 0, 1, 2);
    serverLayout->addWidget(new QLabel(QStringLiteral("drop down menu."), GroupBox1), 3, 0, 1, 2);
    // A hidden widget takes no room in the layout, so the other rows close up. The address box
    // inside still holds the default server set above.
    GroupBox1->hide();

    checkbox_savepass = new QCheckBox(QStringLiteral("Save Password"), Image3);
    checkbox_savepass->setToolTip(QStringLiteral("Remember the password on this computer"));

    BitBtn2 = new QPushButton(AccountPictures::okIcon(), QStringLiteral("OK"), Image3);
    // Makes Enter in one of the text fields press OK.
    BitBtn2->setDefault(true);
    BitBtn2->setToolTip(QStringLiteral("Log in"));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    // Made once and used again for each click on the create button; as a child it is deleted with
    // this window.
    dlgNewUser = new TQuarnUserInfoDialog(this);
    dlgNewUser->Title = QStringLiteral("User Info");

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(4);
    fields->addWidget(Label3, 0, 0, Qt::AlignRight);
    fields->addWidget(edtUserId, 0, 1);
    fields->addWidget(Label4, 1, 0, Qt::AlignRight);
    fields->addWidget(edtPassword, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(checkbox_savepass);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);

    auto *lower = new QVBoxLayout(Image3);
    lower->setContentsMargins(12, 6, 12, 8);
    lower->setSpacing(4);
    lower->addWidget(Label5);
    lower->addWidget(button_close, 0, Qt::AlignHCenter);
    lower->addWidget(Label10);
    lower->addLayout(fields);
    lower->addWidget(GroupBox1);
    // Takes up the spare height, which keeps the fields together at the top and the OK row at the
    // lower edge.
    lower->addStretch(1);
    lower->addLayout(bottom);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Image2);
    outer->addWidget(Image4);
    // The only band with a stretch: of the 288 pixels it gets the 214 left by the banner's 50 and
    // the strip's 24.
    outer->addWidget(Image3, 1);

    // Typing goes from name to password first, although the create button stands above them. Tab
    // passes over the address box while its group is hidden.
    setTabOrder(edtUserId, edtPassword);
    setTabOrder(edtPassword, edtHostAddress);
    setTabOrder(edtHostAddress, checkbox_savepass);
    setTabOrder(checkbox_savepass, button_close);
    setTabOrder(button_close, BitBtn2);

    setFixedSize(300, 288);
}

void TfrmConnectionInfo::button_createaccountClick()
{
    // A new record for each click, so nothing from an earlier attempt is carried over. If the
    // dialog is cancelled, NewUser, NewAccount and the two fields stay as they were.
    TQuarnUser fresh;
    if (!dlgNewUser->Execute(fresh, true))
        return;
    NewUser = fresh;
    NewAccount = true;
    // The login window stays open with the new name and password filled in, and the player still
    // has to press OK.
    edtUserId->setText(fresh.Name);
    edtPassword->setText(fresh.Password);
}
