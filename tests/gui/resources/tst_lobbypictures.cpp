// The pictures drawn by code: full lists, each picture its own, sharp at 2x, safe indices.
#include "LobbyPictures.h"

#include <QTest>

#include <climits>

using List = LobbyPictures::List;
// Test columns keep their values by meta type, so the enum must be known as one before
// addColumn<List>() and QFETCH can carry it.
Q_DECLARE_METATYPE(LobbyPictures::List)

namespace {

// Pixels where two pictures differ enough for an eye to see it.
int visibleDifference(const QImage &a, const QImage &b)
{
    // Width and height come from a alone and lines are read as 32-bit pixels, so b must be at
    // least as large as a and both must have a 32-bit format.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            // The widest gap in a single channel decides, not the sum of the gaps. Red 200 against
            // 150 gives 50 and counts; four channels that are each 48 apart do not.
            const int delta = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                   qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            if (delta > 48)
                ++count;
        }
    }
    return count;
}

void addLists()
{
    // These rows serve three tests. The counts and sizes are written out here rather than asked of
    // LobbyPictures, so a picture lost or added shows up as a failure. When a list grows, the
    // outside indices in indexOutsideTheListGivesTheFirst_data() must move with it.
    QTest::addColumn<List>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::newRow("sysicons") << List::SysIcons << 6 << QSize(16, 16);
    QTest::newRow("levelicons") << List::LevelIcons << 242 << QSize(20, 20);
    QTest::newRow("icons") << List::GameIcons << 219 << QSize(16, 16);
    QTest::newRow("online") << List::Online << 2 << QSize(16, 16);
    QTest::newRow("connection") << List::Connection << 2 << QSize(48, 26);
    QTest::newRow("mail frames") << List::MailFrames << 2 << QSize(32, 24);
    QTest::newRow("news frames") << List::NewsFrames << 9 << QSize(40, 16);
    QTest::newRow("announce") << List::Announce << 1 << QSize(24, 24);
    QTest::newRow("featured") << List::Featured << 60 << QSize(200, 100);
    QTest::newRow("community") << List::Community << 1 << QSize(88, 32);
}

} // namespace

// Qt Test calls the slot with the _data ending first and then runs the slot of the same name once
// for each row it made.
class TestLobbyPictures : public QObject
{
    Q_OBJECT
private slots:
    void everyPictureIsThereAtItsSize_data() { addLists(); }
    void everyPictureIsThereAtItsSize();
    void picturesOfAListDiffer_data() { addLists(); }
    void picturesOfAListDiffer();
    void iconsCarrySharpDoubleSizePictures_data() { addLists(); }
    void iconsCarrySharpDoubleSizePictures();
    void indexOutsideTheListGivesTheFirst_data();
    void indexOutsideTheListGivesTheFirst();
    void drawingIsTheSameEveryTime();
    void applicationIconIsTheTrayEmblem();
};

void TestLobbyPictures::everyPictureIsThereAtItsSize()
{
    QFETCH(List, list);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QCOMPARE(LobbyPictures::count(list), count);
    QCOMPARE(LobbyPictures::size(list), size);
    for (int i = 0; i < count; ++i) {
        // The ratio 1.5 stands for screens between the whole steps: a 48x26 picture must come out
        // as 72x39 pixels.
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QImage image = LobbyPictures::render(list, i, ratio);
            QCOMPARE(image.size(),
                     QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)));
            QCOMPARE(image.devicePixelRatio(), ratio);
            // Pixels divided by the ratio must lead back to the size in the table, 72x39 at 1.5 to
            // 48x26, or the picture would take up the wrong room in a layout.
            QCOMPARE(image.deviceIndependentSize(), QSizeF(size));
        }
        // Something is drawn, and not a single flat colour.
        const QImage image = LobbyPictures::render(list, i, 1.0);
        int opaque = 0;
        QSet<QRgb> colors;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Faint pixels such as soft edges and shadows are left out of both the covered
                // area and the colours.
                if (qAlpha(pixel) > 200) {
                    ++opaque;
                    colors.insert(pixel);
                }
            }
        // At least an eighth must be covered: 32 of the 256 pixels of a 16x16 picture, 2500 of a
        // 200x100 one.
        QVERIFY2(opaque >= image.width() * image.height() / 8,
                 qPrintable(QStringLiteral("picture %1 is nearly empty").arg(i)));
        QVERIFY2(colors.size() >= 3, qPrintable(QStringLiteral("picture %1 is flat").arg(i)));
    }
}

