// Connecting: the login window, remembering the name and password, opening the connection,
// the server's answers, and resetting the window when the connection ends.
#include "LoginFlow.h"

#include "AppPaths.h"
#include "ConnectionInfoForm.h"
#include "EncryptIt.h"
#include "LobbyConfig.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "Prompts.h"
#include "ProtectedData.h"
#include "QuarnConnection.h"
#include "QuarnUserInfoDialog.h"
#include "SavedLogin.h"
#include "SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int maxLoginLength = 20;

ProtectedData passwordProtection()
{
    return ProtectedData(AppPaths::protectionKeyFile());
}
} // namespace

LoginFlow::LoginFlow(const LobbyContext &context) : LobbySubsystem(context)
{
    const quint16 key = LobbyConfig::instance().scrambleKey;
    quarn->setOnEncryptString([key](QByteArray &s) { s = Encrypt(std::move(s), key); });
    quarn->setOnDecryptString([key](QByteArray &s) { s = Decrypt(std::move(s), key); });
    quarn->setModeratorCode(LobbyConfig::instance().moderatorCode);
    connect(quarn, &TQuarnConnection::OnConnected, this, &LoginFlow::quarnConnected);
    connect(quarn, &TQuarnConnection::OnLoginSuccess, this, &LoginFlow::quarnLoginSuccess);
    connect(quarn, &TQuarnConnection::OnLoginFailed, this, &LoginFlow::quarnLoginFailed);
    connect(quarn, &TQuarnConnection::OnNewSuccess, this, &LoginFlow::quarnNewSuccess);
    connect(quarn, &TQuarnConnection::OnDisconnected, this, &LoginFlow::quarnDisconnected);
    connect(quarn, &TQuarnConnection::OnServerError, this, &LoginFlow::quarnServerError);
    connect(quarn, &TQuarnConnection::OnShout, this, &LoginFlow::quarnShout);
    connect(quarn, &TQuarnConnection::Onfinished, this, &LoginFlow::quarnfinished);
    connect(quarn, &TQuarnConnection::OnUserInfo, this, &LoginFlow::quarnUserInfo);
    connect(quarn, &TQuarnConnection::errorReported, this,
            [this](const QString &message) { Prompts::showMessage(window, message); });
    connect(ui.button_connect, &QPushButton::clicked, this, &LoginFlow::button_connectClick);
    connect(ui.menu_connect, &QAction::triggered, this, &LoginFlow::button_connectClick);
    connect(ui.button_disconnect, &QPushButton::clicked, this, &LoginFlow::button_disconnectClick);
    connect(ui.menu_disconnect, &QAction::triggered, this, &LoginFlow::button_disconnectClick);
    SetEnabledButtons();
}

void LoginFlow::activatedWhileDisconnected()
{
    if (m_loginDeclined) {
        m_loginDeclined = false;
        return;
    }
    showloginbox();
}

void LoginFlow::button_connectClick()
{
    showloginbox();
}

void LoginFlow::button_disconnectClick()
{
    quarn->setActive(false);
    disconnected();
}

void LoginFlow::SetEnabledButtons()
{
    const bool active = quarn->Active();
    ui.button_disconnect->setEnabled(active);
    ui.menu_disconnect->setEnabled(active);
    ui.button_connect->setEnabled(!active);
    ui.menu_connect->setEnabled(!active);
    ui.button_download->setEnabled(active);
}

void LoginFlow::showloginbox()
{
    // Guards against a second login window while one is open (activation can recur while
    // the modal window runs its own loop).
    if (m_loginWindowOpen || quarn->Active())
        return;
    m_loginWindowOpen = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_loginWindowOpen};

    emit accountListsCleared();
    state.favs.clear();

    TfrmConnectionInfo form(window);
    const ProtectedData protection = passwordProtection();
    const SavedLogin saved =
        readSavedLogin(state.inifilepath, protection, LobbyConfig::instance().scrambleKey);
    form.edtUserId->setText(saved.name);
    form.edtPassword->setText(saved.password);
    if (form.edtUserId->text().isEmpty())
        emit welcomeRequested();
    form.checkbox_savepass->setChecked(saved.save);

    const int result = runLoginWindow ? runLoginWindow(form) : form.exec();
    if (result != QDialog::Accepted) {
        // Closing the window hands the activation back to the main window; opening the
        // login window again at once would leave no way out of it.
        m_loginDeclined = true;
        return;
    }
    if (form.edtUserId->text().isEmpty()) {
        Prompts::showMessage(window, QStringLiteral("You must enter in a user id."));
        return;
    }

    SavedLogin login;
    login.name = form.edtUserId->text();
    login.save = form.checkbox_savepass->isChecked();
    login.password = login.save ? form.edtPassword->text() : QString();
    try {
        writeSavedLogin(state.inifilepath, login, protection);
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
        return;
    }

    ui.label_status->setText(QStringLiteral("Connecting..."));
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
        Prompts::showMessage(window, QStringLiteral("Connection timed out. Try again later"));
}

