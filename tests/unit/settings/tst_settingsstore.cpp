// The settings file: where it lives, what a load after login reads, and what the writers write.
#include "PrivateProfile.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Replaces the whole settings file and returns its path. A failed open is not reported here; it
// shows up as a mismatch in the calling test.
QString settingsFileWith(const QByteArray &content)
{
    const QString path = AppPaths::settingsFile();
    QDir().mkpath(AppPaths::dataFolder());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

// Gives an empty array both for a missing and for an empty file, so getinifile() checks for
// existence separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes through the real file and loadinifile(), so the tests cover the parsing of the text as well
// as the choice of defaults.
LobbySettings loadFrom(const QByteArray &content)
{
    return loadinifile(settingsFileWith(content));
}

// Ties a key in the file to its member in LobbyOptions, so that one table drives the default, row
// and cross checks of the switches.
struct SwitchCase
{
    const char *key;
    bool LobbyOptions::*field;
    // If true, the switch is off only for exactly "false"; if false, it is on only for exactly
    // "true". A missing key is neither text, so this is also the value the switch starts with.
    bool onUnlessFalse;
};
// A new switch needs a row here to be covered by noFileAtAll() and switches(). Sentwithenter1 and
// Tourneyalert1 are the two that start switched off.
const SwitchCase switchCases[] = {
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

} // namespace

// Each test creates a TestEnvironment, prepares a settings file or leaves it out, and compares
// what the readers return or the exact bytes the writers leave. The readers are expected to
// replace missing or unusable values with defaults, while the writers are expected to throw when
// they cannot write. Some slots have the same name as the function they test, so inside the class
// that function must be called with a leading "::".
class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void getinifile_data();
    void getinifile();
    void noFileAtAll();
    void lists_data();
    void lists();
    void damagedCountIsCapped();
    void switches_data();
    void switches();
    void show_data();
    void show();
    void colours_data();
    void colours();
    void fontAndSizesKeptAsText();
    void expanded_data();
    void expanded();
    void integers_data();
    void integers();
    void loadFallsBackToTheUsersFile();
    void rewriteList_data();
    void rewriteList();
    void removingAFriendLeavesAStaleKey();
    void closeWritesInOrder();
    void optionsRoundTrip();
    void writersReportFailure();
};

void TestSettingsStore::getinifile_data()
{
    QTest::addColumn<bool>("inUserFolder");
    QTest::addColumn<bool>("inProgramFolder");
    // An empty array stands for "no settings file afterwards" and is compared with both the file's
    // existence and its content.
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("programFileLeft");
    QTest::newRow("neither") << false << false << QByteArray() << false;
    QTest::newRow("only the program's folder: moved")
        << false << true << QByteArray("old") << false;
    QTest::newRow("both: the user's file wins, the other is left")
        << true << true << QByteArray("mine") << true;
    QTest::newRow("only the user's folder") << true << false << QByteArray("mine") << false;
}

