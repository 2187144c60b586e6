#pragma once

#include "LobbySubsystem.h"

#include <QPointer>
#include <QTcpSocket>

#include <array>

class Hosting;
class PanelDrag;
class QTcpServer;

// Assisted hosting: game traffic between a joining game and a hosting game carried through the
// two lobbies and the server as DATASEND lines. The joining side listens on the relay port for
// its own game (slot 0); the hosting side connects to its game once per relayed player
// (slots 1 to 10). Also the switch that turns it on, its help panel, and "Restore Socket".
class Relay : public LobbySubsystem
{
    Q_OBJECT
public:
    static constexpr int slotCount = 11;
    // Bytes taken from a local game per read and sent as one line.
    static constexpr qint64 readChunk = 32768;

    struct Slot
    {
        QPointer<QTcpSocket> socket;
        QString peer;
        bool open = false;
    };

    Relay(const LobbyContext &context, Hosting &hosting);

    // The switch.
    bool assisted() const;
    void LobbyAssistedHosting1Click();
    void image_connectionClick();
    // Entering the main lobby: the switch follows the stored setting.
    void applyStoredSwitch();

    // Joining side.
    void prepareAssistedJoin(const QString &host);
    void gamesockAccept();
    // Both sides.
    void quarnDatasendReceived(const QString &Text, const QString &Id);
    void tempSockRead(int slot);
    // The connection's queue has room again: the games' sockets are read again.
    void resumeReads();
    void tempsockDisconnect(int slot);
    // The slot's socket closed ("Socket Closed").
    void tempsockClosed(int slot);
    // A player left the server: that player's slots close without a CLOSE to anybody.
    void closeSlotsOf(const QString &name);
    // The game ended or a join was refused: the joining side's listener stops.
    void stopListening();
    void RestoreSockets1Click();
    void button_cannothostClick();
    void button_HostingClick();

    const Slot &slot(int index) const { return m_slots[size_t(index)]; }
    bool isListening() const;
    QWidget *helpPanel() const { return panel_hosting; }

private:
    void drawSwitch(bool on);
    void attachSocket(int index, QTcpSocket *socket);
    void sendToPeer(const QString &peer, const QString &payload);

    Hosting &hosting;
    QTcpServer *gamesock;
    std::array<Slot, slotCount> m_slots;
    QWidget *panel_hosting = nullptr;
    PanelDrag *m_panelDrag = nullptr;
    unsigned char m_lineFeedByte; // the byte the scrambler turns into a line feed
    bool m_readsPaused = false;
};
