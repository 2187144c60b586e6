/*
 * Loads and saves the lobby's settings in one ini file, whose scalar values stand in section
 * "Setting" and whose lists and category states have sections of their own. Loading reads the file
 * once into a document and takes each value from it, falling back to a default when the text is
 * missing or unusable. The writers collect their values and hand them over in a single call.
 * Readers and writers are tied together by the key names and by the convention that a list is
 * stored with its last index, so both sides have to change together.
 */
#include "SettingsStore.h"

#include "ColorText.h"
#include "PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString setting = QStringLiteral("Setting");
const QString expanded = QStringLiteral("Expanded");
const QString fileName = QStringLiteral("zorvlobby.ini");

QString switchText(bool on)
{
    // These are the exact words loadinifile compares with; any other spelling would count as the
    // switch's default.
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The eleven switches in the order they are read and written. Most are on unless the file
// says exactly "false"; two are off unless it says exactly "true".
struct Switch
{
    const char *key;
    // A pointer to member lets one loop load or save every switch through the same table.
    bool LobbyOptions::*field;
    // Also the default for a missing key: true means on, false means off.
    bool onUnlessFalse;
};
constexpr Switch switches[] = {
    {"Flashfriends1", &LobbyOptions::flashfriends1, true},
    {"Pmalert1", &LobbyOptions::pmalert1, true},
    {"Pmsound1", &LobbyOptions::pmsound1, true},
    {"Sentwithenter1", &LobbyOptions::sentwithenter1, false},
    {"Lobbyalerts", &LobbyOptions::lobbyalerts, true},
    {"Lobbyalertssound", &LobbyOptions::lobbyalertssound, true},
    {"Acceptinvites1", &LobbyOptions::acceptinvites1, true},
    {"Tourneyalert1", &LobbyOptions::tourneyalert1, false},
    {"Lobbychat1", &LobbyOptions::lobbychat1, true},
    {"Updates", &LobbyOptions::updates, true},
    {"Pmlog", &LobbyOptions::pmlog, true},
};

struct ListKeys
{
    QString section; // also the count's key in "Setting"
    // Friends carry one leading digit in memory that is not stored: loadinifile puts "1" before
    // each name and rewriteList takes the first character off again.
    bool dropsStateDigit;
};

ListKeys listKeys(SettingsList list)
{
    switch (list) {
    case SettingsList::Friends:
        return {QStringLiteral("Friends"), true};
    case SettingsList::Ignored:
        return {QStringLiteral("Ignored"), false};
    case SettingsList::Favs:
        // Leaves the switch for the final return, so that every path returns a value without a
        // default label hiding an unhandled list.
        break;
    }
    return {QStringLiteral("Favs"), false};
}

int integerOr(const ProfileDocument &document, const QString &key, int defaultValue)
{
    // The default covers a missing key, text that is not a plain integer, and a number too large
    // for an int.
    return settingsInteger(document.readString(setting, key)).value_or(defaultValue);
}

// Entries 0 up to and including the stored last index; a key that is missing gives an empty
// name. The count is capped so that a damaged file cannot make the load run away.
QStringList readList(const ProfileDocument &document, SettingsList list, const QString &prefix)
{
    const ListKeys keys = listKeys(list);
    // The stored number is the last index and not the count, so 4 means five entries. A missing or
    // unreadable number, or the -1 that rewriteList stores for an empty list, gives an empty list.
    const std::optional<int> last = settingsInteger(document.readString(setting, keys.section));
    QStringList entries;
    if (!last || *last < 0)
        return entries;
    // The cap is applied before adding 1, so even the largest int cannot overflow.
    const int count = std::min(*last, maxListEntries - 1) + 1;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(prefix + document.readString(keys.section, QString::number(i)));
    return entries;
}

int showChoice(const QString &text)
{
    // Brings the stored number into the range -1 to 2: "-5" gives -1, "7" gives 2, and text that
    // is no integer gives 0.
    const std::optional<int> value = settingsInteger(text);
    if (!value)
        return 0;
    if (*value < 0)
        return -1;
    return std::min(*value, 2);
}

QList<ProfileValue> pmPositionValues(const PmPositions &positions)
{
    // Shared by writeClosingSettings and writePmPositions, so that both store the same four keys
    // that loadinifile reads.
    return {
        {setting, QStringLiteral("Pmfromleft"), QString::number(positions.pmfromleft)},
        {setting, QStringLiteral("Pmfromtop"), QString::number(positions.pmfromtop)},
        {setting, QStringLiteral("Pmtoleft"), QString::number(positions.pmtoleft)},
        {setting, QStringLiteral("Pmtotop"), QString::number(positions.pmtotop)},
    };
}

} // namespace