// Checks which of two possible files is used. The old file in the program's folder is moved only
// when the user has none; otherwise it stays where it is with its content unchanged.
void TestSettingsStore::getinifile()
{
    QFETCH(bool, inUserFolder);
    QFETCH(bool, inProgramFolder);
    QFETCH(QByteArray, expected);
    QFETCH(bool, programFileLeft);
    TestEnvironment environment;
    // On a fresh account not even the data folder's parent exists.
    QVERIFY(QDir(environment.path(QStringLiteral("data"))).removeRecursively());
    const QString programFolder = environment.path(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(programFolder));
    const QString programFile = programFolder + QStringLiteral("/zorvlobby.ini");
    if (inUserFolder)
        settingsFileWith("mine");
    if (inProgramFolder) {
        QFile file(programFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }

    // Without the "::" the name would find this test slot, which takes no arguments, and the call
    // would not compile.
    const QString path = ::getinifile(AppPaths::dataFolder(), programFolder);
    QCOMPARE(path, environment.path(QStringLiteral("data/Zorvik/zorvlobby.ini")));
    // The folder must exist even in the "neither" row, because the writers do not create it, as
    // writersReportFailure() shows.
    QVERIFY(QFileInfo(AppPaths::dataFolder()).isDir());
    QCOMPARE(QFile::exists(path), !expected.isEmpty());
    QCOMPARE(readFile(path), expected);
    QCOMPARE(QFile::exists(programFile), programFileLeft);
    if (programFileLeft)
        QCOMPARE(readFile(programFile), QByteArray("old"));
}

void TestSettingsStore::noFileAtAll()
{
    TestEnvironment environment;
    const QString path = ::getinifile(AppPaths::dataFolder(), environment.path("program"));
    QCOMPARE(readLayout(path), WindowLayout());
    const WindowLayout layout = readLayout(path);
    // The comparison above holds for whatever values WindowLayout starts with; these lines fix the
    // numbers themselves.
    QCOMPARE(layout.width, 772);
    QCOMPARE(layout.height, 561);
    QCOMPARE(layout.left, 3);
    QCOMPARE(layout.top, 2);
    QCOMPARE(layout.panelTop, 258);
    QCOMPARE(layout.panelLeftside1, 232);
    QCOMPARE(layout.panelCreateTop, 42);
    QCOMPARE(layout.panelCreateLeft, 19);

    const LobbySettings settings = loadinifile(path);
    QCOMPARE(settings.inifilepath, path);
    QVERIFY(settings.friends.isEmpty());
    QVERIFY(settings.ignored.isEmpty());
    QVERIFY(settings.favs.isEmpty());
    // The setting is missing here, so assist counts as on unless the file says otherwise.
    QVERIFY(isAssistOn(settings.assistsetting));
    const LobbyOptions &options = settings.options;
    QCOMPARE(options.show, 0);
    for (const SwitchCase &entry : switchCases)
        QCOMPARE(options.*entry.field, entry.onUnlessFalse);
    QCOMPARE(options.textcolor, 0u);
    QCOMPARE(options.actioncolor, 0u);
    QCOMPARE(options.textfont, QString());
    QCOMPARE(options.textsize, QStringLiteral("8"));
    QCOMPARE(options.boxtextsize, QStringLiteral("8"));
    for (const QString &flag : settings.expandedflags)
        QCOMPARE(flag, QStringLiteral("1"));
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as separators between macro arguments.
    QCOMPARE(settings.pmPositions, (PmPositions{165, 171, 232, 239}));
    QVERIFY(!QFile::exists(path)); // reading makes no file
}

void TestSettingsStore::lists_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("friends");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QStringList>("favs");
    // Every row but the last uses these same names, so what differs between the results comes from
    // the counts alone.
    const QByteArray sections("[Friends]\n0=Ann\n1=Bob\n2=Cy\n[Ignored]\n0=dave\n1=Eve\n"
                              "[Favs]\n0=Word Lobby\n");

    // A count of n loads the keys 0 to n, that is n + 1 names: Friends=2 gives three. Each friend
    // gets a "1" in front, while the other two lists are taken as they are.
    QTest::newRow("counts are last indexes")
        << "[Setting]\nFriends=2\nIgnored=1\nFavs=0\n" + sections
        << QStringList{"1Ann", "1Bob", "1Cy"} << QStringList{"dave", "Eve"}
        << QStringList{"Word Lobby"};
    // Favs has no count in this row, so its list stays empty although the section holds a key 0.
    QTest::newRow("0 loads exactly one, from key 0")
        << "[Setting]\nFriends=0\nIgnored=0\n" + sections << QStringList{"1Ann"}
        << QStringList{"dave"} << QStringList{};
    QTest::newRow("-1 loads none") << "[Setting]\nFriends=-1\nIgnored=-1\nFavs=-1\n" + sections
                                   << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("missing counts load none")
        << sections << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("empty, negative or no number loads none")
        << "[Setting]\nFriends=\nIgnored=-3\nFavs=two\n" + sections << QStringList{}
        << QStringList{} << QStringList{};
    // Friends=3 asks for key 3, which does not exist. The entry is still added and consists of the
    // leading "1" alone; in the other lists it is an empty string.
    QTest::newRow("counts beyond the keys give empty names")
        << "[Setting]\nFriends=3\nIgnored=2\nFavs=1\n" + sections
        << QStringList{"1Ann", "1Bob", "1Cy", "1"} << QStringList{"dave", "Eve", ""}
        << QStringList{"Word Lobby", ""};
    QTest::newRow("count with no section at all")
        << QByteArray("[Setting]\nFriends=1\n") << QStringList{"1", "1"} << QStringList{}
        << QStringList{};
}