void LoginFlow::quarnConnected()
{
    if (NewAccountPending)
        quarn->LoginNew(LoginName, NewAccountUser.ToText());
    else
        quarn->Login(LoginName, LoginPassword);
}

void LoginFlow::quarnLoginSuccess(const TQuarnUser &)
{
    SetEnabledButtons();
    ui.label_status->setText(QStringLiteral("Welcome to Vid Urovu!"));
    emit loggedIn();
    state.loggedInThisRun = true;
    state.myipaddress = getipnumber();
    state.inifilepath = AppPaths::settingsFile();
    try {
        const LobbySettings settings = loadinifile(state.inifilepath);
        state.favs = settings.favs;
        state.assistsetting = settings.assistsetting;
        state.expandedflags = settings.expandedflags;
        state.pmPositions = settings.pmPositions;
        state.options = settings.options;
        emit settingsLoaded(settings);
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
    }
}

void LoginFlow::quarnLoginFailed(const QString &Text)
{
    quarn->setActive(false);
    // The buttons kept their disconnected state: they change only once a login succeeds.
    ui.label_status->setText(QStringLiteral("Log in Failed"));
    Prompts::showMessage(window, Text);
    showloginbox();
}

void LoginFlow::quarnNewSuccess(const QString &) {}

void LoginFlow::quarnDisconnected()
{
    disconnected();
}

void LoginFlow::quarnServerError(const QString &Text)
{
    Prompts::showMessage(window, Text);
    // The hosting side of "cannot join them" comes with hosting.
}

void LoginFlow::quarnShout(const QString &Text)
{
    const QString lower = Text.toLower();
    if (lower.contains(QLatin1String("rebootnow")))
        Prompts::showMessage(
            window,
            QStringLiteral(
                "The Server is going down for Maintaince. You can log back in in a few minutes!"));
    else if (lower.contains(QLatin1String("rebootsoon")))
        Prompts::showMessage(
            window,
            QStringLiteral("The Server will be going DOWN for Maintaince in a few minutes."));
    else
        Prompts::showMessage(window, QStringLiteral("ZVK-Announcement: ") + Text);
}

void LoginFlow::quarnfinished(const QString &Text)
{
    Prompts::showMessage(window, Text);
}

void LoginFlow::disconnected()
{
    ui.label_status->setText(QStringLiteral("You are Disconnected."));
    SetEnabledButtons();
    ui.label_ingame->clear();
    // Answers to requests of the ended connection will not come.
    state.ProfileRequested = false;
    state.profilesRequested.clear();
    emit wasDisconnected();
}

void LoginFlow::quarnUserInfo(const TQuarnUser &AUser)
{
    // Answers nobody asked for open nothing.
    const auto requested =
        std::find_if(state.profilesRequested.begin(), state.profilesRequested.end(),
                     [&AUser](const QString &name) {
                         return name.compare(AUser.Name, Qt::CaseInsensitive) == 0;
                     });
    if (requested == state.profilesRequested.end())
        return;
    state.profilesRequested.erase(requested);
    // Only the answer to the user's own request for the own record opens for editing.
    const bool ownName = AUser.Name == quarn->CurrentUser().Name;
    const bool own = state.ProfileRequested && ownName;
    if (ownName)
        state.ProfileRequested = false;
    TQuarnUser record = AUser;
    bool saved = false;
    if (runProfileDialog) {
        saved = runProfileDialog(record, own);
    } else {
        TQuarnUserInfoDialog dialog(window);
        saved = dialog.Execute(record, own);
    }
    if (own && saved) {
        quarn->CurrentUser() = record;
        quarn->SendUserUpdate();
    }
}

void LoginFlow::requestOwnProfile()
{
    state.ProfileRequested = true;
    state.profilesRequested.append(quarn->CurrentUser().Name);
    quarn->RequestUserInfo(quarn->CurrentUser().Name);
}

QString LoginFlow::resolveip(const QString &host)
{
    if (TQuarnConnection::IsIPAddress(host))
        return host;
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return host;
}

QString LoginFlow::getipnumber()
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
