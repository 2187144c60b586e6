// Connecting: the login window, remembering the name and password, opening the connection,
// the server's answers, and resetting the window when the connection ends.
#include "ChatView.h"
#include "ConnectionInfoForm.h"
#include "EncryptIt.h"
#include "LobbyConfig.h"
#include "Optionsform.h"
#include "Prompts.h"
#include "ProtectedData.h"
#include "QuarnUserInfoDialog.h"
#include "SavedLogin.h"
#include "SettingsStore.h"
#include "Tlobby.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>
#include "TextTree.h"

namespace {
constexpr int maxLoginLength = 20;

ProtectedData passwordProtection()
{
    return ProtectedData(AppPaths::protectionKeyFile());
}
} // namespace

void Tlobby::wireConnection()
{
    const quint16 key = LobbyConfig::instance().scrambleKey;
    quarn->setOnEncryptString([key](QByteArray &s) { s = Encrypt(std::move(s), key); });
    quarn->setOnDecryptString([key](QByteArray &s) { s = Decrypt(std::move(s), key); });
    quarn->setModeratorCode(LobbyConfig::instance().moderatorCode);
    connect(quarn, &TQuarnConnection::OnConnected, this, &Tlobby::quarnConnected);
    connect(quarn, &TQuarnConnection::OnLoginSuccess, this, &Tlobby::quarnLoginSuccess);
    connect(quarn, &TQuarnConnection::OnLoginFailed, this, &Tlobby::quarnLoginFailed);
    connect(quarn, &TQuarnConnection::OnNewSuccess, this, &Tlobby::quarnNewSuccess);
    connect(quarn, &TQuarnConnection::OnDisconnected, this, &Tlobby::quarnDisconnected);
    connect(quarn, &TQuarnConnection::OnServerError, this, &Tlobby::quarnServerError);
    connect(quarn, &TQuarnConnection::OnShout, this, &Tlobby::quarnShout);
    connect(quarn, &TQuarnConnection::Onfinished, this, &Tlobby::quarnfinished);
    connect(quarn, &TQuarnConnection::OnUserInfo, this, &Tlobby::quarnUserInfo);
    connect(quarn, &TQuarnConnection::errorReported, this,
            [this](const QString &message) { Prompts::showMessage(this, message); });
    connect(button_connect, &QPushButton::clicked, this, &Tlobby::button_connectClick);
    connect(menu_connect, &QAction::triggered, this, &Tlobby::button_connectClick);
    connect(button_disconnect, &QPushButton::clicked, this, &Tlobby::button_disconnectClick);
    connect(menu_disconnect, &QAction::triggered, this, &Tlobby::button_disconnectClick);
    onActivatedWhileDisconnected = [this] {
        if (m_loginDeclined) {
            m_loginDeclined = false;
            return;
        }
        showloginbox();
    };
}

void Tlobby::button_connectClick()
{
    showloginbox();
}

void Tlobby::button_disconnectClick()
{
    quarn->setActive(false);
    disconnected();
}

void Tlobby::showloginbox()
{
    // Guards against a second login window while one is open (activation can recur while
    // the modal window runs its own loop).
    static bool open = false;
    if (open || quarn->Active())
        return;
    open = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{open};

    listbox_friends->clear();
    listbox_ignored->clear();
    listbox_favs->clear();

    TfrmConnectionInfo form(this);
    const ProtectedData protection = passwordProtection();
    const SavedLogin saved =
        readSavedLogin(inifilepath, protection, LobbyConfig::instance().scrambleKey);
    form.edtUserId->setText(saved.name);
    form.edtPassword->setText(saved.password);
    if (form.edtUserId->text().isEmpty())
        ViewWelcomingMessage1Click();
    form.checkbox_savepass->setChecked(saved.save);

    const int result = runLoginWindow ? runLoginWindow(form) : form.exec();
    if (result != QDialog::Accepted) {
        // Closing the window hands the activation back to the main window; opening the
        // login window again at once would leave no way out of it.
        m_loginDeclined = true;
        return;
    }
    if (form.edtUserId->text().isEmpty()) {
        Prompts::showMessage(this, QStringLiteral("You must enter in a user id."));
        return;
    }

    SavedLogin login;
    login.name = form.edtUserId->text();
    login.save = form.checkbox_savepass->isChecked();
    login.password = login.save ? form.edtPassword->text() : QString();
    try {
        writeSavedLogin(inifilepath, login, protection);
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }

    label_status->setText(QStringLiteral("Connecting..."));
    quarn->setHost(resolveip(form.edtHostAddress->currentText()));
    quarn->setPort(LobbyConfig::instance().lobbyPort);
    LoginName = form.edtUserId->text().left(maxLoginLength);
    LoginPassword = form.edtPassword->text().left(maxLoginLength);
    // A new account is sent only with the record the player saved in the dialog, and only
    // while the login fields still name it: a player who typed another name or password
    // after saving it logs in as a returning player.
    NewAccountPending = form.NewAccount && form.NewUser.has_value() &&
                        form.NewUser->Name == form.edtUserId->text() &&
                        form.NewUser->Password == form.edtPassword->text();
    NewAccountUser = NewAccountPending ? *form.NewUser : TQuarnUser();
    if (!quarn->setActive(true))
        Prompts::showMessage(this, QStringLiteral("Connection timed out. Try again later"));
}

void Tlobby::quarnConnected()
{
    Memo1->clear();
    if (NewAccountPending)
        quarn->LoginNew(LoginName, NewAccountUser.ToText());
    else
        quarn->Login(LoginName, LoginPassword);
}

