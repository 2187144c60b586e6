// The games catalogue the server sends after login: it builds the rooms tree's categories and
// rooms, the download menu's entries with their install states, the Versions page and the
// alerts window's list of rooms, and passes the newest lobby version on.
#include "GamesCatalogue.h"

#include "CatalogueText.h"
#include "DownloadMenu.h"
#include "GameIconTable.h"
#include "GameVersions.h"
#include "InstalledGames.h"
#include "LobbyPictures.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "PrivateProfile.h"
#include "QuarnConnection.h"
#include "RoomsTree.h"
#include "TextTree.h"
#include "VersionsPage.h"

#include <QFileInfo>
#include <QPushButton>

#include <algorithm>

namespace {

// The lines of a text as a plain-text buffer keeps them: it breaks at "\r\n", '\n', '\r' and
// the paragraph and frame separators, so a line that came with a stray '\r' is two lines.
QStringList bufferLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const qsizetype end = i;
        if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        else if (ch != QLatin1Char('\n') && ch != QLatin1Char('\r') &&
                 ch != QChar::ParagraphSeparator && ch != QChar(0xfdd0) && ch != QChar(0xfdd1))
            continue;
        lines << text.mid(start, end - start);
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

} // namespace

// The installation records as they are when a message is read: the files are read once for
// the message, not once for each of its entries. The record of a game is the one in the first
// file that has its section, as InstalledGames finds it.
class GamesCatalogue::Registry
{
public:
    QString version(const QString &baseName)
    {
        if (!m_read) {
            m_read = true;
            const InstalledGames installed;
            for (const QString &file : installed.files())
                m_documents.append(PrivateProfile(file).read());
        }
        const QString section = QStringLiteral("Software\\Zorvik\\") + baseName;
        for (const ProfileDocument &document : std::as_const(m_documents))
            if (document.hasSection(section))
                return document.readString(section, QStringLiteral("Version"));
        return {};
    }

private:
    bool m_read = false;
    QList<ProfileDocument> m_documents;
};

// The rooms tree's categories are its own roots (m_roots), so it needs nothing of RoomsTree.
GamesCatalogue::GamesCatalogue(const LobbyContext &context, RoomsTree &) : LobbySubsystem(context)
{
    popup_download = new DownloadMenu(window);
    connect(quarn, &TQuarnConnection::OnConnected, this, &GamesCatalogue::clearCatalogue);
    connect(quarn, &TQuarnConnection::OnGames, this, &GamesCatalogue::quarnGames);
    connect(ui.button_download, &QPushButton::clicked, this, [this] {
        popup_download->popup(
            ui.button_download->mapToGlobal(ui.button_download->rect().bottomRight()));
    });
}

void GamesCatalogue::clearCatalogue()
{
    m_lines.clear();
    m_fresh = true;
}

void GamesCatalogue::quarnGames(const QString &Text)
{
    // A buffer holding no text takes the first line as its own; any other starts a new line.
    QStringList fresh;
    for (const QString &piece : splitGamesPayload(Text)) {
        const QStringList lines = bufferLines(piece);
        if (m_lines.isEmpty() || (m_lines.size() == 1 && m_lines.first().isEmpty())) {
            m_lines = lines;
            fresh = lines;
        } else {
            m_lines += lines;
            fresh += lines;
        }
    }
    takeLines(fresh);
    ui.lbsubjects->scrollToTop();
}

void GamesCatalogue::addgame(const QString &text)
{
    if (m_lines.join(QLatin1Char('\n')) != text)
        m_lines = bufferLines(text);
    m_fresh = true;
    takeLines(text.split(QLatin1Char('\n')));
}

const QString &GamesCatalogue::versionsPage() const
{
    if (m_versionsStale) {
        m_versionsStale = false;
        m_versions = (versionsPageHead() + m_versionLines).join(QLatin1Char('\n'));
    }
    return m_versions;
}

bool GamesCatalogue::rootsInPlace() const
{
    // Looked up by text: a pointer kept from before may be gone with the tree's nodes.
    for (int i = 0; i < roomCategoryCount; ++i) {
        TextTreeNode *node = ui.lbsubjects->firstWithText(roomCategoryText(RoomCategory(i)));
        while (node && node != m_roots[size_t(i)])
            node = node->nextWithSameText();
        if (!node)
            return false;
    }
    return true;
}

void GamesCatalogue::makeRoots()
{
    TextTree *lbsubjects = ui.lbsubjects;
    lbsubjects->clear();
    for (int i = 0; i < roomCategoryCount; ++i) {
        TextTreeNode *root = lbsubjects->addNode(
            nullptr, roomCategoryText(RoomCategory(i)),
            {LobbyPictures::CategoryIcon, LobbyPictures::gameIcon(LobbyPictures::CategoryIcon)});
        setnodebold(lbsubjects, root, true);
        m_roots[size_t(i)] = root;
    }
}

