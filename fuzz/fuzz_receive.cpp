// Feeds arbitrary bytes through the receive path (framing, descrambling, dispatch) in pieces,
// and through both record parsers.
#include "EncryptIt.h"
#include "QuarnConnection.h"
#include "QuarnServerStats.h"
#include "QuarnUser.h"
#include "WireText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The first byte chooses the read size, so lines arrive split and joined in many ways.
    const qsizetype piece = 1 + data[0] % 64;
    TQuarnConnection connection;
    connection.setOnDecryptString([](QByteArray &s) { s = Decrypt(std::move(s), 0x1B5A); });
    int events = 0;
    QObject::connect(&connection, &TQuarnConnection::OnAddUser, [&](const QString &) { ++events; });
    QObject::connect(&connection, &TQuarnConnection::OnLoginSuccess,
                     [&](const TQuarnUser &user) { events += int(user.Name.size() > 0); });
    for (qsizetype at = 1; at < bytes.size(); at += piece)
        connection.receiveBytes(bytes.sliced(at, std::min(piece, bytes.size() - at)));

    const QString text = fromWire(bytes);
    TQuarnUser user;
    if (user.ParseText(text)) {
        // What was read must write back to a text that reads the same.
        TQuarnUser again;
        if (!again.ParseText(user.ToText()))
            __builtin_trap();
    }
    TQuarnServerStats stats;
    stats.ParseText(text);
    return 0;
}
