// updater: replaces the lobby with its newer release. The lobby writes this program beside
// itself and starts it without arguments; it fetches the lobby installer from the maker's
// site, checks its signature and runs it, then removes what it downloaded and ends.
#include "Tmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("updater"));
    // Arguments are ignored: the updater is always started the same way.
    Tmain window;
    window.show();
    return app.exec();
}
