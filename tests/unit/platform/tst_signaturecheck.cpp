// Checking a downloaded installer against its minisign signature and the publisher's key.
#include "MinisignKeys.h"
#include "SignatureCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString noKey =
    QStringLiteral("No publisher key is set, so the installer cannot be checked.");
const QString badKey = QStringLiteral("The publisher key is not valid.");
const QString badFile = QStringLiteral("The signature file is not valid.");
const QString unknownKind = QStringLiteral("The signature is of a kind this lobby cannot check.");
const QString otherKey = QStringLiteral("The signature was made with another key.");
const QString noMatch = QStringLiteral("The signature does not match the installer.");
const QString tampered = QStringLiteral("The signature file has been tampered with.");

const QByteArray trustedPrefix = QByteArrayLiteral("trusted comment: ");

QList<QByteArray> linesOf(const QByteArray &minisig)
{
    QList<QByteArray> lines = minisig.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray joined(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\n")
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + lineEnd;
    return text;
}

QByteArray withLine(const QByteArray &minisig, int index, const QByteArray &line)
{
    QList<QByteArray> lines = linesOf(minisig);
    lines[index] = line;
    return joined(lines);
}

QByteArray withoutLine(const QByteArray &minisig, int index)
{
    QList<QByteArray> lines = linesOf(minisig);
    lines.removeAt(index);
    return joined(lines);
}

// The bytes behind a base64 line changed by edit, encoded again.
template <typename Edit> QByteArray recoded(const QByteArray &base64, Edit edit)
{
    QByteArray bytes = QByteArray::fromBase64(base64);
    edit(bytes);
    return bytes.toBase64();
}

QByteArray withSignatureBytes(const QByteArray &minisig, auto edit)
{
    return withLine(minisig, 1, recoded(linesOf(minisig).at(1), edit));
}

QByteArray flippedAt(QByteArray data, qsizetype position)
{
    data[position] = char(data.at(position) ^ 0x01);
    return data;
}

// Another character of the base64 alphabet in place of the one at position.
QByteArray otherBase64Char(QByteArray line, qsizetype position)
{
    line[position] = line.at(position) == 'A' ? 'B' : 'A';
    return line;
}

// The same bytes, with a bit set that base64 leaves unused in the character before the padding.
QByteArray withUnusedBitSet(QByteArray line)
{
    static const QByteArray alphabet =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const qsizetype position = line.indexOf('=') - 1;
    line[position] = alphabet.at(alphabet.indexOf(line.at(position)) | 1);
    return line;
}

} // namespace

class TestSignatureCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void everyCharacterIsChecked_data();
    void everyCharacterIsChecked();

private:
    QByteArray signFile(const MinisignKeys &keys, const QByteArray &content, const QString &name,
                        MinisignKeys::Form form, const QString &trustedComment = {});

    QTemporaryDir m_dir;
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<MinisignKeys> m_otherKeys;
    QByteArray m_installer;
    QByteArray m_prehashed;
    QByteArray m_legacy;
};

QByteArray TestSignatureCheck::signFile(const MinisignKeys &keys, const QByteArray &content,
                                        const QString &name, MinisignKeys::Form form,
                                        const QString &trustedComment)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    file.close();
    return keys.sign(path, form, trustedComment);
}

void TestSignatureCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_keys = std::make_unique<MinisignKeys>(m_dir.filePath(QStringLiteral("publisher")));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    m_otherKeys = std::make_unique<MinisignKeys>(m_dir.filePath(QStringLiteral("stranger")));
    QVERIFY2(m_otherKeys->isValid(), qPrintable(m_otherKeys->error()));

    // Every byte value, so nothing in the data is treated as text.
    for (int i = 0; i < 4096; ++i)
        m_installer += char((i * 7 + i / 256) & 0xff);
    m_prehashed =
        signFile(*m_keys, m_installer, QStringLiteral("setup.exe"), MinisignKeys::Form::Prehashed);
    QVERIFY2(!m_prehashed.isEmpty(), qPrintable(m_keys->error()));
    m_legacy = signFile(*m_keys, m_installer, QStringLiteral("setup-legacy.exe"),
                        MinisignKeys::Form::Legacy);
    QVERIFY2(!m_legacy.isEmpty(), qPrintable(m_keys->error()));
    // The forms told apart by the first two bytes of the signature line.
    QCOMPARE(QByteArray::fromBase64(linesOf(m_prehashed).at(1)).first(2), QByteArray("ED"));
    QCOMPARE(QByteArray::fromBase64(linesOf(m_legacy).at(1)).first(2), QByteArray("Ed"));
}

