// Pure rules of the main window: default placement, the screen-fit check, keeping a window on
// its screen, the tray blink.
#include "TrayBlink.h"
#include "WindowPlacement.h"

#include <QTest>

// Checks the window placement and tray blink rules as plain functions, without opening a window.
// Each test pairs a table of inputs and expected results with a short body that makes one call and
// compares. The screen is passed in as a size or rectangle, so results don't depend on the
// machine. The tray rule is also a pure step: it takes the current state and returns the next one.
class TestPlacement : public QObject
{
    Q_OBJECT
private slots:
    void defaultBounds_data();
    void defaultBounds();
    void offScreen_data();
    void offScreen();
    void clampToScreen_data();
    void clampToScreen();
    void clientSizeForFrame_data();
    void clientSizeForFrame();
    void trayBlink_data();
    void trayBlink();
};

void TestPlacement::defaultBounds_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("bounds");
    // Width and height are the screen less 50, held between 764 x 516 and 880 x 660. The window is
    // centred across, but only a quarter of the spare height goes above it: (1024 - 880) / 2 = 72
    // and (768 - 660) / 4 = 27.
    QTest::newRow("1024x768") << QSize(1024, 768) << QRect(72, 27, 880, 660);
    QTest::newRow("800x600") << QSize(800, 600) << QRect(25, 12, 750, 550);
    // Here the minimum size is larger than the screen, so the spare room is negative and so are
    // the offsets: (640 - 764) / 2 = -62 and (480 - 516) / 4 = -9.
    QTest::newRow("640x480") << QSize(640, 480) << QRect(-62, -9, 764, 516);
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(520, 105, 880, 660);
}

void TestPlacement::defaultBounds()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, bounds);
    QCOMPARE(WindowPlacement::defaultBounds(screen), bounds);
}

void TestPlacement::offScreen_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("off");
    QTest::newRow("saved defaults") << QRect(3, 2, 772, 561) << 4 << false;
    QTest::newRow("left -500") << QRect(-500, 2, 772, 561) << 4 << true;
    // The left edge may stick out by one frame width, so -4 is still on screen with a frame of 4.
    QTest::newRow("left within the frame") << QRect(-4, 2, 772, 561) << 4 << false;
    // The right edge may pass the screen by two frame widths, 1024 + 8 = 1032. Here 300 + 772 =
    // 1072 is too far, while the next row ends at exactly 1032 and passes.
    QTest::newRow("right edge past") << QRect(300, 2, 772, 561) << 4 << true;
    QTest::newRow("right edge within two frames") << QRect(260, 2, 772, 561) << 4 << false;
    QTest::newRow("too low") << QRect(3, 300, 772, 561) << 4 << true;
    // One pixel more than the frame of 4 is enough to count as off screen.
    QTest::newRow("above the top") << QRect(3, -5, 772, 561) << 4 << true;
}

void TestPlacement::offScreen()
{
    QFETCH(QRect, bounds);
    QFETCH(int, frame);
    QFETCH(bool, off);
    QCOMPARE(WindowPlacement::isOffScreen(bounds, QSize(1024, 768), frame, frame), off);
}

void TestPlacement::clampToScreen_data()
{
    // A second screen to the right of the first, with a task bar at its top.
    const QRect screen(1920, 40, 1280, 984);
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("inside stays") << QRect(2000, 100, 400, 300) << QRect(2000, 100, 400, 300);
    QTest::newRow("touching every edge")
        << QRect(1920, 40, 1280, 984) << QRect(1920, 40, 1280, 984);
    // Only the position moves and the size is kept: 3200 - 400 = 2800.
    QTest::newRow("past the right edge")
        << QRect(3000, 100, 400, 300) << QRect(2800, 100, 400, 300);
    QTest::newRow("past the bottom") << QRect(2000, 900, 400, 300) << QRect(2000, 724, 400, 300);
    QTest::newRow("on the screen to the left")
        << QRect(100, 100, 400, 300) << QRect(1920, 100, 400, 300);
    QTest::newRow("under the task bar") << QRect(2000, 0, 400, 300) << QRect(2000, 40, 400, 300);
    QTest::newRow("off both corners")
        << QRect(5000, 5000, 400, 300) << QRect(2800, 724, 400, 300);
    // A window that can't fit is shrunk to the screen in that direction only; the height of 300
    // stays.
    QTest::newRow("wider than the screen")
        << QRect(1800, 100, 1500, 300) << QRect(1920, 100, 1280, 300);
    QTest::newRow("larger both ways")
        << QRect(0, 0, 2000, 1200) << QRect(1920, 40, 1280, 984);
}