void TestSettingsStore::lists()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, friends);
    QFETCH(QStringList, ignored);
    QFETCH(QStringList, favs);
    TestEnvironment environment;
    const LobbySettings settings = loadFrom(content);
    QCOMPARE(settings.friends, friends);
    QCOMPARE(settings.ignored, ignored);
    QCOMPARE(settings.favs, favs);
}

// A count no list could reach must not make the load run away.
void TestSettingsStore::damagedCountIsCapped()
{
    // The limit applies to the number of entries and not to the last index. One more than this
    // count would not even fit in an int, so the limit has to come before any such addition.
    TestEnvironment environment;
    const LobbySettings settings = loadFrom("[Setting]\nFriends=2147483647\n[Friends]\n0=Ann\n");
    QCOMPARE(settings.friends.size(), maxListEntries);
    QCOMPARE(settings.friends.first(), QStringLiteral("1Ann"));
    QCOMPARE(settings.friends.last(), QStringLiteral("1"));
}

void TestSettingsStore::switches_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("line"); // empty: the key is missing
    QTest::addColumn<bool>("on");
    for (const SwitchCase &entry : switchCases) {
        const QByteArray key(entry.key);
        // Names each row after key and case, such as "Pmlog TRUE", so that a failure shows which
        // of the seven cases broke for which switch.
        const auto row = [&](const char *what, const QByteArray &line, bool on) {
            QTest::addRow("%s %s", entry.key, what) << QString::fromLatin1(key) << line << on;
        };
        // Some are off only when exactly "false", the others on only when exactly "true".
        row("missing", {}, entry.onUnlessFalse);
        row("false", key + "=false", false);
        row("true", key + "=true", true);
        row("False", key + "=False", entry.onUnlessFalse);
        row("TRUE", key + "=TRUE", entry.onUnlessFalse);
        row("empty", key + "=", entry.onUnlessFalse);
        // The quotes around a value are removed on reading. Only the switches that start on can
        // prove it, as the others would be off for any text but "true".
        row("quoted false", key + "=\"false\"", false);
    }
}

void TestSettingsStore::switches()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    TestEnvironment environment;
    // For a missing key the line is empty and leaves just a blank line in the section, which the
    // reader has to pass over.
    const LobbyOptions options = loadFrom("[Setting]\n" + line + "\n").options;
    // Looks at every switch and not only the one written, so two keys read into each other's
    // member would be noticed.
    for (const SwitchCase &entry : switchCases) {
        const bool expected =
            QLatin1String(entry.key) == key ? on : entry.onUnlessFalse; // the others as missing
        // The key is given as the message because the row's name tells only which switch was
        // written, not which one is wrong.
        QVERIFY2(options.*entry.field == expected, entry.key);
    }
}

void TestSettingsStore::show_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("choice");
    QTest::newRow("missing") << QByteArray("[Setting]\n") << 0;
    QTest::newRow("all") << QByteArray("[Setting]\nShow=0\n") << 0;
    QTest::newRow("friends") << QByteArray("[Setting]\nShow=1\n") << 1;
    QTest::newRow("none") << QByteArray("[Setting]\nShow=2\n") << 2;
    // Values are limited from above, so 7 becomes 2, but any negative value becomes -1, which is
    // kept apart from the default 0.
    QTest::newRow("above 2 counts as 2") << QByteArray("[Setting]\nShow=7\n") << 2;
    QTest::newRow("negative selects no choice") << QByteArray("[Setting]\nShow=-4\n") << -1;
    QTest::newRow("not a number") << QByteArray("[Setting]\nShow=friends\n") << 0;
    QTest::newRow("empty") << QByteArray("[Setting]\nShow=\n") << 0;
    // This does not fit in an int, so it counts as no number and gives the default 0 instead of
    // being cut down to 2.
    QTest::newRow("beyond an integer") << QByteArray("[Setting]\nShow=99999999999\n") << 0;
}

void TestSettingsStore::show()
{
    QFETCH(QByteArray, content);
    QFETCH(int, choice);
    TestEnvironment environment;
    QCOMPARE(loadFrom(content).options.show, choice);
}