void TestSignatureCheck::verify_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("minisig");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("error"); // empty: verified

    const QByteArray data = m_installer;
    const QByteArray pre = m_prehashed;
    const QByteArray legacy = m_legacy;
    const QString key = m_keys->publicKey();

    QTest::newRow("prehashed") << data << pre << key << QString();
    QTest::newRow("legacy") << data << legacy << key << QString();
    QTest::newRow("CRLF line ends") << data << joined(linesOf(pre), "\r\n") << key << QString();
    QTest::newRow("CRLF line ends, legacy")
        << data << joined(linesOf(legacy), "\r\n") << key << QString();
    QTest::newRow("no line end after the last line") << data << pre.chopped(1) << key << QString();
    QTest::newRow("blank lines after the last line") << data << pre + "\n\r\n" << key << QString();
    QTest::newRow("key with spaces around it") << data << pre << " " + key + "\n" << QString();

    const QString longComment(3000, QLatin1Char('c'));
    QTest::newRow("long trusted comment") << data
                                          << signFile(*m_keys, data, QStringLiteral("long.exe"),
                                                      MinisignKeys::Form::Prehashed, longComment)
                                          << key << QString();
    for (const auto form : {MinisignKeys::Form::Prehashed, MinisignKeys::Form::Legacy}) {
        const char *name =
            form == MinisignKeys::Form::Legacy ? "empty installer, legacy" : "empty installer";
        QTest::newRow(name) << QByteArray()
                            << signFile(*m_keys, {}, QString::fromLatin1(name), form) << key
                            << QString();
    }

    // Changed data.
    QTest::newRow("first byte flipped") << flippedAt(data, 0) << pre << key << noMatch;
    QTest::newRow("last byte flipped") << flippedAt(data, data.size() - 1) << pre << key << noMatch;
    QTest::newRow("byte flipped, legacy") << flippedAt(data, 1000) << legacy << key << noMatch;
    QTest::newRow("byte appended") << data + '\0' << pre << key << noMatch;
    QTest::newRow("byte appended, legacy") << data + '\0' << legacy << key << noMatch;
    QTest::newRow("last byte cut") << data.chopped(1) << pre << key << noMatch;
    QTest::newRow("empty") << QByteArray() << pre << key << noMatch;
    QTest::newRow("empty, legacy") << QByteArray() << legacy << key << noMatch;
    QTest::newRow("signature of another file")
        << data
        << signFile(*m_keys, "another game", QStringLiteral("other.exe"),
                    MinisignKeys::Form::Prehashed)
        << key << noMatch;

    // Keys.
    QTest::newRow("another key") << data << pre << m_otherKeys->publicKey() << otherKey;
    QTest::newRow("another key, legacy") << data << legacy << m_otherKeys->publicKey() << otherKey;
    const QByteArray ourId = QByteArray::fromBase64(key.toLatin1()).sliced(2, 8);
    const QString otherKeyWithOurId =
        QString::fromLatin1(recoded(m_otherKeys->publicKey().toLatin1(),
                                    [&](QByteArray &bytes) { bytes.replace(2, 8, ourId); }));
    QTest::newRow("another key claiming our key id") << data << pre << otherKeyWithOurId << noMatch;
    QTest::newRow("signature claiming another key id")
        << data << withSignatureBytes(pre, [](QByteArray &bytes) { bytes[5] = char(bytes[5] ^ 1); })
        << key << otherKey;
    QTest::newRow("empty key") << data << pre << QString() << noKey;
    QTest::newRow("blank key") << data << pre << QStringLiteral(" \n") << noKey;
    const auto keyWith = [&](auto edit) {
        return QString::fromLatin1(recoded(key.toLatin1(), edit));
    };
    QTest::newRow("key of another algorithm")
        << data << pre << keyWith([](QByteArray &bytes) { bytes[1] = 'D'; }) << badKey;
    QTest::newRow("key too short")
        << data << pre << keyWith([](QByteArray &bytes) { bytes.chop(1); }) << badKey;
    QTest::newRow("key too long") << data << pre << keyWith([](QByteArray &bytes) { bytes += 'x'; })
                                  << badKey;
    QTest::newRow("key not base64") << data << pre << QString(key).replace(3, 1, u'*') << badKey;
    QTest::newRow("key with a space inside")
        << data << pre << QString(key).insert(20, u' ') << badKey;
    QTest::newRow("key with non-ASCII") << data << pre << key + QChar(0xe9) << badKey;
    QTest::newRow("public key file as the key")
        << data << pre << QString::fromLatin1("untrusted comment: minisign public key\n") + key
        << badKey;

    // The signature line.
    QTest::newRow("prehashed relabelled legacy")
        << data << withSignatureBytes(pre, [](QByteArray &bytes) { bytes[1] = 'd'; }) << key
        << noMatch;
    QTest::newRow("legacy relabelled prehashed")
        << data << withSignatureBytes(legacy, [](QByteArray &bytes) { bytes[1] = 'D'; }) << key
        << noMatch;
    QTest::newRow("unknown algorithm")
        << data << withSignatureBytes(pre, [](QByteArray &bytes) { bytes[1] = 'X'; }) << key
        << unknownKind;
    QTest::newRow("signature byte changed")
        << data
        << withSignatureBytes(pre, [](QByteArray &bytes) { bytes[40] = char(bytes[40] ^ 0x80); })
        << key << noMatch;
    QTest::newRow("signature line too short")
        << data << withSignatureBytes(pre, [](QByteArray &bytes) { bytes.chop(1); }) << key
        << badFile;
    QTest::newRow("signature line too long")
        << data << withSignatureBytes(pre, [](QByteArray &bytes) { bytes += '\0'; }) << key
        << badFile;
    const QByteArray signatureLine = linesOf(pre).at(1);
    QTest::newRow("signature line not base64")
        << data << withLine(pre, 1, QByteArray(signatureLine).replace(10, 1, "*")) << key
        << badFile;
    QTest::newRow("signature line without its padding")
        << data << withLine(pre, 1, QByteArray(signatureLine).replace("=", "")) << key << badFile;
    QTest::newRow("signature line with an unused bit set")
        << data << withLine(pre, 1, withUnusedBitSet(signatureLine)) << key << badFile;
    QTest::newRow("signature line with a trailing space")
        << data << withLine(pre, 1, signatureLine + ' ') << key << badFile;

    // The trusted comment and the global signature.
    const QByteArray trusted = linesOf(pre).at(2);
    QTest::newRow("trusted comment changed")
        << data << withLine(pre, 2, QByteArray(trusted).replace("file:", "File:")) << key
        << tampered;
    QTest::newRow("trusted comment extended")
        << data << withLine(pre, 2, trusted + " ") << key << tampered;
    QTest::newRow("trusted comment emptied")
        << data << withLine(pre, 2, "trusted comment: ") << key << tampered;
    QTest::newRow("trusted comment of the legacy signature")
        << data << withLine(pre, 2, linesOf(legacy).at(2)) << key << tampered;
    QTest::newRow("global signature of the legacy signature")
        << data << withLine(pre, 3, linesOf(legacy).at(3)) << key << tampered;
    QTest::newRow("global signature too short")
        << data << withLine(pre, 3, recoded(linesOf(pre).at(3), [](QByteArray &b) { b.chop(1); }))
        << key << badFile;
    QTest::newRow("global signature with an unused bit set")
        << data << withLine(pre, 3, withUnusedBitSet(linesOf(pre).at(3))) << key << badFile;
    QTest::newRow("global signature not base64")
        << data << withLine(pre, 3, QByteArray(linesOf(pre).at(3)).replace(0, 1, "!")) << key
        << badFile;
    // The untrusted comment is not signed: changing it changes nothing.
    QTest::newRow("untrusted comment changed")
        << data << withLine(pre, 0, "untrusted comment: anything") << key << QString();

    // The shape of the file.
    QTest::newRow("empty file") << data << QByteArray() << key << badFile;
    QTest::newRow("only line ends") << data << QByteArray("\n\n\n\n") << key << badFile;
    for (int line = 0; line < 4; ++line) {
        QTest::addRow("line %d missing", line + 1)
            << data << withoutLine(pre, line) << key << badFile;
    }
    QTest::newRow("a line more") << data << pre + "untrusted comment: more\n" << key << badFile;
    QTest::newRow("blank line between")
        << data << withLine(pre, 1, "\n" + signatureLine) << key << badFile;
    QList<QByteArray> swapped = linesOf(pre);
    swapped.swapItemsAt(0, 2);
    QTest::newRow("comment lines swapped") << data << joined(swapped) << key << badFile;
    QTest::newRow("untrusted comment prefix missing")
        << data << withLine(pre, 0, "signature from minisign secret key") << key << badFile;
    QTest::newRow("trusted comment prefix missing")
        << data << withLine(pre, 2, trusted.sliced(trustedPrefix.size())) << key << badFile;
    QTest::newRow("trusted comment prefix in capitals")
        << data << withLine(pre, 2, "Trusted" + trusted.sliced(7)) << key << badFile;
    QTest::newRow("overlong untrusted comment")
        << data << withLine(pre, 0, "untrusted comment: " + QByteArray(20000, 'u')) << key
        << badFile;
    QTest::newRow("huge file") << data << pre + QByteArray(100000, '\n') << key << badFile;
    QTest::newRow("overlong trusted comment")
        << data << withLine(pre, 2, trusted + QByteArray(20000, 't')) << key << badFile;
    QTest::newRow("NUL in a comment")
        << data << withLine(pre, 0, QByteArray("untrusted comment: a\0b", 22)) << key << badFile;
    QTest::newRow("CR line ends alone") << data << joined(linesOf(pre), "\r") << key << badFile;
    QTest::newRow("stray CR inside a line")
        << data << withLine(pre, 2, QByteArray(trusted).insert(20, '\r')) << key << badFile;
    QTest::newRow("byte order mark") << data << "\xEF\xBB\xBF" + pre << key << badFile;
}

