// picturesheet [OUTPUT.png] [RATIO] [LIST...]
//
// Draws every picture of the lobby on one sheet, list by list with its name and the index of
// every picture, at the given ratio (2 by default), so they can be looked over together.
// Naming lists (e.g. imagelist_icons) puts only those on the sheet.
#include "LobbyPictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString output = args.size() > 1 ? args[1] : QStringLiteral("pictures.png");
    // Text that is no number gives 0 and is refused by the check below.
    const qreal ratio = args.size() > 2 ? args[2].toDouble() : 2.0;
    if (ratio <= 0) {
        QTextStream(stderr) << "picturesheet: the ratio must be a positive number\n";
        return 2;
    }

    using L = LobbyPictures;
    struct Section
    {
        const char *name;
        L::List list;
        int columns;
    };
    // The names serve both as titles on the sheet and as the words that choose lists; the last
    // number is the most columns a list may take.
    const Section sections[] = {
        {"imagelist_sysicons", L::List::SysIcons, 24},
        {"image_online", L::List::Online, 24},
        {"imagelist_connection", L::List::Connection, 8},
        {"mail_button", L::List::MailFrames, 12},
        {"news_indicator", L::List::NewsFrames, 9},
        {"announce_button", L::List::Announce, 12},
        {"imagelist_levelicons", L::List::LevelIcons, 22},
        {"imagelist_icons", L::List::GameIcons, 24},
        {"imagelist_featured", L::List::Featured, 5},
        {"community_link", L::List::Community, 8},
    };

    // Lists can be named only after the output and the ratio. With fewer arguments mid(3) is
    // empty, which chooses every list.
    const QStringList wanted = args.mid(3);
    QList<Section> chosen;
    // Walks the table and not the arguments, so the sheet keeps this order, a name given twice
    // counts once, and an unknown name goes unnoticed as long as another one matches.
    for (const Section &section : sections) {
        if (wanted.isEmpty() || wanted.contains(QString::fromLatin1(section.name)))
            chosen.append(section);
    }
    if (chosen.isEmpty()) {
        QTextStream(stderr) << "picturesheet: no such list\n";
        return 2;
    }

    const int margin = 12;
    const int titleHeight = 22;
    const int labelHeight = 12;
    const int gap = 6;
    const int sheetWidth = 1100;

    // First pass measures, second pass draws.
    QImage sheet;
    // Both passes must advance y in the same way, or the pictures would not fit the measured
    // height; only the drawing depends on the pass.
    for (int pass = 0; pass < 2; ++pass) {
        // Lives inside the loop, so painting has ended before the sheet is saved. In the first
        // pass it stays inactive, as there is no image yet.
        QPainter painter;
        if (pass == 1) {
            painter.begin(&sheet);
            painter.setRenderHint(QPainter::Antialiasing);
        }
        int y = margin;
        for (const Section &section : chosen) {
            const QSize cell = L::size(section.list) * ratio;
            if (pass == 1) {
                painter.setPen(Qt::black);
                painter.setFont(QFont(QStringLiteral("Sans"), 11, QFont::Bold));
                painter.drawText(margin, y + 16, QString::fromLatin1(section.name));
            }
            y += titleHeight;
            const int count = L::count(section.list);
            // At least 26 pixels leave room for the index under a narrow picture: a cell 16 wide
            // steps by 32.
            const int stepX = qMax(cell.width(), 26) + gap;
            const int stepY = cell.height() + labelHeight + gap;
            // 1076 pixels lie between the margins; a step of 150 fits 7 columns, even if the
            // section allows 24.
            const int columns = qMin(section.columns, (sheetWidth - 2 * margin) / stepX);
            for (int i = 0; i < count; ++i) {
                const int x = margin + (i % columns) * stepX;
                const int top = y + (i / columns) * stepY;
                if (pass == 1) {
                    QImage picture = L::render(section.list, i, ratio);
                    // drawImage() would shrink an image marked with a higher ratio; at 1.0 each of
                    // its pixels covers one pixel of the sheet.
                    picture.setDevicePixelRatio(1.0);
                    // A checked background shows which parts are see-through.
                    for (int cy = 0; cy < cell.height(); cy += 6)
                        for (int cx = 0; cx < cell.width(); cx += 6)
                            painter.fillRect(x + cx, top + cy, qMin(6, cell.width() - cx),
                                             qMin(6, cell.height() - cy),
                                             ((cx + cy) / 6) % 2 ? QColor(0xe8, 0xe8, 0xe8)
                                                                 : Qt::white);
                    painter.drawImage(x, top, picture);
                    painter.setPen(QColor(0x60, 0x60, 0x60));
                    painter.setFont(QFont(QStringLiteral("Sans"), 7));
                    painter.drawText(QRect(x, top + cell.height(), stepX - gap, labelHeight),
                                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(i));
                }
            }
            // Rounds up to whole rows: 25 pictures in 24 columns give (25 + 23) / 24 = 2.
            y += ((count + columns - 1) / columns) * stepY + gap;
        }
        if (pass == 0) {
            // y now lies below the last section. A new QImage holds undefined pixels, hence the
            // fill.
            sheet = QImage(sheetWidth, y + margin, QImage::Format_ARGB32_Premultiplied);
            sheet.fill(QColor(0xf7, 0xf7, 0xf7));
        }
    }
    // The format follows from the ending of the file name, and an unknown ending fails here.
    if (!sheet.save(output)) {
        QTextStream(stderr) << "picturesheet: cannot write " << output << "\n";
        return 1;
    }
    QTextStream(stdout) << output << "\n";
    return 0;
}
