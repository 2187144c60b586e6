// zorviklobby: the lobby client.
#include "LobbyPictures.h"
#include "Optionsform.h"
#include "Tlobby.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik Software Lobby"));
    QApplication::setWindowIcon(LobbyPictures::applicationIcon());
    // The tray keeps the program reachable while its windows are hidden.
    QApplication::setQuitOnLastWindowClosed(true);

    // The main window first; the other windows after it, in their fixed order.
    Tlobby lobby;
    TOptions options(&lobby);
    lobby.attachOptions(&options);

    lobby.show();
    return app.exec();
}