void TestLobbyPictures::picturesOfAListDiffer()
{
    QFETCH(List, list);
    QFETCH(int, count);
    QFETCH(QSize, size);
    // Each picture is drawn once and kept, because the loops below compare it with all the others:
    // 242 pictures make 29161 pairs.
    QList<QImage> images;
    for (int i = 0; i < count; ++i)
        images.append(LobbyPictures::render(list, i, 1.0));
    // At 1x, where pictures are smallest and hardest to tell apart, any two must differ
    // in a few percent of their pixels: more than a shifted line or a slightly other tint.
    const int needed = qMax(8, size.width() * size.height() * 3 / 100);
    // The bound for 16x16 is 8 pixels, since 3 percent rounds down to 7; for 20x20 it is 12 and
    // for 200x100 it is 600. Close pairs are gathered first, so that one run names them all.
    QStringList tooClose;
    // A list with a single picture has no pairs and passes.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const int difference = visibleDifference(images[i], images[j]);
            if (difference < needed)
                tooClose.append(
                    QStringLiteral("%1 and %2 (%3 pixels)").arg(i).arg(j).arg(difference));
        }
    QVERIFY2(tooClose.isEmpty(), qPrintable("too alike: " + tooClose.join(u", ")));
}

void TestLobbyPictures::iconsCarrySharpDoubleSizePictures()
{
    QFETCH(List, list);
    QFETCH(int, count);
    QFETCH(QSize, size);
    for (int i = 0; i < count; ++i) {
        // The pixmaps taken from the icon are converted to the premultiplied format before the
        // comparison, because images of different formats do not compare as equal.
        const QIcon icon = LobbyPictures::icon(list, i);
        QVERIFY(!icon.isNull());
        // On a 2x screen the icon must give a picture drawn at 2x, not the 1x one blown up.
        const QImage twice =
            icon.pixmap(size, 2.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The size asked of the icon is in logical units, so at ratio 2 a 16x16 icon must hand
        // back 32x32 pixels.
        QCOMPARE(twice.size(), size * 2);
        QCOMPARE(twice.devicePixelRatio(), 2.0);
        QVERIFY(twice == LobbyPictures::render(list, i, 2.0));
        const QImage once =
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(once.size(), size);
        QVERIFY(once == LobbyPictures::render(list, i, 1.0));

        // pixmap() is a second way to the same pictures. Only its size and ratio are checked here;
        // its content is compared in indexOutsideTheListGivesTheFirst().
        const QPixmap pixmap = LobbyPictures::pixmap(list, i, 2.0);
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        QCOMPARE(pixmap.size(), size * 2);
    }
}

void TestLobbyPictures::indexOutsideTheListGivesTheFirst_data()
{
    // Every list has a row with the first index past its end, which equals its count. The extremes
    // of int catch index arithmetic that overflows, such as adding one to INT_MAX or negating
    // INT_MIN.
    QTest::addColumn<List>("list");
    QTest::addColumn<int>("index");
    QTest::newRow("player -1") << List::LevelIcons << -1;
    QTest::newRow("player 242") << List::LevelIcons << 242;
    QTest::newRow("player INT_MAX") << List::LevelIcons << INT_MAX;
    QTest::newRow("player INT_MIN") << List::LevelIcons << INT_MIN;
    QTest::newRow("game 219") << List::GameIcons << 219;
    QTest::newRow("game -2") << List::GameIcons << -2;
    QTest::newRow("tray 6") << List::SysIcons << 6;
    QTest::newRow("online 2") << List::Online << 2;
    QTest::newRow("connection 2") << List::Connection << 2;
    QTest::newRow("mail 2") << List::MailFrames << 2;
    QTest::newRow("news 9") << List::NewsFrames << 9;
    QTest::newRow("announce 1") << List::Announce << 1;
    QTest::newRow("featured 60") << List::Featured << 60;
    QTest::newRow("featured -1") << List::Featured << -1;
    QTest::newRow("community 1") << List::Community << 1;
}

void TestLobbyPictures::indexOutsideTheListGivesTheFirst()
{
    QFETCH(List, list);
    QFETCH(int, index);
    const QImage first = LobbyPictures::render(list, 0, 1.0);
    QVERIFY(LobbyPictures::render(list, index, 1.0) == first);
    const QIcon icon = LobbyPictures::icon(list, index);
    // Equal cache keys mean shared icon data, so an outside index must lead to the very icon kept
    // for picture 0, not to a similar one made afresh.
    QCOMPARE(icon.cacheKey(), LobbyPictures::icon(list, 0).cacheKey());
    QVERIFY(LobbyPictures::pixmap(list, index, 1.0)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied) == first);
}

