// What both Options window tests build: the window over a stand-in for each group of views it
// restyles, and the values they start from.
#pragma once

#include "OnOffToggle.h"
#include "Optionsform.h"
#include "TestEnvironment.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

const char *const toggleNames[] = {
    "image_flashfriends1", "image_pmalert1",    "image_pmsound1",         "image_sentwithenter1",
    "image_pmlog",         "image_lobbyalerts", "image_lobbyalertssound", "image_acceptinvites1",
    "image_tourneyalert1", "image_lobbychat1",  "image_updates",
};

constexpr int startSize = 9;

// The window with a stand-in for each group of views it restyles: two chat views take the text
// size, three boxes the info boxes size, and all five the typeface.
struct Fixture
{
    TestEnvironment environment;
    QWidget mainWindow;
    QTextEdit *roomView = new QTextEdit(&mainWindow);
    QTextEdit *tourneyView = new QTextEdit(&mainWindow);
    QListWidget *friendsList = new QListWidget(&mainWindow);
    QTreeWidget *roomsTree = new QTreeWidget(&mainWindow);
    QWidget *newsView = new QWidget(&mainWindow);
    TOptions options{&mainWindow};

    Fixture()
    {
        for (QWidget *view : allViews()) {
            QFont font = view->font();
            font.setPointSize(startSize);
            font.setFamily(QStringLiteral("Initial Typeface"));
            view->setFont(font);
        }
        options.setInifilepath(settingsPath());
        options.setTargets({roomView, tourneyView}, {friendsList, roomsTree, newsView}, allViews());
    }

    QString settingsPath() const { return environment.path(QStringLiteral("zorvlobby.ini")); }
    QList<QWidget *> textViews() const { return {roomView, tourneyView}; }
    QList<QWidget *> boxViews() const { return {friendsList, roomsTree, newsView}; }
    QList<QWidget *> allViews() const { return textViews() + boxViews(); }

    template <typename T> T *child(const char *name) const
    {
        T *found = options.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    OnOffToggle *toggle(const char *name) const { return child<OnOffToggle>(name); }
    QComboBox *combo(const char *name) const { return child<QComboBox>(name); }

    void showActive()
    {
        mainWindow.setGeometry(100, 100, 800, 600);
        mainWindow.show();
        options.show();
        options.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&options));
    }
};

inline QList<int> pointSizes(const QList<QWidget *> &views)
{
    QList<int> sizes;
    for (const QWidget *view : views)
        sizes.append(view->font().pointSize());
    return sizes;
}

inline QList<int> repeated(int value, int count)
{
    return QList<int>(count, value);
}

// Every option away from its value before any load, so each one shows whether it was carried.
inline LobbyOptions unusualOptions()
{
    LobbyOptions options;
    options.show = 1;
    options.flashfriends1 = false;
    options.pmalert1 = false;
    options.pmsound1 = false;
    options.sentwithenter1 = true;
    options.lobbyalerts = false;
    options.lobbyalertssound = false;
    options.acceptinvites1 = false;
    options.tourneyalert1 = true;
    options.lobbychat1 = false;
    options.updates = false;
    options.pmlog = false;
    options.textcolor = 0x8080FF;
    options.actioncolor = 0x800000;
    options.textfont = QStringLiteral("Some Typeface");
    options.textsize = QStringLiteral("12");
    options.boxtextsize = QStringLiteral("14");
    return options;
}
