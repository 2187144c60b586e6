// zorviklobby: the lobby client.
#include "FontFallbacks.h"
#include "LobbyPictures.h"
#include "LobbyProgram.h"
#include "Tlobby.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik Software Lobby"));
    QApplication::setWindowIcon(LobbyPictures::applicationIcon());
    installFontFallbacks();

    LobbyProgram program;
    program.lobby().show();
    return app.exec();
}