void TestSettingsStore::colours_data()
{
    QTest::addColumn<QByteArray>("value"); // empty: the key is missing
    QTest::addColumn<quint32>("colour");
    QTest::newRow("missing") << QByteArray() << 0u;
    QTest::newRow("default name in small letters") << QByteArray("clblack") << 0u;
    // Blue is in the highest of the three bytes and red in the lowest, so navy is 0x800000 and red
    // 0x0000FF, the reverse of the usual RRGGBB.
    QTest::newRow("name") << QByteArray("clNavy") << 0x800000u;
    QTest::newRow("name in capitals") << QByteArray("CLRED") << 0x0000FFu;
    // The dollar sign marks hexadecimal digits; without it, as in the next row, the number is
    // decimal.
    QTest::newRow("hex") << QByteArray("$00FF8040") << 0xFF8040u;
    QTest::newRow("decimal") << QByteArray("255") << 0xFFu;
    QTest::newRow("unreadable gives black") << QByteArray("reddish") << 0u;
}

void TestSettingsStore::colours()
{
    QFETCH(QByteArray, value);
    QFETCH(quint32, colour);
    TestEnvironment environment;
    // The same text goes to both colour keys, so each row checks that they are read by the same
    // rules.
    const QByteArray lines =
        value.isEmpty() ? QByteArray() : "Textcolor=" + value + "\nActioncolor=" + value + "\n";
    const LobbyOptions options = loadFrom("[Setting]\n" + lines).options;
    QCOMPARE(options.textcolor, colour);
    QCOMPARE(options.actioncolor, colour);
}

void TestSettingsStore::fontAndSizesKeptAsText()
{
    // The sizes are not checked on loading: "big" stays "big". A key that is present but empty
    // gives an empty string, and only a missing key gives the "8" seen in noFileAtAll().
    TestEnvironment environment;
    const LobbyOptions options =
        loadFrom("[Setting]\nTextfont=DejaVu Sans\nTextsize=big\nBoxtextsize=\n").options;
    QCOMPARE(options.textfont, QStringLiteral("DejaVu Sans"));
    QCOMPARE(options.textsize, QStringLiteral("big"));
    QCOMPARE(options.boxtextsize, QString());
}

// Only the first character of the value is kept, and only "2" means closed. So "21" is closed and
// "12" is open, and an empty value or any other text counts as open.
void TestSettingsStore::expanded_data()
{
    QTest::addColumn<QByteArray>("line"); // of key "Dice"; empty: missing
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("open");
    QTest::newRow("missing") << QByteArray() << "1" << true;
    QTest::newRow("1") << QByteArray("Dice=1") << "1" << true;
    QTest::newRow("2") << QByteArray("Dice=2") << "2" << false;
    QTest::newRow("21: first character only") << QByteArray("Dice=21") << "2" << false;
    QTest::newRow("12: first character only") << QByteArray("Dice=12") << "1" << true;
    QTest::newRow("other text") << QByteArray("Dice=x") << "x" << true;
    QTest::newRow("present but empty") << QByteArray("Dice=") << "" << true;
}

void TestSettingsStore::expanded()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, flag);
    QFETCH(bool, open);
    TestEnvironment environment;
    const LobbySettings settings = loadFrom("[Expanded]\nWord=2\n" + line + "\n");
    // The second flag comes from the fixed "Word=2" line, which shows that the tested key changes
    // only its own position.
    const ExpandedFlags expected = {"1", "2", flag, "1", "1", "1", "1"};
    QCOMPARE(settings.expandedflags, expected);
    QCOMPARE(isExpanded(settings.expandedflags[int(RoomCategory::Dice)]), open);
}

void TestSettingsStore::integers_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<WindowLayout>("layout");
    QTest::addColumn<PmPositions>("positions");
    // Negative positions are valid and must be kept: Left=-500 is not replaced by the default.
    QTest::newRow("stored values")
        << QByteArray("[Setting]\nTop=10\nLeft=-500\nWidth=900\nHeight=700\npanel_top=300\n"
                      "panel_leftside1=250\npanel_createtop=50\npanel_createleft=60\n"
                      "Pmfromleft=1\nPmfromtop=2\nPmtoleft=-3\nPmtotop=4\n")
        << WindowLayout{10, -500, 900, 700, 300, 250, 50, 60} << PmPositions{1, 2, -3, 4};
    // The whole text has to be a plain integer. "9.5", "0x20" and "1e3" are not read as 9, 32 or
    // 1000, and keys left out here take their defaults in the same way.
    QTest::newRow("not numbers give the defaults")
        << QByteArray("[Setting]\nTop=x\nLeft=\nWidth=9.5\nHeight=0x20\npanel_top=1e3\n"
                      "Pmfromleft=left\nPmfromtop=\nPmtoleft= \nPmtotop=--4\n")
        << WindowLayout() << PmPositions();
}