QString expandedKey(RoomCategory category)
{
    // The result is the key under "Expanded" for both reading and writing; changing a name would
    // orphan the state stored under the old one.
    switch (category) {
    case RoomCategory::Favorite:
        return QStringLiteral("Favorite");
    case RoomCategory::Word:
        return QStringLiteral("Word");
    case RoomCategory::Dice:
        return QStringLiteral("Dice");
    case RoomCategory::Card:
        return QStringLiteral("Card");
    case RoomCategory::Misc:
        return QStringLiteral("Misc");
    case RoomCategory::DRALLadder:
        return QStringLiteral("DRALLadder");
    case RoomCategory::VORNLadder:
        break;
    }
    return QStringLiteral("VORNLadder");
}

std::optional<int> settingsInteger(const QString &text)
{
    QStringView digits(text);
    // Removes one sign at most, so "-" alone ends up empty and "--5" fails on its second sign.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toInt also accepts surrounding white space; here " 12" is refused,
    // as are digits outside ASCII.
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // Converts the whole text, sign included. The check above does not limit the length, so a
    // number such as "2147483648" is caught by ok.
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString getinifile(const QString &dataFolder, const QString &programFolder)
{
    const QString file = QDir(dataFolder).filePath(fileName);
    // All the missing levels: unlike the roaming folder on Windows, ~/.local/share may not
    // exist yet on a fresh account. A folder that cannot be made is no error here; the first
    // write reports it.
    QDir().mkpath(dataFolder);
    // An existing file in the data folder wins, and one beside the program is then left untouched.
    // Otherwise the old file is copied first and removed only after the copy succeeded, so a
    // failure cannot lose the settings. The new path is returned in either case, even if no file
    // is there yet.
    if (!QFileInfo::exists(file)) {
        const QString old = QDir(programFolder).filePath(fileName);
        if (QFileInfo::exists(old) && QFile::copy(old, file))
            QFile::remove(old);
    }
    return file;
}

LobbySettings loadinifile(const QString &inifilepath, const QString &userSettingsFile)
{
    LobbySettings settings;
    settings.inifilepath = inifilepath;
    // The fallback is used only when the main file is missing and the other exists. The chosen
    // path is kept in the result, so callers that write to settings.inifilepath stay with the file
    // that was read. With neither file, the main path stays and defaults apply.
    if (!QFileInfo::exists(inifilepath) && QFileInfo::exists(userSettingsFile))
        settings.inifilepath = userSettingsFile;

    // One read: every value comes from the same state of the file.
    const ProfileDocument document = PrivateProfile(settings.inifilepath).read();

    settings.assistsetting = document.readString(setting, QStringLiteral("Assist"));
    // Gives each friend the leading digit that entries have in memory; the other two lists are
    // taken as stored.
    settings.friends = readList(document, SettingsList::Friends, QStringLiteral("1"));
    settings.ignored = readList(document, SettingsList::Ignored, {});
    settings.favs = readList(document, SettingsList::Favs, {});

    LobbyOptions &options = settings.options;
    options.show =
        showChoice(document.readString(setting, QStringLiteral("Show"), QStringLiteral("0")));
    for (const Switch &entry : switches) {
        // Kept optional, so that a missing key differs from both words: it is unequal to "false",
        // which leaves a default-on switch on, and unequal to "true", which leaves the others off.
        // The comparison is case-sensitive, so "False" does not switch anything off.
        const std::optional<QString> value =
            document.value(setting, QString::fromLatin1(entry.key));
        options.*entry.field = entry.onUnlessFalse ? value != QStringLiteral("false")
                                                   : value == QStringLiteral("true");
    }
    const QString black = QStringLiteral("clblack");
    // Two fallbacks apply: a missing key reads as "clblack", and text that names no colour becomes
    // 0.
    options.textcolor =
        colorFromText(document.readString(setting, QStringLiteral("Textcolor"), black)).value_or(0);
    options.actioncolor =
        colorFromText(document.readString(setting, QStringLiteral("Actioncolor"), black))
            .value_or(0);
    options.textfont = document.readString(setting, QStringLiteral("Textfont"));
    // Sizes stay text and are not checked here; whoever uses them has to expect something other
    // than a number.
    options.textsize =
        document.readString(setting, QStringLiteral("Textsize"), QStringLiteral("8"));
    options.boxtextsize =
        document.readString(setting, QStringLiteral("Boxtextsize"), QStringLiteral("8"));

    // Casting the counter relies on the categories being numbered from 0 without gaps. Only the
    // first character of a stored value counts, and a missing key gives "1". An empty value gives
    // an empty flag, which writeClosingSettings skips.
    for (int i = 0; i < roomCategoryCount; ++i) {
        const std::optional<QString> value = document.value(expanded, expandedKey(RoomCategory(i)));
        settings.expandedflags[i] = value ? value->left(1) : QStringLiteral("1");
    }

    PmPositions &positions = settings.pmPositions;
    // Each field is passed as its own default, so the initial values in PmPositions hold wherever
    // the file has nothing usable.
    positions.pmfromleft = integerOr(document, QStringLiteral("Pmfromleft"), positions.pmfromleft);
    positions.pmfromtop = integerOr(document, QStringLiteral("Pmfromtop"), positions.pmfromtop);
    positions.pmtoleft = integerOr(document, QStringLiteral("Pmtoleft"), positions.pmtoleft);
    positions.pmtotop = integerOr(document, QStringLiteral("Pmtotop"), positions.pmtotop);
    return settings;
}

WindowLayout readLayout(const QString &inifilepath)
{
    const ProfileDocument document = PrivateProfile(inifilepath).read();
    WindowLayout layout;
    // As with the message positions, the initial values of WindowLayout serve as defaults, so a
    // fresh file gives the built-in layout. Only the number format is checked, not whether the
    // window would fit the screen.
    layout.top = integerOr(document, QStringLiteral("Top"), layout.top);
    layout.left = integerOr(document, QStringLiteral("Left"), layout.left);
    layout.width = integerOr(document, QStringLiteral("Width"), layout.width);
    layout.height = integerOr(document, QStringLiteral("Height"), layout.height);
    layout.panelTop = integerOr(document, QStringLiteral("panel_top"), layout.panelTop);
    layout.panelLeftside1 =
        integerOr(document, QStringLiteral("panel_leftside1"), layout.panelLeftside1);
    layout.panelCreateTop =
        integerOr(document, QStringLiteral("panel_createtop"), layout.panelCreateTop);
    layout.panelCreateLeft =
        integerOr(document, QStringLiteral("panel_createleft"), layout.panelCreateLeft);
    return layout;
}

void writeClosingSettings(const QString &inifilepath, const WindowLayout &layout,
                          const PmPositions &pmPositions, const ExpandedFlags &expandedflags)
{
    // Everything saved at closing is gathered first and written in one call at the end. The key
    // names must match those in readLayout, including the lower-case ones for the panels.
    QList<ProfileValue> values = {
        {setting, QStringLiteral("Top"), QString::number(layout.top)},
        {setting, QStringLiteral("Left"), QString::number(layout.left)},
        {setting, QStringLiteral("Height"), QString::number(layout.height)},
        {setting, QStringLiteral("Width"), QString::number(layout.width)},
        {setting, QStringLiteral("panel_top"), QString::number(layout.panelTop)},
        {setting, QStringLiteral("panel_leftside1"), QString::number(layout.panelLeftside1)},
        {setting, QStringLiteral("panel_createtop"), QString::number(layout.panelCreateTop)},
        {setting, QStringLiteral("panel_createleft"), QString::number(layout.panelCreateLeft)},
    };
    values += pmPositionValues(pmPositions);
    for (int i = 0; i < roomCategoryCount; ++i)
        if (!expandedflags[i].isEmpty())
            values.append({expanded, expandedKey(RoomCategory(i)), expandedflags[i]});
    PrivateProfile(inifilepath).writeStrings(values);
}

void writePmPositions(const QString &inifilepath, const PmPositions &pmPositions)
{
    PrivateProfile(inifilepath).writeStrings(pmPositionValues(pmPositions));
}

void writeOptions(const QString &inifilepath, const LobbyOptions &options)
{
    QList<ProfileValue> values = {{setting, QStringLiteral("Show"), QString::number(options.show)}};
    // The Options window saves the switches in an order of its own, not the reading order.
    static const char *const writeOrder[] = {"Flashfriends1",    "Pmalert1",       "Pmsound1",
                                             "Sentwithenter1",   "Acceptinvites1", "Lobbyalerts",
                                             "Lobbyalertssound", "Tourneyalert1",  "Lobbychat1",
                                             "Updates",          "Pmlog"};
    // Order comes from writeOrder, the field from the table. A name that is not in the table is
    // silently passed over, and a switch added only to the table would be loaded but not saved
    // here, so a new one belongs in both.
    for (const char *key : writeOrder)
        for (const Switch &entry : switches)
            if (qstrcmp(entry.key, key) == 0)
                values.append(
                    {setting, QString::fromLatin1(entry.key), switchText(options.*entry.field)});
    values += QList<ProfileValue>{
        {setting, QStringLiteral("Textsize"), options.textsize},
        {setting, QStringLiteral("Textfont"), options.textfont},
        {setting, QStringLiteral("Boxtextsize"), options.boxtextsize},
        {setting, QStringLiteral("Textcolor"), colorToText(options.textcolor)},
        {setting, QStringLiteral("Actioncolor"), colorToText(options.actioncolor)},
    };
    PrivateProfile(inifilepath).writeStrings(values);
}

void writeSentwithenter(const QString &inifilepath, bool on)
{
    // Uses the same key and words as the switch table, so the value set here is what the next
    // loadinifile picks up.
    PrivateProfile(inifilepath)
        .writeString(setting, QStringLiteral("Sentwithenter1"), switchText(on));
}

void rewriteList(const QString &inifilepath, SettingsList list, const QStringList &entries)
{
    const ListKeys keys = listKeys(list);
    QList<ProfileValue> values;
    values.reserve(entries.size() + 1);
    // Stores the last index, so three entries give 2 and an empty list gives -1. When a list
    // shrinks from five entries to three, keys 3 and 4 are not rewritten; the smaller index keeps
    // readList from reaching them.
    values.append({setting, keys.section, QString::number(entries.size() - 1)});
    for (qsizetype i = 0; i < entries.size(); ++i)
        values.append({keys.section, QString::number(i),
                       keys.dropsStateDigit ? entries[i].mid(1) : entries[i]});
    PrivateProfile(inifilepath).writeStrings(values);
}

void writeAssist(const QString &inifilepath, bool on)
{
    // loadinifile keeps this value as plain text and not as a switch, so a missing setting can be
    // told apart from "false".
    PrivateProfile(inifilepath).writeString(setting, QStringLiteral("Assist"), switchText(on));
}

void writeHosting(const QString &inifilepath, const QString &roomTitle)
{
    // Stores the title as given; loadinifile does not read this key back into the settings.
    PrivateProfile(inifilepath).writeString(setting, QStringLiteral("Hosting"), roomTitle);
}

QString readNews(const QString &inifilepath)
{
    // Reads the file anew at each call and is not part of loadinifile, so it sees an id stored by
    // writeNews since the settings were loaded.
    return PrivateProfile(inifilepath).readString(setting, QStringLiteral("News"));
}

void writeNews(const QString &inifilepath, const QString &newsId)
{
    // Replaces the one stored id under the key readNews uses, so only the latest is remembered.
    PrivateProfile(inifilepath).writeString(setting, QStringLiteral("News"), newsId);
}
