// A GAMES payload: its lines, what each says, the names and install states made from them.
#include "CatalogueText.h"
#include "GameVersions.h"
#include "VersionsPage.h"
#include "WireText.h"

#include <cstddef>
#include <cstdint>

// Splits the input into lines, parses each one and derives names and install state from it,
// trapping when a rule is broken. Joining the lines with "/r/" must give back the input, Vers and
// Other lines must have no entry name, and a base name may not be longer than its source. Calls
// whose results are discarded are only there to be run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList lines = splitGamesPayload(text);
    if (lines.join(QStringLiteral("/r/")) != text)
        __builtin_trap();
    QString previousVersion;
    for (const QString &line : lines) {
        const CatalogueLine parsed = parseCatalogueLine(line);
        const CatalogueEntryName entry = entryNameOf(parsed);
        if ((parsed.kind == CatalogueLineKind::Vers || parsed.kind == CatalogueLineKind::Other) &&
            !entry.name.isEmpty())
            __builtin_trap();
        const QString base = baseName(entry.name);
        if (base.size() > entry.name.size())
            __builtin_trap();
        (void)isHiddenEntry(entry.name);
        (void)adultRoomOf(parsed.field2);
        (void)hostingRoomKindLetter(entry.name);
        (void)joiningRoomKindLetter(entry.name);
        (void)versionsPageLine(entry.name, parsed.field3);
        // Compares with the version from the line before, so the input chooses both sides. The
        // first line meets an empty one.
        const InstallState state = installState(previousVersion, parsed.field3);
        if (state != installState(previousVersion, parsed.field3))
            __builtin_trap();
        if (!parsed.field3.isEmpty() &&
            installState(parsed.field3, parsed.field3) != InstallCurrent)
            __builtin_trap();
        previousVersion = parsed.field3;
    }
    return 0;
}
