/*
 * Drives the minisign command-line tool to make a key pair and to sign files with it. The
 * constructor generates the pair in the given folder and reads the public key back from the file
 * the tool wrote; sign() then uses the secret key file from the same folder. Both go through
 * run(), which starts the tool, waits for it and records a failure in m_error. Calls block until
 * the tool ends or a time limit passes.
 */
#include "MinisignKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>

MinisignKeys::MinisignKeys(const QString &folder) : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot make the folder %1").arg(folder);
        return;
    }
    // -W: no password, so the tool never waits on a prompt.
    if (!run({QStringLiteral("-G"), QStringLiteral("-f"), QStringLiteral("-W"),
              QStringLiteral("-p"), publicKeyFile(), QStringLiteral("-s"), secretKeyFile()}))
        return;
    // m_publicKey is set by the constructor's last statement, so any earlier return leaves it
    // empty and isValid() false, with the reason in m_error.
    QFile file(publicKeyFile());
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the tool wrote no public key file");
        return;
    }
    // The file: an untrusted comment line, then the key's base64 line.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A file holding just "comment\n" still splits into two parts, the second one empty, so the
    // size check alone would let it through.
    if (lines.size() < 2 || lines.at(1).trimmed().isEmpty()) {
        m_error = QStringLiteral("the public key file has no key line");
        return;
    }
    m_publicKey = QString::fromLatin1(lines.at(1).trimmed());
}

QString MinisignKeys::publicKeyFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("minisign.pub"));
}

QString MinisignKeys::secretKeyFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("minisign.key"));
}

QByteArray MinisignKeys::sign(const QString &file, Form form, const QString &trustedComment,
                              const QString &signatureFile) const
{
    // With no signatureFile given, signing "a.bin" writes "a.bin.minisig" beside it.
    const QString target =
        signatureFile.isEmpty() ? file + QStringLiteral(".minisig") : signatureFile;
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-s"), secretKeyFile(),
                          QStringLiteral("-x"), target};
    if (form == Form::Legacy)
        arguments << QStringLiteral("-l");
    if (!trustedComment.isEmpty())
        arguments << QStringLiteral("-t") << trustedComment;
    arguments << QStringLiteral("-m") << file;
    if (!run(arguments))
        return {};
    QFile signature(target);
    if (!signature.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the tool wrote no signature file %1").arg(target);
        return {};
    }
    return signature.readAll();
}

// Const so that sign() can be const too; m_error is mutable for this reason.
bool MinisignKeys::run(const QStringList &arguments) const
{
    QProcess tool;
    tool.setProgram(QStringLiteral("minisign"));
    tool.setArguments(arguments);
    // Anything the tool tries to read from its input meets end of file at once instead of waiting
    // for a person.
    tool.setStandardInputFile(QProcess::nullDevice());
    // Merged so that the readAll() in the failure message below also carries what the tool wrote
    // to standard error.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start();
    if (!tool.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start minisign (is the minisign package installed?): %1")
                      .arg(tool.errorString());
        return false;
    }
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        // Waits for the killed process to end before the QProcess goes out of scope.
        tool.waitForFinished();
        m_error = QStringLiteral("minisign %1 did not finish").arg(arguments.join(u' '));
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_error = QStringLiteral("minisign %1 failed: %2")
                      .arg(arguments.join(u' '), QString::fromLocal8Bit(tool.readAll()));
        return false;
    }
    // Clears the message of an earlier failure, so error() describes the latest run.
    m_error.clear();
    return true;
}