void TestSignatureCheck::verify()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, minisig);
    QFETCH(QString, key);
    QFETCH(QString, error);

    const SignatureCheck::Result result = SignatureCheck::verify(data, minisig, key);
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error.isEmpty());
}

void TestSignatureCheck::everyCharacterIsChecked_data()
{
    QTest::addColumn<QByteArray>("minisig");
    QTest::newRow("prehashed") << m_prehashed;
    QTest::newRow("legacy") << m_legacy;
}

// No byte of the signature, its key id, the trusted comment or the global signature is
// skipped: changing any one character of lines 2 to 4 makes the check fail.
void TestSignatureCheck::everyCharacterIsChecked()
{
    QFETCH(QByteArray, minisig);
    const QList<QByteArray> lines = linesOf(minisig);
    for (int index = 1; index < 4; ++index) {
        const QByteArray &line = lines.at(index);
        // The prefix of the trusted comment is not signed; its text is.
        const qsizetype first = index == 2 ? trustedPrefix.size() : 0;
        for (qsizetype position = first; position < line.size(); ++position) {
            if (line.at(position) == '=')
                continue;
            const QByteArray changed =
                index == 2 ? flippedAt(line, position) : otherBase64Char(line, position);
            const SignatureCheck::Result result = SignatureCheck::verify(
                m_installer, withLine(minisig, index, changed), m_keys->publicKey());
            QVERIFY2(
                !result.ok,
                qPrintable(QStringLiteral("line %1, character %2").arg(index + 1).arg(position)));
            QVERIFY(!result.error.isEmpty());
        }
    }
}

QTEST_GUILESS_MAIN(TestSignatureCheck)
#include "tst_signaturecheck.moc"
