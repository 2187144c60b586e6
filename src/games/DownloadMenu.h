#pragma once

#include <QHash>
#include <QMenu>
#include <QString>

class QAction;

// The "Download Games" menu: one submenu per category word, one item per catalogue entry
// (named "get_" + the entry's name, its data the install state, its status tip the installer
// path), and "Download Lobby" at the end. Entries are made once and live as long as the menu;
// hosting, joining and the download window find them by name.
class DownloadMenu : public QMenu
{
    Q_OBJECT
public:
    explicit DownloadMenu(QWidget *parent = nullptr);

    // The submenu named category word + "Games2", compared without regard to case; nullptr
    // when the word has none.
    QMenu *submenu(const QString &categoryWord) const;

    // The entry named "get_" + name, or nullptr. Names match without regard to case, as the
    // joins of the adult rooms look their game up in small letters.
    QAction *entry(const QString &name) const { return m_entries.value(name.toLower()); }
    // Makes the entry unless one of that name exists (the existing one is returned and
    // nothing changes). An entry whose category has no submenu belongs to no menu.
    QAction *addEntry(const QString &categoryWord, const QString &name, int icon,
                      const QString &installerPath, int installState, bool hidden);

    static int installStateOf(const QAction *entry);
    static void setInstallState(QAction *entry, int state);
    static QString installerPathOf(const QAction *entry);

    QAction *DownloadLobby1 = nullptr;

signals:
    // The user chose an entry (the download window answers it).
    void entryChosen(const QString &name);

private:
    QHash<QString, QAction *> m_entries;
    QList<QMenu *> m_submenus;
};
