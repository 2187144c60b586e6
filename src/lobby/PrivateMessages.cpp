// Private messages: the waiting queue, the message windows and the log.
#include "PrivateMessages.h"

#include "ChatText.h"
#include "ChatView.h"
#include "FriendsAndIgnore.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "MessageText.h"
#include "MessageWindows.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTime>

namespace {
QSize screenSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Qt returns null when no screen is connected; the fixed size still gives the placement
    // something to work with.
    return screen ? screen->size() : QSize(1024, 768);
}

// Message windows stand on their own on the desktop; they go when the lobby goes.
void tieToLobby(QWidget *messageWindow, QWidget *lobby)
{
    // The message window is the connection's context object, so closing it first drops the
    // connection and the lambda can't delete it a second time.
    QObject::connect(lobby, &QObject::destroyed, messageWindow,
                     [messageWindow] { delete messageWindow; });
}
} // namespace

PrivateMessages::PrivateMessages(const LobbyContext &context, const FriendsAndIgnore &friends)
    : LobbySubsystem(context), friends(friends)
{
    // The check mark is itself the "messages off" state: quarnPmesReceived reads it and no other
    // flag is kept. It starts unchecked.
    ui.menu_turnoffpm->setCheckable(true);
    ui.menu_turnoffpm->setChecked(false);
    ui.menu_turnoffpm->setEnabled(true);
    ui.menu_pmlog->setEnabled(true);
    connect(ui.menu_pmlog, &QAction::triggered, this, &PrivateMessages::chatlogClick);
    connect(quarn, &TQuarnConnection::OnPmesReceived, this, &PrivateMessages::quarnPmesReceived);
}

void PrivateMessages::attachLog(Tchatlog *log)
{
    // A given log wins. With null an existing log is kept and a new one is made only if there is
    // none, which is what log() relies on.
    chatlog = log ? log : (chatlog ? chatlog : new Tchatlog(window));
}

Tchatlog *PrivateMessages::log()
{
    if (!chatlog)
        attachLog(nullptr);
    return chatlog;
}

void PrivateMessages::addlinetolog(const QString &line, quint32 color)
{
    log()->addlinetolog(line, color, state.options.pmlog);
}

void PrivateMessages::quarnPmesReceived(const QString &Text, const QString &Id)
{
    if (ui.menu_turnoffpm->isChecked()) {
        // A refusal is not answered: two clients with messages off would otherwise answer
        // each other for as long as both are connected.
        if (!isPmRefusal(Text) && mayRefuse(Id))
            quarn->SendPmes(pmRefusalPayload(Id));
        return;
    }
    if (friends.isIgnored(Id))
        return;
    ui.addlinetoalerts(Id + QStringLiteral(" sent you a PM"), chatBlue);
    // Queued before the signals go out, so that slots called directly by them already find the
    // message waiting when they redraw their marks.
    state.waitingMessages.append({Id, Text});
    emit messageArrived(Id);
    emit waitingMessagesChanged();
    if (state.options.pmsound1)
        playsounds(QStringLiteral("private"));
}

bool PrivateMessages::mayRefuse(const QString &sender)
{
    if (!refusalClock.isValid())
        refusalClock.start();
    const qint64 now = refusalClock.elapsed();
    // Expired senders go first, so that the size tested below counts only those told within the
    // interval. With 60000 ms, a sender told at 5000 is still held at 64999 and dropped at 65000.
    refusedAtMs.removeIf([&](const QHash<QString, qint64>::iterator it) {
        return now - it.value() >= refusalIntervalMs;
    });
    const QString key = sender.toLower();
    // A repeated message leaves the stored time alone, so a sender who keeps writing doesn't put
    // off the next answer.
    if (refusedAtMs.contains(key) || refusedAtMs.size() >= MaxRefusalsPerInterval)
        return false;
    refusedAtMs.insert(key, now);
    return true;
}

