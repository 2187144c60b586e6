// Private messages: the waiting queue, the message windows and the log.
#include "ChatText.h"
#include "ChatView.h"
#include "MessageText.h"
#include "MessageWindows.h"
#include "Optionsform.h"
#include "SettingsStore.h"
#include "Tlobby.h"

#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTime>
#include <QToolButton>

namespace {
QSize screenSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

// Message windows stand on their own on the desktop; they go when the lobby goes.
void tieToLobby(QWidget *window, Tlobby *lobby)
{
    QObject::connect(lobby, &QObject::destroyed, window, [window] { delete window; });
}
} // namespace

void Tlobby::addlinetolog(const QString &line, quint32 color)
{
    if (!chatlog)
        attachChatWindows(nullptr, enteredalert, alerts);
    chatlog->addlinetolog(line, color, Options && Options->pmlog());
}

void Tlobby::quarnPmesReceived(const QString &Text, const QString &Id)
{
    if (menu_turnoffpm->isChecked()) {
        // A refusal is not answered: two clients with messages off would otherwise answer
        // each other for as long as both are connected.
        if (!isPmRefusal(Text))
            quarn->SendPmes(pmRefusalPayload(Id));
        return;
    }
    if (listbox_ignored->entries()->contains(Id.toLower()))
        return;
    addlinetoalerts(Id + QStringLiteral(" sent you a PM"), chatBlue);
    listbox_messages->addItem(Text);
    listbox_messagefrom->addItem(Id);
    for (EntryListView *list : {lbnames, listbox_gameroom}) {
        const int row = findlbname(Id, list);
        if (row < 0)
            continue;
        const QString entry = list->entries()->entryAt(row);
        list->entries()->removeRow(row);
        list->entries()->insertFirst(entry);
        list->scrollToTop();
    }
    listbox_friends->viewport()->update();
    if (Options && Options->pmsound1())
        playsounds(QStringLiteral("private"));
}

void Tlobby::showaprivatemessage(int index)
{
    if (index < 0 || index >= listbox_messagefrom->count())
        return;
    ++MessageWindowCount;
    auto *window = new Tprivatemessagefrom;
    window->setObjectName(QStringLiteral("pmfrom") + QString::number(MessageWindowCount));
    tieToLobby(window, this);
    messageWindows.append(window);
    const QStringList logged = window->loadmessage(listbox_messagefrom->item(index)->text(),
                                                   listbox_messages->item(index)->text());
    for (const QString &line : logged)
        addlinetolog(line, chatNavy);
    QPoint place(pmPositions.pmfromleft, pmPositions.pmfromtop);
    window->move(placePmWindow(place, screenSize()));
    pmPositions.pmfromleft = place.x();
    pmPositions.pmfromtop = place.y();
    connect(window, &Tprivatemessagefrom::replyRequested, this, &Tlobby::createtomessage);
    connect(window, &Tprivatemessagefrom::closedAt, this, [this](const QPoint &at) {
        pmPositions.pmfromleft = at.x();
        pmPositions.pmfromtop = at.y();
    });
    delete listbox_messagefrom->takeItem(index);
    delete listbox_messages->takeItem(index);
    for (QWidget *list : {static_cast<QWidget *>(lbnames), static_cast<QWidget *>(listbox_gameroom),
                          static_cast<QWidget *>(listbox_friends)})
        static_cast<QAbstractScrollArea *>(list)->viewport()->update();
    window->show();
    window->raise();
    window->activateWindow();
}

void Tlobby::createtomessage(const QString &name)
{
    ++MessageWindowCount;
    auto *window = new Tprivatemessageto(name, Options && Options->sentwithenter1());
    window->setObjectName(QStringLiteral("pmto") + QString::number(MessageWindowCount));
    tieToLobby(window, this);
    messageWindows.append(window);
    QPoint place(pmPositions.pmtoleft, pmPositions.pmtotop);
    window->move(placePmWindow(place, screenSize()));
    pmPositions.pmtoleft = place.x();
    pmPositions.pmtotop = place.y();
    connect(window, &Tprivatemessageto::sendRequested, this,
            [this](const QString &recipient, const QStringList &lines) {
                const QString time = pmTimeText(QTime::currentTime());
                addlinetolog(pmSentHeading(time, recipient), chatMaroon);
                for (const QString &line : lines)
                    addlinetolog(line, chatMaroon);
                quarn->SendPmes(pmPayload(recipient, pmMessage(time, lines)));
            });
    connect(window, &Tprivatemessageto::closedAt, this, [this](const QPoint &at, bool enterSends) {
        try {
            writeSentwithenter(inifilepath, enterSends);
        } catch (const std::exception &) {
            // The box's state still holds for this run; the file keeps the old one.
        }
        if (Options)
            Options->setimage(QStringLiteral("image_sentwithenter1"), enterSends ? 1 : 0);
        pmPositions.pmtoleft = at.x();
        pmPositions.pmtotop = at.y();
    });
    window->show();
    window->raise();
    window->activateWindow();
}

void Tlobby::SendPrivateMessage1Click()
{
    if (!selectedplayer.isEmpty())
        createtomessage(selectedplayer);
}

void Tlobby::SendPrivateMessage2Click()
{
    if (!selectedplayer.isEmpty() && selectedplayer != quarn->CurrentUser().Name)
        createtomessage(selectedplayer);
}

void Tlobby::TurnOffPrivateMessages1Click()
{
    // The menu item is checkable, so triggering it toggles the mark; it is not stored.
    menu_turnoffpm->trigger();
}

void Tlobby::setupPrivateMessages()
{
    menu_turnoffpm->setCheckable(true);
    menu_turnoffpm->setChecked(false);
    menu_turnoffpm->setEnabled(true);
    menu_pmlog->setEnabled(true);
    connect(menu_pmlog, &QAction::triggered, this, &Tlobby::chatlogClick);
    SendPrivateMessage1->setEnabled(true);
    connect(SendPrivateMessage1, &QAction::triggered, this, &Tlobby::SendPrivateMessage1Click);
    SendPrivateMessage2->setEnabled(true);
    connect(SendPrivateMessage2, &QAction::triggered, this, &Tlobby::SendPrivateMessage2Click);
    openPrivateMessage = [this](const QString &name) { createtomessage(name); };
    showWaitingMessage = [this](int index) { showaprivatemessage(index); };
    connect(quarn, &TQuarnConnection::OnPmesReceived, this, &Tlobby::quarnPmesReceived);
}

void Tlobby::chatlogClick()
{
    if (!chatlog)
        attachChatWindows(nullptr, enteredalert, alerts);
    chatlog->show();
    chatlog->raise();
    chatlog->activateWindow();
}
