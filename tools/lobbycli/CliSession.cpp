/*
 * Drives one server connection from standard input and reports what happens on two text streams.
 * start() opens the connection; once it stands, the session logs in and begins to read input,
 * which readInput() cuts into lines for perform(). A quit command or the end of input leads
 * through quit() to closeWhenSent(), which holds the connection open until the output has drained.
 * The ways out meet in finish(), which emits the exit code once.
 */
#include "CliSession.h"

#include "CliEscaping.h"
#include "EncryptIt.h"
#include "EventLog.h"
#include "WireText.h"

#include <unistd.h>

#include <functional>
#include <map>

CliSession::CliSession(const Options &options, QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent), m_options(options), m_out(out), m_err(err)
{
    // Copied so that the two handlers hold the value itself and not a reference to the caller's
    // options.
    const quint16 key = options.scrambleKey;
    m_connection.setOnEncryptString(
        [key](QByteArray &line) { line = Encrypt(std::move(line), key); });
    m_connection.setOnDecryptString(
        [key](QByteArray &line) { line = Decrypt(std::move(line), key); });
    m_connection.setModeratorCode(options.moderatorCode);
    m_drainTimer.setInterval(10);
    connect(&m_drainTimer, &QTimer::timeout, this, &CliSession::closeWhenSent);
    // Connected before start() can open anything, so no early event is missed.
    connectEvents();
}

void CliSession::print(const QString &event, const QStringList &parameters)
{
    m_out << eventLine(event, parameters) << '\n';
    // Flushed per line, so a program reading through a pipe sees each event at once.
    m_out.flush();
}

void CliSession::connectEvents()
{
    TQuarnConnection *c = &m_connection;
    connectEventLog(
        c, this,
        [this](const QString &event, const QStringList &parameters) {
            // These two are printed by the handlers below, before they act; printing them here too
            // would double the lines.
            if (event != QLatin1String("OnConnected") && event != QLatin1String("OnDisconnected"))
                print(event, parameters);
            if (event == QLatin1String("OnLoginFailed")) {
                m_err << "Login failed: " << escapeField(parameters.value(0)) << '\n';
                m_err.flush();
            }
        },
        m_options.raw);

    connect(c, &TQuarnConnection::OnConnected, this, [this] {
        m_everConnected = true;
        print("OnConnected");
        // A new account is sent as a whole user record in text form, an existing one as name and
        // password.
        if (m_options.createAccount) {
            TQuarnUser record;
            record.Name = m_options.user;
            record.Password = m_options.password;
            m_connection.LoginNew(m_options.user, record.ToText());
        } else {
            m_connection.Login(m_options.user, m_options.password);
        }
        // Input is first read here, so operations piped in early wait until the login has been
        // issued. The check keeps a second connect from adding another notifier.
        if (!m_input) {
            m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
            connect(m_input, &QSocketNotifier::activated, this, &CliSession::readInput);
        }
    });
    // The event line goes out first, because finish() may end the program.
    connect(c, &TQuarnConnection::OnDisconnected, this, [this] {
        print("OnDisconnected");
        finish(0);
    });
    connect(c, &TQuarnConnection::errorReported, this, [this](const QString &message) {
        // A conversion error quotes what the server sent.
        m_err << escapeField(message) << '\n';
        m_err.flush();
        QTcpSocket *socket = m_connection.socket();
        // Only an attempt that never connected ends the session with 1; later errors are reported
        // and the session goes on.
        if (!m_everConnected && (!socket || socket->state() == QAbstractSocket::UnconnectedState))
            finish(1);
    });
}

void CliSession::start()
{
    m_connection.setHost(m_options.host);
    m_connection.setPort(m_options.port);
    if (!m_connection.setActive(true)) {
        m_err << escapeField(m_connection.lastOpenError()) << '\n';
        m_err.flush();
        // Deferred to the event loop, so finished() is not emitted before start() has returned.
        QTimer::singleShot(0, this, [this] { finish(1); });
        return;
    }
    // Both this and OnDisconnected may report the same close; finish() ignores whichever comes
    // second.
    connect(m_connection.socket(), &QTcpSocket::disconnected, this, [this] {
        if (m_quitting)
            finish(0);
    });
}