void TestPlacement::clampToScreen()
{
    QFETCH(QRect, window);
    QFETCH(QRect, placed);
    const QRect screen(1920, 40, 1280, 984);
    const QRect result = WindowPlacement::clampToScreen(window, screen);
    QCOMPARE(result, placed);
    // Holds for every row, including oversized windows, because the size is cut as well as the
    // position.
    QVERIFY(screen.contains(result));
}

void TestPlacement::clientSizeForFrame_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QSize>("resized");
    // The defaults: 772 x 561 around the designed 764 x 516 client area.
    QTest::newRow("defaults with a frame")
        << QSize(772, 561) << QRect(0, 0, 872, 705) << QRect(4, 41, 864, 660)
        << QSize(764, 516);
    // Frame and client are equal, so there is nothing to take off and the stored size is used as
    // it is.
    QTest::newRow("no frame") << QSize(772, 561) << QRect(3, 2, 880, 660)
                              << QRect(3, 2, 880, 660) << QSize(772, 561);
    QTest::newRow("larger stored size")
        << QSize(1000, 800) << QRect(0, 0, 808, 585) << QRect(4, 30, 800, 551)
        << QSize(992, 766);
    // 4 - 8 and 10 - 34 would be negative; the result stops at zero.
    QTest::newRow("smaller than the frame")
        << QSize(4, 10) << QRect(0, 0, 808, 585) << QRect(4, 30, 800, 551) << QSize(0, 0);
}

void TestPlacement::clientSizeForFrame()
{
    QFETCH(QSize, stored);
    QFETCH(QRect, frame);
    QFETCH(QRect, client);
    QFETCH(QSize, resized);
    QCOMPARE(WindowPlacement::clientSizeForFrame(stored, frame, client), resized);
}

void TestPlacement::trayBlink_data()
{
    QTest::addColumn<int>("blink");
    QTest::addColumn<bool>("alerts");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("pmAlert");
    QTest::addColumn<int>("nextBlink");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("mail");
    // In these rows 0 is rest, 1 and 2 alternate for a message, and 4 and 5 alternate for an
    // alert.
    QTest::newRow("rest stays at rest") << 0 << false << "" << true << 0 << "Zorvik Lobby" << false;
    QTest::newRow("alert starts the doors")
        << 0 << true << "" << true << 4 << "Entered Alert" << false;
    QTest::newRow("doors alternate") << 4 << true << "" << true << 5 << "Entered Alert" << false;
    // An alert outranks a waiting message: the blink stays with the doors, and the mail button is
    // not shown.
    QTest::newRow("alert before message")
        << 5 << true << "bob" << true << 4 << "Entered Alert" << false;
    QTest::newRow("message blinks envelopes") << 0 << false << "bob" << true << 1 << "bob" << true;
    QTest::newRow("envelopes alternate") << 1 << false << "bob" << true << 2 << "bob" << true;
    // With message alerts off, a waiting message changes neither the blink, the hint nor the mail
    // button.
    QTest::newRow("message alert off")
        << 0 << false << "bob" << false << 0 << "Zorvik Lobby" << false;
    QTest::newRow("back to rest") << 2 << false << "" << true << 0 << "Zorvik Lobby" << false;
}

void TestPlacement::trayBlink()
{
    QFETCH(int, blink);
    QFETCH(bool, alerts);
    QFETCH(QString, from);
    QFETCH(bool, pmAlert);
    QFETCH(int, nextBlink);
    QFETCH(QString, hint);
    QFETCH(bool, mail);
    TrayState state;
    state.blink = blink;
    // A state that is already blinking for an alert would carry the alert hint, so the input is
    // made consistent; other states keep the default hint.
    state.hint = blink == 4 || blink == 5 ? QStringLiteral("Entered Alert") : state.hint;
    const TrayState next = nextTrayState(state, alerts, from, pmAlert);
    QCOMPARE(next.blink, nextBlink);
    QCOMPARE(next.hint, hint);
    QCOMPARE(next.mailButtonShown, mail);
}

// No widgets are used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
