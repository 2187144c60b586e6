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

// A buffer holding no text takes the line as its first; any other starts a new line for it.
void appendLine(QStringList &lines, const QString &line)
{
    if (lines.isEmpty() || (lines.size() == 1 && lines.first().isEmpty()))
        lines = bufferLines(line);
    else
        lines += bufferLines(line);
}

} // namespace

GamesCatalogue::GamesCatalogue(const LobbyContext &context, RoomsTree &rooms)
    : LobbySubsystem(context), rooms(rooms)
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
}

void GamesCatalogue::quarnGames(const QString &Text)
{
    for (const QString &line : splitGamesPayload(Text))
        appendLine(m_lines, line);
    addgame(m_lines.join(QLatin1Char('\n')));
    ui.lbsubjects->scrollToTop();
}

void GamesCatalogue::addgame(const QString &text)
{
    TextTree *lbsubjects = ui.lbsubjects;
    lbsubjects->clear();
    for (int i = 0; i < roomCategoryCount; ++i) {
        TextTreeNode *root = lbsubjects->addNode(
            nullptr, roomCategoryText(RoomCategory(i)),
            {LobbyPictures::CategoryIcon, LobbyPictures::gameIcon(LobbyPictures::CategoryIcon)});
        setnodebold(lbsubjects, root, true);
    }
    QStringList versions = versionsPageHead();
    if (m_lines.join(QLatin1Char('\n')) != text)
        m_lines = bufferLines(text);

    auto handToAlerts = [this](const QString &name) {
        QStringList &alertsgames = state.alertsgames;
        const auto at =
            std::lower_bound(alertsgames.begin(), alertsgames.end(), name, TextTree::textLess);
        if (at == alertsgames.end() || *at != name)
            alertsgames.insert(at, name);
        emit alertsGameAdded(name);
    };

    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const CatalogueLine parsed = parseCatalogueLine(line);
        switch (parsed.kind) {
        case CatalogueLineKind::Vornll:
        case CatalogueLineKind::Dralll: {
            const CatalogueEntryName entry = entryNameOf(parsed);
            addtomenu(entry.category, entry.name, getgameimage(entry.name.toLower()), parsed.field3,
                      parsed.field4);
            handToAlerts(entry.name);
            break;
        }
        case CatalogueLineKind::Game: {
            const QString &name = parsed.field2;
            versions << versionsPageLine(name, parsed.field3);
            addtomenu(parsed.field1, name, getgameimage(name.toLower()), parsed.field3,
                      parsed.field4);
            handToAlerts(name);
            const QString adult = adultRoomOf(name);
            if (!adult.isEmpty()) {
                addtomenu(parsed.field1, adult, getgameimage(adult.toLower()), parsed.field3,
                          parsed.field4);
                handToAlerts(adult);
            }
            break;
        }
        case CatalogueLineKind::Vers:
            m_newestlobbyversion = parsed.field1;
            emit lobbyVersionAnnounced(parsed.field1);
            break;
        case CatalogueLineKind::Other:
            break;
        }
    }
    m_versions = versions.join(QLatin1Char('\n'));
}

void GamesCatalogue::addtomenu(const QString &category, const QString &name, int icon,
                               const QString &version, const QString &path)
{
    const bool favourite = state.favs.contains(name, Qt::CaseInsensitive);
    const QString treeCategory = favourite ? QStringLiteral("Favorite") : category;
    if (TextTreeNode *root = rooms.FindRootNode(treeCategory + QStringLiteral(" Games"))) {
        const auto known = roomCategoryOfWord(treeCategory);
        const QString flag = known ? state.expandedflags[size_t(*known)] : QString();
        if (isExpanded(flag))
            expandWithEverythingBelow(root);
        else
            root->setExpanded(false);
        ui.lbsubjects->addNode(root, name, {icon, LobbyPictures::gameIcon(icon)});
    }
    // An entry is made once; its install state is that of its first build.
    if (popup_download->entry(name))
        return;
    const int installed = checkregistry2(baseName(name), version);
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