void TestSettingsStore::integers()
{
    QFETCH(QByteArray, content);
    QFETCH(WindowLayout, layout);
    QFETCH(PmPositions, positions);
    TestEnvironment environment;
    const QString path = settingsFileWith(content);
    // The same file is read by two functions: readLayout() returns the window layout, while the
    // private message positions are part of loadinifile().
    QCOMPARE(readLayout(path), layout);
    QCOMPARE(loadinifile(path).pmPositions, positions);
}

void TestSettingsStore::loadFallsBackToTheUsersFile()
{
    TestEnvironment environment;
    const QString userFile = settingsFileWith("[Setting]\nAssist=false\n");
    const LobbySettings fromElsewhere =
        loadinifile(environment.path(QStringLiteral("nowhere/zorvlobby.ini")));
    // The result carries the path that was really read, not the one asked for, so code that writes
    // back to inifilepath reaches the user's file.
    QCOMPARE(fromElsewhere.inifilepath, userFile);
    QCOMPARE(fromElsewhere.assistsetting, QStringLiteral("false"));
    QVERIFY(!isAssistOn(fromElsewhere.assistsetting));

    // A file that exists is read even when the user's file exists too.
    const QString other = environment.path(QStringLiteral("other.ini"));
    // "False" differs from "false" in case and therefore leaves assist on. As the user's file says
    // "false", the result also proves which of the two files was read.
    PrivateProfile(other).writeString(QStringLiteral("Setting"), QStringLiteral("Assist"),
                                      QStringLiteral("False"));
    const LobbySettings fromOther = loadinifile(other);
    QCOMPARE(fromOther.inifilepath, other);
    QVERIFY(isAssistOn(fromOther.assistsetting));
}

void TestSettingsStore::rewriteList_data()
{
    QTest::addColumn<SettingsList>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("written");
    // The first character of a friend is state and is not written. Since lists() shows that a load
    // puts "1" in front of every name, "0Ann" would come back as "1Ann".
    QTest::newRow("friends lose their state digit")
        << SettingsList::Friends << QStringList{"0Ann", "1Bob"}
        << QByteArray("[Setting]\nFriends=1\n\n[Friends]\n0=Ann\n1=Bob\n");
    QTest::newRow("ignored unchanged") << SettingsList::Ignored << QStringList{"dave"}
                                       << QByteArray("[Setting]\nIgnored=0\n\n[Ignored]\n0=dave\n");
    QTest::newRow("favourites unchanged")
        << SettingsList::Favs << QStringList{"Word Lobby", "Dice Lobby"}
        << QByteArray("[Setting]\nFavs=1\n\n[Favs]\n0=Word Lobby\n1=Dice Lobby\n");
    // The count is the last index, so an empty list is written as -1, because 0 would load one
    // entry. No section is created when there are no names.
    QTest::newRow("empty list") << SettingsList::Favs << QStringList{}
                                << QByteArray("[Setting]\nFavs=-1\n");
}

void TestSettingsStore::rewriteList()
{
    QFETCH(SettingsList, list);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, written);
    TestEnvironment environment;
    const QString path = settingsFileWith({});
    ::rewriteList(path, list, entries);
    QCOMPARE(readFile(path), written);
}

// The first call writes keys 0 to 2, the second only 0 and 1 with a count of 1. Key 2 still holds
// "Cy", but a load stops at the count, so the name does not appear twice. The count must therefore
// be right whenever a list gets shorter.
void TestSettingsStore::removingAFriendLeavesAStaleKey()
{
    TestEnvironment environment;
    const QString path = settingsFileWith("[Setting]\nName=me\n");
    ::rewriteList(path, SettingsList::Friends, {"1Ann", "0Bob", "1Cy"});
    ::rewriteList(path, SettingsList::Friends, {"1Ann", "1Cy"});
    const PrivateProfile profile(path);
    QCOMPARE(profile.readString("Setting", "Friends"), QStringLiteral("1"));
    QCOMPARE(profile.readString("Friends", "1"), QStringLiteral("Cy"));
    QCOMPARE(profile.readString("Friends", "2"), QStringLiteral("Cy"));
    QCOMPARE(loadinifile(path).friends, (QStringList{"1Ann", "1Cy"}));
}