void GamesCatalogue::takeLines(const QStringList &lines)
{
    std::array<bool, roomCategoryCount> touched{};
    QSet<QString> favs;
    for (const QString &name : std::as_const(state.favs))
        favs.insert(name.toCaseFolded());
    if (m_fresh) {
        m_fresh = false;
        m_treeRooms.clear();
        m_newestlobbyversion.clear();
        m_versHeld = false;
        m_versionLines.clear();
        makeRoots();
    } else if (!rootsInPlace()) {
        // The tree was emptied: the catalogue's rooms go back in.
        makeRoots();
        for (const TreeRoom &room : m_treeRooms)
            addRoom(room, favs, touched);
    } else if (favs != m_filedFavs) {
        // Rooms made favourites (or no longer) since they were filed move, as they would in a
        // build of the whole catalogue. Only the user changes the favourites.
        const QSet<QString> changed = (favs - m_filedFavs).unite(m_filedFavs - favs);
        for (const TreeRoom &room : m_treeRooms) {
            if (!changed.contains(room.name.toCaseFolded()))
                continue;
            if (const auto filed = categoryOf(room, m_filedFavs)) {
                TextTreeNode *root = m_roots[size_t(*filed)];
                for (TextTreeNode *node = ui.lbsubjects->firstWithText(room.name); node;
                     node = node->nextWithSameText()) {
                    if (node->parent() == root) {
                        ui.lbsubjects->deleteNode(node);
                        break;
                    }
                }
            }
            addRoom(room, favs, touched);
        }
    }
    m_filedFavs = favs;
    m_versionsStale = true;

    // Names go into the sorted alerts list once the lines are read (see below).
    QStringList handed;
    auto handToAlerts = [this, &handed](const QString &name) {
        handed.append(name);
        emit alertsGameAdded(name);
    };
    Registry registry;
    for (const QString &line : lines) {
        const CatalogueLine parsed = parseCatalogueLine(line);
        switch (parsed.kind) {
        case CatalogueLineKind::Vornll:
        case CatalogueLineKind::Dralll: {
            const CatalogueEntryName entry = entryNameOf(parsed);
            const int icon = getgameimage(entry.name.toLower());
            addRoom(m_treeRooms.emplace_back(TreeRoom{entry.category, entry.name, icon}), favs,
                    touched);
            addEntry(entry.category, entry.name, icon, parsed.field3, parsed.field4, registry);
            handToAlerts(entry.name);
            break;
        }
        case CatalogueLineKind::Game: {
            const QString &name = parsed.field2;
            m_versionLines << versionsPageLine(name, parsed.field3);
            for (const QString &room : {name, adultRoomOf(name)}) {
                if (room.isEmpty())
                    continue;
                const int icon = getgameimage(room.toLower());
                addRoom(m_treeRooms.emplace_back(TreeRoom{parsed.field1, room, icon}), favs,
                        touched);
                addEntry(parsed.field1, room, icon, parsed.field3, parsed.field4, registry);
                handToAlerts(room);
            }
            break;
        }
        case CatalogueLineKind::Vers:
            m_newestlobbyversion = parsed.field1;
            m_versHeld = true;
            break;
        case CatalogueLineKind::Other:
            break;
        }
    }

    // A category that got rooms opens or closes as its stored flag says.
    for (int i = 0; i < roomCategoryCount; ++i) {
        if (!touched[size_t(i)])
            continue;
        TextTreeNode *root = m_roots[size_t(i)];
        const bool expand = isExpanded(state.expandedflags[size_t(i)]);
        // Asked of the view, not the node: the node would first let every waiting node in.
        const QModelIndex index = ui.lbsubjects->indexOf(root);
        if (!index.isValid() || ui.lbsubjects->isExpanded(index) != expand)
            root->setExpanded(expand);
    }

    if (!handed.isEmpty()) {
        std::sort(handed.begin(), handed.end(), TextTree::textLess);
        handed.erase(std::unique(handed.begin(), handed.end()), handed.end());
        QStringList &alertsgames = state.alertsgames;
        // A few names are looked up, each in a few steps; many are merged in one pass. Either
        // way the list is not searched from its start for every name.
        if (handed.size() * 32 < alertsgames.size()) {
            for (const QString &name : std::as_const(handed)) {
                const auto at = std::lower_bound(alertsgames.begin(), alertsgames.end(), name,
                                                 TextTree::textLess);
                if (at == alertsgames.end() || *at != name)
                    alertsgames.insert(at, name);
            }
        } else {
            QStringList merged;
            merged.reserve(alertsgames.size() + handed.size());
            std::set_union(alertsgames.cbegin(), alertsgames.cend(), handed.cbegin(), handed.cend(),
                           std::back_inserter(merged), TextTree::textLess);
            alertsgames = std::move(merged);
        }
    }

    // The lobby's own version is checked at each GAMES message against the newest version
    // held, the last "vers:" line: once per message, however many such lines a catalogue
    // carries, so the question is never asked twice in a row for one message.
    if (m_versHeld)
        emit lobbyVersionAnnounced(m_newestlobbyversion);
}

std::optional<RoomCategory> GamesCatalogue::categoryOf(const TreeRoom &room,
                                                       const QSet<QString> &favs)
{
    return roomCategoryOfWord(favs.contains(room.name.toCaseFolded()) ? QStringLiteral("Favorite")
                                                                      : room.category);
}

void GamesCatalogue::addRoom(const TreeRoom &room, const QSet<QString> &favs,
                             std::array<bool, roomCategoryCount> &touched)
{
    const auto category = categoryOf(room, favs);
    if (!category)
        return;
    touched[size_t(*category)] = true;
    ui.lbsubjects->addNode(m_roots[size_t(*category)], room.name,
                           {room.icon, LobbyPictures::gameIcon(room.icon)});
}

void GamesCatalogue::addEntry(const QString &category, const QString &name, int icon,
                              const QString &version, const QString &path, Registry &registry)
{
    // An entry is made once; its install state is that of its first build.
    if (popup_download->entry(name))
        return;
    const int installed = installState(registry.version(baseName(name)), version);
    popup_download->addEntry(category, name, icon, path, installed, isHiddenEntry(name));
}

int GamesCatalogue::checkregistry2(const QString &baseName, const QString &version) const
{
    return installState(InstalledGames().lookup(baseName).version, version);
}

bool GamesCatalogue::checkregistry(const QString &baseName)
{
    const QString path = InstalledGames().lookup(baseName).installPath;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    m_gameprogram = path;
    ui.button_host->setToolTip(path);
    return true;
}