void Tlobby::quarnLoginSuccess(const TQuarnUser &)
{
    SetEnabledButtons();
    label_status->setText(QStringLiteral("Welcome to Vid Urovu!"));
    button_gameslistClick();
    button_lobbylistClick();
    image_select->show();
    myipaddress = getipnumber();
    Timer1->start();
    inifilepath = AppPaths::settingsFile();
    try {
        applyLoadedSettings(loadinifile(inifilepath));
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }
}

void Tlobby::applyLoadedSettings(const LobbySettings &settings)
{
    listbox_friends->clear();
    listbox_friends->addItems(settings.friends);
    listbox_ignored->clear();
    listbox_ignored->addItems(settings.ignored);
    listbox_favs->clear();
    listbox_favs->addItems(settings.favs);
    assistsetting = settings.assistsetting;
    expandedflags = settings.expandedflags;
    pmPositions = settings.pmPositions;
    if (Options)
        Options->applySettings(settings.options);
}

void Tlobby::quarnLoginFailed(const QString &Text)
{
    quarn->setActive(false);
    label_status->setText(QStringLiteral("Log in Failed"));
    SetEnabledButtons();
    Prompts::showMessage(this, Text);
    showloginbox();
}

void Tlobby::quarnNewSuccess(const QString &) {}

void Tlobby::quarnDisconnected()
{
    disconnected();
}

void Tlobby::quarnServerError(const QString &Text)
{
    Prompts::showMessage(this, Text);
    // The hosting side of "cannot join them" comes with hosting.
}

void Tlobby::quarnShout(const QString &Text)
{
    const QString lower = Text.toLower();
    if (lower.contains(QLatin1String("rebootnow")))
        Prompts::showMessage(
            this,
            QStringLiteral(
                "The Server is going down for Maintaince. You can log back in in a few minutes!"));
    else if (lower.contains(QLatin1String("rebootsoon")))
        Prompts::showMessage(
            this, QStringLiteral("The Server will be going DOWN for Maintaince in a few minutes."));
    else
        Prompts::showMessage(this, QStringLiteral("ZVK-Announcement: ") + Text);
}

void Tlobby::quarnfinished(const QString &Text)
{
    Prompts::showMessage(this, Text);
}

void Tlobby::disconnected()
{
    label_status->setText(QStringLiteral("You are Disconnected."));
    SetEnabledButtons();
    lbsubjects->clear();
    lbnames->clear();
    mainchat_gameroom->clearChat();
    listbox_gameroom->clear();
    TreeView_gamelist->clear();
    tourneychat->clearChat();
    label_ingame->clear();
    panel_news->hide();
    if (rightPages->currentWidget() == panel_gameroom)
        rightPages->setCurrentWidget(panel_game);
    mychat_gameroom->clear();
    label_gamename->clear();
    image_roomimage->clear();
}

void Tlobby::quarnUserInfo(const TQuarnUser &AUser)
{
    // Only the answer to the user's own request for the own record opens for editing.
    const bool own = ProfileRequested && AUser.Name == quarn->CurrentUser().Name;
    ProfileRequested = false;
    TQuarnUser record = AUser;
    bool saved = false;
    if (runProfileDialog) {
        saved = runProfileDialog(record, own);
    } else {
        TQuarnUserInfoDialog dialog(this);
        saved = dialog.Execute(record, own);
    }
    if (own && saved) {
        quarn->CurrentUser() = record;
        quarn->SendUserUpdate();
    }
}

QString Tlobby::resolveip(const QString &host)
{
    if (TQuarnConnection::IsIPAddress(host))
        return host;
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return host;
}

QString Tlobby::getipnumber()
{
    // The host name often resolves to a loopback address here; joiners need an address they
    // can reach, so take the first address of a network interface that is not loopback.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QStringLiteral("127.0.0.1");
}

void Tlobby::attachOptions(TOptions *options)
{
    Options = options;
    Options->setInifilepath(inifilepath);
    Options->setTargets({mainchat_gameroom, tourneychat},
                        {listbox_friends, lbsubjects, lbnames, listbox_gameroom, TreeView_gamelist,
                         memo_news, listbox_alerts},
                        {mainchat_gameroom, tourneychat, listbox_friends, lbsubjects, lbnames,
                         listbox_gameroom, TreeView_gamelist, memo_news, listbox_alerts});
    connect(Options, &TOptions::restoreLayoutRequested, this,
            [this](int panelTop, int panelLeftside1, const QRect &bounds) {
                WindowLayout layout = currentLayout();
                layout.panelTop = panelTop;
                layout.panelLeftside1 = panelLeftside1;
                layout.left = bounds.left();
                layout.top = bounds.top();
                layout.width = bounds.width();
                layout.height = bounds.height();
                applyLayout(layout);
            });
    connect(Options, &TOptions::resetLobbyLocationRequested, this, [this](const QRect &bounds) {
        move(bounds.topLeft());
        resize(bounds.size());
    });
    connect(Options, &TOptions::pmPositionsReset, this,
            [this](const PmPositions &positions) { pmPositions = positions; });
    connect(Options, &TOptions::profileRequested, this, [this] {
        ProfileRequested = true;
        quarn->RequestUserInfo(quarn->CurrentUser().Name);
    });
    connect(Options, &TOptions::errorReported, this,
            [this](const QString &message) { Prompts::showMessage(this, message); });
}
