// The games catalogue the server sends after login: it builds the rooms tree's categories and
// rooms, the download menu's entries with their install states, the Versions page and the
// alerts window's list of rooms, and passes the newest lobby version on.
#include "CatalogueText.h"
#include "DownloadMenu.h"
#include "GameIconTable.h"
#include "GameVersions.h"
#include "InstalledGames.h"
#include "LobbyPictures.h"
#include "RoomsTree.h"
#include "Tlobby.h"
#include "TextTree.h"
#include "VersionsPage.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <algorithm>

namespace {

// The buffer's lines as they were appended (QTextBlock keeps every character as received).
QString bufferText(const QPlainTextEdit *buffer)
{
    QStringList lines;
    for (QTextBlock block = buffer->document()->firstBlock(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void Tlobby::wireGamesCatalogue()
{
    popup_download = new DownloadMenu(this);
    memo16 = new QPlainTextEdit(this);
    memo16->setObjectName(QStringLiteral("memo16"));
    memo16->setReadOnly(true);
    memo16->hide();
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(quarn, &TQuarnConnection::OnGames, this, &Tlobby::quarnGames);
    connect(button_download, &QPushButton::clicked, this, [this] {
        popup_download->popup(button_download->mapToGlobal(button_download->rect().bottomRight()));
    });
}

void Tlobby::quarnGames(const QString &Text)
{
    for (const QString &line : splitGamesPayload(Text))
        Memo1->appendPlainText(line);
    addgame(bufferText(Memo1));
    lbsubjects->scrollToTop();
}

void Tlobby::addgame(const QString &text)
{
    lbsubjects->clear();
    for (int i = 0; i < roomCategoryCount; ++i) {
        TextTreeNode *root = lbsubjects->addNode(
            nullptr, roomCategoryText(RoomCategory(i)),
            {LobbyPictures::CategoryIcon, LobbyPictures::gameIcon(LobbyPictures::CategoryIcon)});
        setnodebold(lbsubjects, root, true);
    }
    QStringList versions = versionsPageHead();
    if (bufferText(Memo1) != text)
        Memo1->setPlainText(text);

    auto handToAlerts = [this](const QString &name) {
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
            newestlobbyversion = parsed.field1;
            emit lobbyVersionAnnounced(parsed.field1);
            break;
        case CatalogueLineKind::Other:
            break;
        }
    }
    memo16->setPlainText(versions.join(QLatin1Char('\n')));
}

void Tlobby::addtomenu(const QString &category, const QString &name, int icon,
                       const QString &version, const QString &path)
{
    bool favourite = false;
    for (int row = 0; row < listbox_favs->count() && !favourite; ++row)
        favourite = listbox_favs->item(row)->text().compare(name, Qt::CaseInsensitive) == 0;
    const QString treeCategory = favourite ? QStringLiteral("Favorite") : category;
    if (TextTreeNode *root = FindRootNode(treeCategory + QStringLiteral(" Games"))) {
        const auto known = roomCategoryOfWord(treeCategory);
        const QString flag = known ? expandedflags[size_t(*known)] : QString();
        if (isExpanded(flag))
            expandWithEverythingBelow(root);
        else
            root->setExpanded(false);
        lbsubjects->addNode(root, name, {icon, LobbyPictures::gameIcon(icon)});
    }
    // An entry is made once; its install state is that of its first build.
    if (popup_download->entry(name))
        return;
    const int state = checkregistry2(baseName(name), version);
    popup_download->addEntry(category, name, icon, path, state, isHiddenEntry(name));
}

int Tlobby::checkregistry2(const QString &baseName, const QString &version) const
{
    return installState(InstalledGames().lookup(baseName).version, version);
}

bool Tlobby::checkregistry(const QString &baseName)
{
    const QString path = InstalledGames().lookup(baseName).installPath;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    gameprogram = path;
    button_host->setToolTip(path);
    return true;
}
