// zorviklobby: the lobby client.
#include "FontFallbacks.h"
#include "LobbyPictures.h"
#include "LobbyProgram.h"
#include "Tlobby.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before any window exists, so it works without a display (installers and
    // package checks ask it).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vid Urovu %s\n", ZORVIK_PROGRAM_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik Software Lobby"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVIK_PROGRAM_VERSION));
    // Ties the windows to the installed desktop entry (its icon in docks and task lists).
    QGuiApplication::setDesktopFileName(QStringLiteral("net.zorvik.VidUrovu"));
    QApplication::setWindowIcon(LobbyPictures::applicationIcon());
    installFontFallbacks();

    LobbyProgram program;
    program.lobby().show();
    return app.exec();
}