void TestLobbyPictures::drawingIsTheSameEveryTime()
{
    // The same index gives the same picture; a player's picture must not change between
    // sessions or between two lists that show him.
    for (const int index : {0, 1, 21, 22, 137, 241}) {
        // Both drawings are made anew and compared pixel by pixel, which would show up anything
        // random or left over from an earlier drawing.
        QVERIFY(LobbyPictures::render(List::LevelIcons, index, 2.0) ==
                LobbyPictures::render(List::LevelIcons, index, 2.0));
        // Two calls must give the same shared icon, so it has to be kept between calls.
        QCOMPARE(LobbyPictures::levelIcon(index).cacheKey(),
                 LobbyPictures::levelIcon(index).cacheKey());
    }
    QVERIFY(LobbyPictures::render(List::GameIcons, 100, 1.0) ==
            LobbyPictures::render(List::GameIcons, 100, 1.0));
    // The counterpart to the check above: a neighbouring index gives another picture, so the
    // equality does not come from the index being ignored.
    QVERIFY(LobbyPictures::render(List::GameIcons, 100, 1.0) !=
            LobbyPictures::render(List::GameIcons, 101, 1.0));
    // The named shortcuts must hand out the same stored icons as icon() does with the list and
    // index.
    QCOMPARE(LobbyPictures::announcePicture().cacheKey(),
             LobbyPictures::icon(List::Announce, 0).cacheKey());
    QCOMPARE(LobbyPictures::newsFrame(3).cacheKey(),
             LobbyPictures::icon(List::NewsFrames, 3).cacheKey());
}

void TestLobbyPictures::applicationIconIsTheTrayEmblem()
{
    const QIcon icon = LobbyPictures::applicationIcon();
    // A size missing here would make the icon scale another picture or return a smaller one.
    const QList<QSize> sizes = icon.availableSizes();
    for (const int pixels : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(QSize(pixels, pixels)), qPrintable(QString::number(pixels)));
    // The 16-pixel one is the tray icon at rest itself.
    const QImage small = icon.pixmap(QSize(16, 16), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(small == LobbyPictures::render(List::SysIcons, LobbyPictures::TrayAtRest, 1.0));
    // The large one is drawn at its size: its edge is smooth, not 16 blocks of 16 pixels.
    const QImage large = icon.pixmap(QSize(256, 256), 1.0).toImage();
    // QIcon may return a smaller pixmap than asked for, so the size is checked before pixels are
    // read up to column 255.
    QCOMPARE(large.size(), QSize(256, 256));
    QSet<QRgb> rowColors;
    // One row through the middle is enough: 16 blocks could show at most 16 colours in it, while
    // smooth edges and shading give more than 40.
    for (int x = 0; x < 256; ++x)
        rowColors.insert(large.pixel(x, 128));
    QVERIFY(rowColors.size() > 40);
}

// Icons and pixmaps need a running GUI application, which this macro sets up before the tests run.
QTEST_MAIN(TestLobbyPictures)
#include "tst_lobbypictures.moc"