void CliSession::readInput()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // At the end of input the descriptor stays readable, so the notifier would fire endlessly if
    // left enabled.
    if (n <= 0) {
        // End of input: leave once what was asked for has gone out.
        m_input->setEnabled(false);
        quit();
        return;
    }
    // Bytes are collected and decoded only by whole lines, so a UTF-8 character split between two
    // reads comes out intact.
    m_inputBuffer.append(chunk, n);
    qsizetype at;
    while ((at = m_inputBuffer.indexOf('\n')) >= 0) {
        QByteArray line = m_inputBuffer.left(at);
        m_inputBuffer.remove(0, at + 1);
        // Accepts lines that end in CR LF.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!perform(QString::fromUtf8(line))) {
            m_err << "Unknown operation: "
                  << escapeField(QString::fromUtf8(line.left(line.indexOf('\t')))) << '\n';
            m_err.flush();
        }
        // Lines after a quit are not performed, even when they came in the same chunk.
        if (m_quitting)
            return;
    }
}

bool CliSession::perform(const QString &line)
{
    // Split before unescaping, so a tab written as \t stays inside its argument. Missing fields
    // read as empty strings, and fields after the third are ignored.
    const QStringList parts = line.split(QLatin1Char('\t'));
    const QString name = parts.value(0);
    const QString argument = unescapeField(parts.value(1));
    const QString second = unescapeField(parts.value(2));
    TQuarnConnection &c = m_connection;
    using Operation = void (TQuarnConnection::*)(const QString &);
    // Operations that take exactly one text, built once on first use. An entry here is all that
    // another one of this shape needs.
    static const std::map<QString, Operation> single = {
        {QStringLiteral("JoinSubject"), &TQuarnConnection::JoinSubject},
        {QStringLiteral("RequestUserInfo"), &TQuarnConnection::RequestUserInfo},
        {QStringLiteral("SendChat"), &TQuarnConnection::SendChat},
        {QStringLiteral("SendGhat"), &TQuarnConnection::SendGhat},
        {QStringLiteral("SendPmes"), &TQuarnConnection::SendPmes},
        {QStringLiteral("SendDatasend"), &TQuarnConnection::SendDatasend},
        {QStringLiteral("SendIPTJ"), &TQuarnConnection::SendIPTJ},
        {QStringLiteral("SendIGNO"), &TQuarnConnection::SendIGNO},
        {QStringLiteral("SendJOIN"), &TQuarnConnection::SendJOIN},
        {QStringLiteral("SendInvite"), &TQuarnConnection::SendInvite},
        {QStringLiteral("SendAdmin"), &TQuarnConnection::SendAdmin},
        {QStringLiteral("SendDeleteGame"), &TQuarnConnection::SendDeleteGame},
        {QStringLiteral("SendPrivate"), &TQuarnConnection::SendPrivate},
        {QStringLiteral("SendAddGame"), &TQuarnConnection::SendAddGame},
        {QStringLiteral("SendAddAssisted"), &TQuarnConnection::SendAddAssisted},
    };
    if (const auto it = single.find(name); it != single.end()) {
        (c.*(it->second))(argument);
    } else if (name == QLatin1String("Login")) {
        c.Login(argument, second);
    } else if (name == QLatin1String("LoginNew")) {
        c.LoginNew(argument, second);
    } else if (name == QLatin1String("SendUserUpdate")) {
        c.SendUserUpdate();
    } else if (name == QLatin1String("quit")) {
        quit();
    } else {
        // False means only that the name is unknown; it says nothing about whether an operation
        // succeeded.
        return false;
    }
    return true;
}

void CliSession::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // With no connection there is nothing to drain, so the exit code depends on whether one was
    // ever made.
    if (!m_connection.Active()) {
        finish(m_everConnected ? 0 : 1);
        return;
    }
    // Started before the first check because closeWhenSent() stops it; with nothing pending the
    // session closes without waiting for a tick.
    m_drainTimer.start();
    closeWhenSent();
}

void CliSession::closeWhenSent()
{
    QTcpSocket *socket = m_connection.socket();
    // Output can wait in two places, as lines queued in the connection and as bytes in the socket
    // buffer, and both must be empty.
    if (m_connection.queuedLineCount() > 0 || (socket && socket->bytesToWrite() > 0))
        return;
    m_drainTimer.stop();
    // Closing an active connection does not finish here: the disconnect handlers do that.
    if (m_connection.Active())
        m_connection.setActive(false);
    else
        finish(0);
}

void CliSession::finish(int exitCode)
{
    // Several paths lead here for one shutdown, and the first exit code counts.
    if (m_finished)
        return;
    m_finished = true;
    emit finished(exitCode);
}