void PrivateMessages::showaprivatemessage(int index)
{
    // The index comes from outside and the queue may have shrunk since it was determined; one that
    // no longer fits is ignored.
    if (index < 0 || index >= state.waitingMessages.size())
        return;
    // The counter only goes up, also when windows close, so no object name is used twice.
    ++MessageWindowCount;
    auto *from = new Tprivatemessagefrom;
    from->setObjectName(QStringLiteral("pmfrom") + QString::number(MessageWindowCount));
    tieToLobby(from, window);
    // The list holds QPointers: an entry turns null once its window is deleted, and readers of
    // windows() must test for that.
    messageWindows.append(from);
    // The same index is used again for the removal below, so nothing in between may change the
    // queue.
    const WaitingMessage waiting = state.waitingMessages.at(index);
    const QStringList logged = from->loadmessage(waiting.from, waiting.text);
    for (const QString &line : logged)
        addlinetolog(line, chatNavy);
    // placePmWindow returns where this window goes; what it leaves in place is stored as the start
    // for the next one. Closing the window later replaces that with its last position.
    QPoint place(state.pmPositions.pmfromleft, state.pmPositions.pmfromtop);
    from->move(placePmWindow(place, screenSize()));
    state.pmPositions.pmfromleft = place.x();
    state.pmPositions.pmfromtop = place.y();
    connect(from, &Tprivatemessagefrom::replyRequested, this, &PrivateMessages::createtomessage);
    connect(from, &Tprivatemessagefrom::closedAt, this, [this](const QPoint &at) {
        state.pmPositions.pmfromleft = at.x();
        state.pmPositions.pmfromtop = at.y();
    });
    state.waitingMessages.removeAt(index);
    emit waitingMessagesChanged();
    WindowPlacement::keepOnScreenOf(from, window);
    from->show();
    from->raise();
    from->activateWindow();
}

void PrivateMessages::createtomessage(const QString &name)
{
    ++MessageWindowCount;
    auto *to = new Tprivatemessageto(name, state.options.sentwithenter1);
    to->setObjectName(QStringLiteral("pmto") + QString::number(MessageWindowCount));
    tieToLobby(to, window);
    messageWindows.append(to);
    QPoint place(state.pmPositions.pmtoleft, state.pmPositions.pmtotop);
    to->move(placePmWindow(place, screenSize()));
    state.pmPositions.pmtoleft = place.x();
    state.pmPositions.pmtotop = place.y();
    connect(to, &Tprivatemessageto::sendRequested, this,
            [this](const QString &recipient, const QStringList &lines) {
                // The time is taken once per sending, so the log heading and the message sent
                // carry the same one.
                const QString time = pmTimeText(QTime::currentTime());
                addlinetolog(pmSentHeading(time, recipient), chatMaroon);
                for (const QString &line : lines)
                    addlinetolog(line, chatMaroon);
                quarn->SendPmes(pmPayload(recipient, pmMessage(time, lines)));
            });
    connect(to, &Tprivatemessageto::closedAt, this, [this](const QPoint &at, bool enterSends) {
        // The setting is written first. If that fails, the user is told and neither the option nor
        // the stored position changes; the exception must not leave the slot, as Qt doesn't
        // support throwing through its signal handling.
        try {
            writeSentwithenter(state.inifilepath, enterSends);
        } catch (const std::exception &error) {
            Prompts::showMessage(window, QString::fromUtf8(error.what()));
            return;
        }
        emit optionChangeRequested(QStringLiteral("image_sentwithenter1"), enterSends ? 1 : 0);
        state.pmPositions.pmtoleft = at.x();
        state.pmPositions.pmtotop = at.y();
    });
    WindowPlacement::keepOnScreenOf(to, window);
    to->show();
    to->raise();
    to->activateWindow();
}

void PrivateMessages::SendPrivateMessage1Click()
{
    if (!state.selectedplayer.isEmpty())
        createtomessage(state.selectedplayer);
}

void PrivateMessages::SendPrivateMessage2Click()
{
    // Unlike SendPrivateMessage1Click, this one also refuses the user's own name, compared with
    // regard to case.
    if (!state.selectedplayer.isEmpty() && state.selectedplayer != quarn->CurrentUser().Name)
        createtomessage(state.selectedplayer);
}

void PrivateMessages::TurnOffPrivateMessages1Click()
{
    // The menu item is checkable, so triggering it toggles the mark; it is not stored.
    ui.menu_turnoffpm->trigger();
}

void PrivateMessages::chatlogClick()
{
    // log() makes the window if there is none yet, so the menu item works before any line was
    // logged.
    Tchatlog *shown = log();
    WindowPlacement::keepOnScreenOf(shown, window);
    shown->show();
    shown->raise();
    shown->activateWindow();
}
