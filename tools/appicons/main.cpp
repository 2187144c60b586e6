// appicons OUTPUT_DIR NAME SIZE...
//
// Writes the lobby's application icon, the very picture the program shows on its windows, as
// OUTPUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for every size: the layout of the hicolor icon theme,
// so the folder can be installed as it is. Exits with 2 for a bad command line, 1 when an
// icon cannot be drawn at a size or written.
#include "LobbyPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QTextStream>

namespace {

constexpr int largestSize = 1024;

int usage(const QString &why)
{
    QTextStream(stderr) << "appicons: " << why << "\n"
                        << "usage: appicons OUTPUT_DIR NAME SIZE...\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // A build step: it draws into memory and never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return usage(QStringLiteral("an output folder, a name and at least one size are needed"));

    const QDir output(args[1]);
    const QString name = args[2];
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return usage(QStringLiteral("the name must be a plain file name"));

    QList<int> sizes;
    for (const QString &text : args.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > largestSize)
            return usage(QStringLiteral("a size must be a number from 1 to %1, not \"%2\"")
                             .arg(largestSize)
                             .arg(text.left(40)));
        sizes.append(size);
    }

    const QIcon icon = LobbyPictures::applicationIcon();
    for (const int size : sizes) {
        const QSize wanted(size, size);
        // QIcon scales a larger picture down but never a smaller one up, so a size beyond the
        // largest picture comes back short; a blurred icon is refused rather than installed.
        QImage image = icon.pixmap(wanted, 1.0).toImage();
        if (image.size() != wanted) {
            QTextStream(stderr) << "appicons: the application icon has no picture of " << size
                                << " pixels or more\n";
            return 1;
        }
        image.setDevicePixelRatio(1.0);

        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path =
            output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        QSaveFile file(path);
        if (!output.mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
            !image.save(&file, "PNG") || !file.commit()) {
            QTextStream(stderr) << "appicons: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
