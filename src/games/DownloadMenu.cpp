/*
 * Builds the download menu from a fixed table of submenus and adds catalogue entries to it on
 * request. Each entry is an action that carries its own install state and installer path, so the
 * static accessors need only the action. A hash keyed by the lower-case name finds entries again,
 * whichever submenu they are in.
 */
#include "DownloadMenu.h"

#include "LobbyPictures.h"

#include <QAction>

namespace {

struct SubmenuSpec
{
    const char *name;
    const char *caption;
    bool shown;
};

constexpr SubmenuSpec submenus[] = {
    {"DiceGames2", "Dice Games", true},          {"WordGames2", "Word Games", true},
    {"CardGames2", "Card Games", true},          {"MiscGames2", "Misc Games", true},
    {"DominoGames2", "Domino Games", false},     {"BoardGames2", "Board Games", false},
    {"PuzzleGames2", "Puzzle Games", false},     {"OtherGames2", "Other Games", false},
    {"dralLadderGames2", "Ladder Games", false}, {"VORNLadderGames2", "VORNLadder Games", false},
};

// Menu captions treat "&" as a mnemonic mark; a game's name is shown as it is.
QString menuCaption(const QString &text)
{
    // "Cat & Mouse" becomes "Cat && Mouse", which the menu shows with a single "&".
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

DownloadMenu::DownloadMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("popup_download"));
    for (const SubmenuSpec &entry : submenus) {
        QMenu *menu = addMenu(QString::fromLatin1(entry.caption));
        menu->setObjectName(QString::fromLatin1(entry.name));
        // Submenus that are not shown still exist, so submenu() finds them and their entries can
        // be filed there.
        menu->menuAction()->setVisible(entry.shown);
        m_submenus.append(menu);
    }
    addSeparator();
    DownloadLobby1 = addAction(QStringLiteral("Download Lobby"));
    DownloadLobby1->setObjectName(QStringLiteral("DownloadLobby1"));
}

QMenu *DownloadMenu::submenu(const QString &categoryWord) const
{
    // The word "Dice" looks for "DiceGames2"; the table's names must keep this ending.
    const QString name = categoryWord + QStringLiteral("Games2");
    for (QMenu *menu : m_submenus)
        if (menu->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return menu;
    return nullptr;
}

QAction *DownloadMenu::addEntry(const QString &categoryWord, const QString &name, int icon,
                                const QString &installerPath, int installState, bool hidden)
{
    // Returning early keeps the hash and the actions one to one; a second insert would replace the
    // first action under the same key.
    if (QAction *existing = entry(name))
        return existing;
    // The action's parent is this menu, not the submenu, so it stays alive and findable even when
    // no submenu takes it.
    auto *item = new QAction(LobbyPictures::gameIcon(icon), menuCaption(name), this);
    item->setObjectName(QStringLiteral("get_") + name);
    item->setData(installState);
    item->setStatusTip(installerPath);
    item->setVisible(!hidden);
    // The plain name is captured because the action's text may hold doubled "&" marks.
    connect(item, &QAction::triggered, this, [this, name] { emit entryChosen(name); });
    if (QMenu *menu = submenu(categoryWord))
        menu->addAction(item);
    // The key must be lowered just as entry() lowers its argument, or lookups would miss.
    m_entries.insert(name.toLower(), item);
    return item;
}

int DownloadMenu::installStateOf(const QAction *entry)
{
    return entry->data().toInt();
}

void DownloadMenu::setInstallState(QAction *entry, int state)
{
    entry->setData(state);
}

QString DownloadMenu::installerPathOf(const QAction *entry)
{
    return entry->statusTip();
}