void TestSettingsStore::closeWritesInOrder()
{
    TestEnvironment environment;
    const QString path = settingsFileWith("[Setting]\nName=me\nWidth=1\n");
    // The fourth flag, Card, is empty, and the expected bytes below contain no Card key.
    ExpandedFlags flags = {"1", "2", "1", "", "2", "1", "1"};
    writeClosingSettings(path, WindowLayout{20, 30, 800, 600, 270, 240, 44, 21},
                         PmPositions{5, 6, 7, 8}, flags);
    // "Width" was already in the file and is changed in place, ahead of "Top", while new keys
    // follow at the end of the section in the order they are written. "Name" belongs to other code
    // and must stay.
    QCOMPARE(readFile(path), QByteArray("[Setting]\nName=me\nWidth=800\nTop=20\nLeft=30\n"
                                        "Height=600\npanel_top=270\npanel_leftside1=240\n"
                                        "panel_createtop=44\npanel_createleft=21\n"
                                        "Pmfromleft=5\nPmfromtop=6\nPmtoleft=7\nPmtotop=8\n"
                                        "\n[Expanded]\nFavorite=1\nWord=2\nDice=1\nMisc=2\n"
                                        "DRALLadder=1\nVORNLadder=1\n"));
    QCOMPARE(readLayout(path), (WindowLayout{20, 30, 800, 600, 270, 240, 44, 21}));
    const LobbySettings settings = loadinifile(path);
    QCOMPARE(settings.pmPositions, (PmPositions{5, 6, 7, 8}));
    flags[int(RoomCategory::Card)] = QStringLiteral("1"); // not written: reads as the start value
    QCOMPARE(settings.expandedflags, flags);
}

void TestSettingsStore::optionsRoundTrip()
{
    TestEnvironment environment;
    const QString path = settingsFileWith({});
    // Most of the members set below differ from their defaults, so a value that is not written, or
    // is read from the wrong key, makes the comparison fail.
    LobbyOptions options;
    options.show = -1;
    options.flashfriends1 = false;
    options.sentwithenter1 = true;
    options.tourneyalert1 = true;
    options.pmlog = false;
    options.textcolor = 0x800000;
    options.actioncolor = 0x123456;
    options.textfont = QStringLiteral("DejaVu Sans");
    options.textsize = QStringLiteral("10");
    options.boxtextsize = QStringLiteral("9");
    writeOptions(path, options);
    QCOMPARE(loadinifile(path).options, options);

    const PrivateProfile profile(path);
    // A colour with a known name is stored under that name; 0x123456 has none and is stored as a
    // dollar sign and eight hexadecimal digits.
    QCOMPARE(profile.readString("Setting", "Textcolor"), QStringLiteral("clNavy"));
    QCOMPARE(profile.readString("Setting", "Actioncolor"), QStringLiteral("$00123456"));
    QCOMPARE(profile.readString("Setting", "Flashfriends1"), QStringLiteral("false"));
    QCOMPARE(profile.readString("Setting", "Pmalert1"), QStringLiteral("true"));

    // Writes this one switch on its own. The comparison of all options afterwards shows that the
    // rest of the file is unchanged.
    writeSentwithenter(path, false);
    options.sentwithenter1 = false;
    QCOMPARE(loadinifile(path).options, options);
}

void TestSettingsStore::writersReportFailure()
{
    TestEnvironment environment;
    // The folder "missing" is never created, and the writers do not create it themselves, so
    // opening the file for writing must fail.
    const QString path = environment.path(QStringLiteral("missing/zorvlobby.ini"));
    try {
        ::rewriteList(path, SettingsList::Friends, {"1Ann"});
        // Reached only if nothing was thrown; without it the test would pass when the failure is
        // swallowed.
        QFAIL("the write did not fail");
    } catch (const ProfileWriteError &error) {
        // The message has to name the full path. The second writer below is checked only for the
        // type of the exception.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unable to write to ") + path);
    }
    QVERIFY_THROWS_EXCEPTION(ProfileWriteError,
                             writeClosingSettings(path, {}, {}, ExpandedFlags{}));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file must be included
// at the end because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
