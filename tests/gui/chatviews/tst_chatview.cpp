/*
 * Tests the ChatView widget as a user meets it: lines go in through its append methods and are
 * read back as runs, plain text, caret rectangles or whatever lies under a point of the viewport.
 * Small helpers turn text positions into points for simulated mouse events, and the tests then
 * look at the scroll bar, selection, clipboard and accessible text. Link tests replace the opener
 * in Shell with a lambda that records addresses, and cleanup takes it out again. Views that share
 * a Chat Scroll Off action get it from a room view created before them.
 */
#include "ChatColor.h"
#include "ChatView.h"
#include "LinkFinder.h"
#include "Shell.h"
#include "ShownText.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

// The low byte is red and the third one blue, so 0x800000 is drawn as QColor(0, 0, 128).
constexpr quint32 navy = 0x800000;
constexpr quint32 blue = 0xFF0000;
constexpr quint32 red = 0x0000FF;

// One run of text as the view draws it.
struct Run
{
    QString text;
    bool bold;
    QColor color;
    // QCOMPARE on a QList<Run> relies on this; text, weight and colour all have to match.
    friend bool operator==(const Run &, const Run &) = default;
};

// Copies the view's runs into the test's own type, which has the equality and the toString that
// let a whole line be checked by one QCOMPARE.
QList<Run> runsOf(const ChatView &view, qsizetype line)
{
    QList<Run> runs;
    for (const ChatView::Run &run : view.lineRuns(line))
        runs.append({run.text, run.bold, run.color});
    return runs;
}

// How QCOMPARE shows a run that differs.
char *toString(const Run &run)
{
    // QCOMPARE releases the returned string with delete[], so it has to come from qstrdup.
    return qstrdup(
        qPrintable(QStringLiteral("'%1' %2 %3")
                       .arg(run.text, run.bold ? QStringLiteral("bold") : QStringLiteral("regular"),
                            run.color.name())));
}

// The line at the top of the view, found the way a user sees it.
qsizetype topLine(const ChatView &view)
{
    // Asks for the line under a point instead of reading the scroll bar, so that tests can hold
    // the two against each other.
    return view.lineAt(QPoint(4, 4));
}

// A point on the character at `position`, in the view's viewport.
QPoint pointOn(const ChatView &view, qint64 position)
{
    // The caret stands on the left edge of the character, the boundary with its neighbour; three
    // pixels further right is inside the character. The position has to be scrolled into view for
    // the point to be of use to a mouse event.
    const QRect caret = view.cursorRect(position);
    return {caret.left() + 3, caret.center().y()};
}

// News lines, as the lobby writes them.
void setText(ChatView &view, const QString &text)
{
    // split keeps empty parts, so "a\n\nb" gives three lines with an empty one in the middle, and
    // line numbers in the text agree with those in the view.
    for (const QString &line : text.split(QLatin1Char('\n')))
        view.appendTextLine(line);
}

// Lets one test body run over several kinds: a tournament view gets regular lines, the others get
// lines with a bold name part.
void append(ChatView &view, const QString &line, quint32 color)
{
    if (view.kind() == ChatViewKind::Tournament)
        view.appendRegularLine(line, color);
    else
        view.appendNamedLine(line, color);
}

} // namespace

// The macros have to stand at global scope, outside the unnamed namespace, and ahead of the
// addColumn and QFETCH calls that use the types.
Q_DECLARE_METATYPE(QList<Run>)
Q_DECLARE_METATYPE(ChatViewKind)

class TestChatView : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row. The openers capture a local list by
    // reference, so one left in place would write to a list that is gone.
    void cleanup() { Shell::setOpenerForTesting({}); }

    void colorValues_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("color");
        // The last three rows expect colours of the default palette, so they are read from it here
        // instead of being written as numbers. The others are split into channels: 0x123456 gives
        // red 0x56, green 0x34 and blue 0x12.
        const QPalette palette;
        QTest::newRow("navy") << quint32(0x800000) << QColor(0, 0, 128);
        QTest::newRow("red") << quint32(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("news grey") << quint32(0x4B4B4B) << QColor(75, 75, 75);
        QTest::newRow("mixed") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("window text") << quint32(0x80000008) << palette.color(QPalette::Text);
        QTest::newRow("highlight") << quint32(0x8000000D) << palette.color(QPalette::Highlight);
        QTest::newRow("no colour") << quint32(0x1FFFFFFF) << palette.color(QPalette::Text);
    }

    void colorValues()
    {
        QFETCH(quint32, value);
        QFETCH(QColor, color);
        QCOMPARE(chatColor(value), color);
    }

    void namedLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QList<Run>>("runs");
        const QColor navyColor(0, 0, 128);
        const QColor blueColor(0, 0, 255);
        // The bold part runs up to the first colon and includes it; colons after that change
        // nothing. Without a colon nothing is bold. An empty line has no runs, yet it still counts
        // as a line.
        QTest::newRow("name part, later colons regular")
            << "Bob: hi: there" << navy
            << QList<Run>{{"Bob:", true, navyColor}, {" hi: there", false, navyColor}};
        QTest::newRow("no colon, all regular")
            << "Entered X Lobby." << blue << QList<Run>{{"Entered X Lobby.", false, blueColor}};
        QTest::newRow("colon last, all bold")
            << "Bob:" << blue << QList<Run>{{"Bob:", true, blueColor}};
        QTest::newRow("colon first")
            << ": x" << navy << QList<Run>{{":", true, navyColor}, {" x", false, navyColor}};
        QTest::newRow("empty line") << "" << navy << QList<Run>{};
    }

    void namedLines()
    {
        QFETCH(QString, line);
        QFETCH(quint32, color);
        QFETCH(QList<Run>, runs);
        for (auto kind : {ChatViewKind::RoomChat, ChatViewKind::LobbyChat}) {
            ChatView view(kind);
            view.appendNamedLine(QStringLiteral("Ann: before"), red);
            view.appendNamedLine(line, color);
            // Each line is a line of its own; the text ends with a line break.
            QCOMPARE(view.lineCount(), 2);
            QCOMPARE(runsOf(view, 1), runs);
            QCOMPARE(view.toPlainText(), "Ann: before\n" + line + "\n");
        }
    }

    void tournamentLines()
    {
        ChatView view(ChatViewKind::Tournament);
        // The colon after BOB makes nothing bold in a regular line, and the leading space is kept.
        // The empty line that follows is dropped: neither the text nor the count may change.
        view.appendRegularLine(QStringLiteral(" Contact BOB: for information"), navy);
        const QString before = view.toPlainText();
        view.appendRegularLine(QString(), navy);
        QCOMPARE(view.toPlainText(), before);
        QCOMPARE(view.lineCount(), 1);
        QCOMPARE(runsOf(view, 0),
                 (QList<Run>{{" Contact BOB: for information", false, QColor(0, 0, 128)}}));
    }

    void logLines()
    {
        ChatView view(ChatViewKind::MessageLog);
        // The last argument decides whether the line is written at all, and an empty text is
        // dropped even when it is true. The line that does get in stays one regular run in spite
        // of its colon.
        view.appendLogLine(QStringLiteral("Ann: not logged"), navy, false);
        QCOMPARE(view.lineCount(), 0);
        view.appendLogLine(QString(), navy, true);
        QCOMPARE(view.lineCount(), 0);
        view.appendLogLine(QStringLiteral("Ann: logged"), red, true);
        QCOMPARE(runsOf(view, 0), (QList<Run>{{"Ann: logged", false, QColor(255, 0, 0)}}));
        QCOMPARE(view.lineCount(), 1);
    }

    // Whatever a received text holds, each append is one line of the view: a player cannot
    // start a line that reads as someone else's.
    void appendsAreOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // One unwanted character becomes one space, and neighbours are not merged: "\r\n" turns
        // into two spaces. A text that is just a line break is therefore shown as a single space
        // and not dropped as empty.
        QTest::newRow("line feed") << "Ann: hi\nWarden: you are banned"
                                   << "Ann: hi Warden: you are banned";
        QTest::newRow("carriage return and line feed") << "Ann: a\r\nb"
                                                       << "Ann: a  b";
        QTest::newRow("separators and frame marks")
            << QStringLiteral("Ann: a\u2028b\u2029c\ufdd0d\ufdd1e") << "Ann: a b c d e";
        QTest::newRow("other controls")
            << QStringLiteral("Ann: a\u000bb\u000cc\u0085d\u0000e\u001bf") << "Ann: a b c d e f";
        QTest::newRow("a line break alone") << "\n"
                                            << " ";
        // The text has 100005 characters. Its first maxShownLineLength characters are expected,
        // followed by an ellipsis, so the shown line is one character longer than that constant.
        const QString longLine = QStringLiteral("Ann: ") + QString(100000, QLatin1Char('x'));
        QTest::newRow("a line too long to lay out")
            << longLine << longLine.left(maxShownLineLength) + QChar(0x2026);
    }

    void appendsAreOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The same text goes through five ways of appending, so one that lets a line break through
        // is noticed. A fresh view for each keeps the count at 1. A new append method that takes
        // outside text belongs in this list.
        const std::function<void(ChatView &)> appends[] = {
            [&](ChatView &v) { v.appendNamedLine(text, navy); },
            [&](ChatView &v) { v.appendRegularLine(text, navy); },
            [&](ChatView &v) { v.appendLogLine(text, navy, true); },
            [&](ChatView &v) { v.appendTextLine(text); },
            [&](ChatView &v) { v.appendRegularLines({text}, navy); },
        };
        for (const auto &append : appends) {
            ChatView view(ChatViewKind::RoomChat);
            append(view);
            QCOMPARE(view.lineCount(), 1);
            QCOMPARE(view.lineText(0), shown);
        }
    }

    void linesOfAMessage()
    {
        ChatView view(ChatViewKind::Message);
        // The empty entry stays a line here, so blank lines in a message survive, whereas
        // tournamentLines expects an empty appendRegularLine to add nothing.
        view.appendRegularLines({QStringLiteral(" first"), QString(), QStringLiteral("third")},
                                navy);
        QCOMPARE(view.toPlainText(), QStringLiteral(" first\n\nthird\n"));
    }

    void logNeverKeepsItsPlace()
    {
        ChatView room(ChatViewKind::RoomChat);
        ChatView log(ChatViewKind::MessageLog);
        // The log shares the room's action, checked, and is then scrolled away from its end. Under
        // these conditions chatScrollOff expects the other kinds to stay where they are; the log
        // has to jump to its end all the same.
        log.setChatScrollOffAction(room.chatScrollOffAction());
        room.chatScrollOffAction()->setChecked(true);
        log.resize(300, 150);
        log.show();
        for (int i = 0; i < 60; ++i)
            log.appendLogLine(QStringLiteral("line %1").arg(i), navy, true);
        QScrollBar *bar = log.verticalScrollBar();
        bar->setValue(bar->maximum() - 10);
        log.appendLogLine(QStringLiteral("new"), navy, true);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The lines hold no font of their own: the view's font, set later, is theirs too.
    void appendedTextFollowsTheViewFont()
    {
        ChatView view(ChatViewKind::RoomChat);
        view.resize(400, 200);
        view.appendNamedLine(QStringLiteral("Bob: hi"), navy);
        view.appendTextLine(QStringLiteral("plain"));
        const int named = view.lineHeight(0);
        const int plain = view.lineHeight(1);
        // The room view starts at 8 points, as kinds_data lists it, so 24 points is three times
        // the size. Asking for more than double leaves room for rounding and spacing. Lines
        // appended earlier have to be measured anew for this to hold.
        view.setFont(QFont(view.font().family(), 24));
        QVERIFY(view.lineHeight(0) > named * 2);
        QVERIFY(view.lineHeight(1) > plain * 2);
        QCOMPARE(runsOf(view, 0).first().bold, true);
    }

    void chatScrollOff_data()
    {
        QTest::addColumn<ChatViewKind>("kind");
        QTest::newRow("room") << ChatViewKind::RoomChat;
        QTest::newRow("lobby") << ChatViewKind::LobbyChat;
        QTest::newRow("tournament") << ChatViewKind::Tournament;
    }

    void chatScrollOff()
    {
        QFETCH(ChatViewKind, kind);
        // The room is declared first and so destroyed last, which keeps its action alive for as
        // long as the other view may use it. In the "room" row the view under test is the room
        // itself.
        ChatView room(ChatViewKind::RoomChat);
        ChatView other(kind);
        ChatView &view = kind == ChatViewKind::RoomChat ? room : other;
        if (&view != &room)
            view.setChatScrollOffAction(room.chatScrollOffAction());
        QAction *scrollOff = room.chatScrollOffAction();
        QVERIFY(scrollOff->isCheckable());
        QVERIFY(!scrollOff->isChecked());

        view.resize(320, 160);
        view.show();
        // Scroll ranges and points depend on the real size of the viewport, so the test waits for
        // the window before it relies on them.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int i = 0; i < 80; ++i)
            append(view, QStringLiteral("Ann: line %1").arg(i), navy);
        QScrollBar *bar = view.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        scrollOff->setChecked(true);
        bar->setValue(bar->maximum() - 10);
        const qsizetype firstVisible = topLine(view);
        // Starts two characters into the top line, so the caret's later place can be told from
        // both the start of the line and the end of the text.
        const qint64 selectionStart = view.positionOfLine(firstVisible) + 2;
        view.setSelection(selectionStart, selectionStart + 3);

        append(view, QStringLiteral("Bob: new"), navy);
        QCOMPARE(topLine(view), firstVisible);
        // The append drops the selection and puts the caret at its start, not at its far end,
        // where setSelection had left it, and not on the new line.
        QVERIFY(!view.hasSelection());
        QCOMPARE(view.cursorPosition(), selectionStart);

        scrollOff->setChecked(false);
        // With the action unchecked, the next append brings the view back to its end and takes the
        // caret along, although the user had scrolled away.
        append(view, QStringLiteral("Bob: newer"), navy);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(topLine(view) > firstVisible);
        QCOMPARE(view.cursorPosition(), view.endPosition());
    }

    void roomMenuAndCopy()
    {
        ChatView room(ChatViewKind::RoomChat);
        auto *menu = room.findChild<QMenu *>(QStringLiteral("popup_gameroomcopy"));
        QVERIFY(menu);
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 3);
        // Compared by pointer: the menu holds the very actions the view hands out, so checking
        // Chat Scroll Off in the menu is the same as checking it through the accessor.
        QCOMPARE(items[0], room.copyAction());
        QCOMPARE(items[0]->shortcut(), QKeySequence(QKeySequence::Copy));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2], room.chatScrollOffAction());
        QCOMPARE(items[2]->text(), QStringLiteral("Chat Scroll Off"));

        room.appendNamedLine(QStringLiteral("Bob: hi"), navy);
        room.appendNamedLine(QStringLiteral("Ann: yo"), red);
        // "Bob: hi" and its break take positions 0 to 7, so 5 is the h of "hi". The second line
        // starts at 8, and 14 lies just past the y of "yo".
        room.setSelection(5, 14);

        QApplication::clipboard()->clear();
        room.copyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hi\nAnn: y"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());

        // Emptied again, so that text left over from the menu action cannot pass for the result of
        // the shortcut.
        QApplication::clipboard()->clear();
        QTest::keyClick(&room, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hi\nAnn: y"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
    }

    void clearEmptiesAndAppendsGoOn()
    {
        ChatView room(ChatViewKind::RoomChat);
        room.appendNamedLine(QStringLiteral("Bob: hi"), navy);
        room.clearChat();
        QCOMPARE(room.lineCount(), 0);
        QCOMPARE(room.endPosition(), 0);
        room.appendNamedLine(QStringLiteral("Ann: again"), red);
        QCOMPARE(room.lineCount(), 1);
        QCOMPARE(runsOf(room, 0), (QList<Run>{{"Ann:", true, QColor(255, 0, 0)},
                                              {" again", false, QColor(255, 0, 0)}}));
        // Nothing to undo: Ctrl+Z in the room view takes no one's line away.
        QTest::keyClick(&room, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(room.toPlainText(), QStringLiteral("Ann: again\n"));
    }

    void linksUnderTheMouse()
    {
        // A click on a link ends in the lambda below, so this list shows which addresses got as
        // far as being opened, and in what order.
        QList<QUrl> opened;
        Shell::setOpenerForTesting([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        ChatView view(ChatViewKind::News);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The first and the last line end in a link: the points right of them find it (the
        // nearest character is the link's last), the point below the last line finds nothing.
        setText(view, QStringLiteral("Visit www.example.com\n"
                                     "local file:///etc/passwd here\n"
                                     "plain words, then www.last.org"));
        // A line break counts as one character here as it does in the view, so an index into this
        // text can be used as a view position.
        const QString text = view.toPlainText();
        const QPoint onLink = pointOn(view, int(text.indexOf(QLatin1String("example"))));
        const QPoint onFile = pointOn(view, int(text.indexOf(QLatin1String("etc"))));
        const QPoint onPlain = pointOn(view, int(text.indexOf(QLatin1String("words"))));
        const QPoint onLastLink = pointOn(view, int(text.indexOf(QLatin1String("last"))));
        // Both "past" points lie 150 pixels to the right of link text at the height of its line,
        // in the blank after it. The point below goes 60 pixels down instead, where no line is
        // left.
        const QPoint pastLineEnd(pointOn(view, int(text.indexOf(QLatin1String(".com")))).x() + 150,
                                 onLink.y());
        const QPoint pastTextEnd(onLastLink.x() + 150, onLastLink.y());
        const QPoint belowLastLine(onLastLink.x(), onLastLink.y() + 60);

        QVERIFY(IsURLAtPoint(&view, onLastLink.x(), onLastLink.y()));
        QVERIFY(IsURLAtPoint(&view, pastTextEnd.x(), pastTextEnd.y()));
        QVERIFY(IsURLAtPoint(&view, onLink.x(), onLink.y()));
        QVERIFY(IsURLAtPoint(&view, onFile.x(), onFile.y()));
        QVERIFY(!IsURLAtPoint(&view, onPlain.x(), onPlain.y()));
        QVERIFY(IsURLAtPoint(&view, pastLineEnd.x(), pastLineEnd.y()));
        QVERIFY(!IsURLAtPoint(&view, belowLastLine.x(), belowLastLine.y()));

        QTest::mouseMove(view.viewport(), onLink);
        // The move may not be handled at once, so QTRY_COMPARE keeps events running until the
        // shape has changed or the time is up.
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(view.viewport(), onPlain);
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::IBeamCursor);

        // A right click on the link and a left click below the text have to leave the list empty.
        // They come before the click that does open something, so the check stays simple.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onLink);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, belowLastLine);
        QVERIFY(opened.isEmpty());

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
        // The opened address gains the scheme that the text lacks, while the selection holds the
        // text exactly as it was written.
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
        QCOMPARE(view.selectedText(), QStringLiteral("www.example.com"));

        // Found and selected, but a local file is never opened.
        QCOMPARE(OpenURLAtPoint(&view, onFile.x(), onFile.y()),
                 QStringLiteral("file:///etc/passwd"));
        QCOMPARE(view.selectedText(), QStringLiteral("file:///etc/passwd"));
        // Still the one address from the click: a returned text says that a link was found at the
        // point, not that it was opened.
        QCOMPARE(opened.size(), 1);
    }

    // Beside a line's text the nearest character on that line counts: a link that ends a
    // line is found from the blank after it, one that starts a line from the margin before it.
    void linksBesideTheirLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("rightOfText");
        QTest::addColumn<QString>("link");
        QTest::newRow("right of a link ending the line") << 1 << true << "www.example.com";
        QTest::newRow("right of the last line's link") << 3 << true << "www.last.org";
        QTest::newRow("right of a plain word") << 0 << true << "";
        QTest::newRow("left of a link starting the line") << 0 << false << "www.first.net";
        QTest::newRow("left of a plain word") << 1 << false << "";
        QTest::newRow("on an empty line") << 2 << true << "";
    }

    void linksBesideTheirLine()
    {
        QFETCH(int, line);
        QFETCH(bool, rightOfText);
        QFETCH(QString, link);
        QList<QUrl> opened;
        Shell::setOpenerForTesting([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        ChatView view(ChatViewKind::News);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        setText(view, QStringLiteral("www.first.net is here\n"
                                     "see www.example.com\n"
                                     "\n"
                                     "plain then www.last.org"));
        // Just the height is taken from this point. It works for the empty line too, whose start
        // is the position of its break. The x is then 20 pixels from the right edge, or 1 pixel
        // from the left, inside the margin.
        const QPoint lineStart = pointOn(view, view.positionOfLine(line));
        const QPoint at(rightOfText ? view.viewport()->width() - 20 : 1, lineStart.y());
        QCOMPARE(IsURLAtPoint(&view, at.x(), at.y()), !link.isEmpty());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty())
            QCOMPARE(view.selectedText(), link);
    }

    void linksInAScrolledView()
    {
        ChatView view(ChatViewKind::LobbyChat);
        view.resize(300, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int i = 0; i < 50; ++i)
            view.appendNamedLine(QStringLiteral("Ann: see www.site%1.org now").arg(i), navy);
        const QPoint onLink = pointOn(view, view.positionOfLine(48) + 11);
        CharRange range;
        QVERIFY(IsURLAtPoint(&view, onLink.x(), onLink.y()));
        QCOMPARE(OpenURLAtPoint(&view, onLink.x(), onLink.y()), QStringLiteral("www.site48.org"));
        Q_UNUSED(range);
    }

    // Lines appended inside a batch are there at once, in order, in every view written to;
    // when the batch ends each view follows its end.
    void batchesKeepOrderAndFollow()
    {
        ChatView room(ChatViewKind::RoomChat);
        ChatView lobby(ChatViewKind::LobbyChat);
        for (ChatView *view : {&room, &lobby}) {
            view->resize(300, 120);
            view->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        {
            // The batch lasts as long as this object: it ends at the closing brace, with no call
            // on the views. Writing to the two views in turn shows that one batch serves both.
            ChatView::Batch batch;
            for (int i = 0; i < 200; ++i) {
                room.appendNamedLine(QStringLiteral("Ann: room %1").arg(i), navy);
                lobby.appendNamedLine(QStringLiteral("Bob: lobby %1").arg(i), red);
                if (i == 99) {
                    // Read in the middle of the batch: all of it so far, the caret at the end.
                    QCOMPARE(room.lineCount(), 100);
                    QCOMPARE(lobby.lineText(99), QStringLiteral("Bob: lobby 99"));
                    QCOMPARE(room.cursorPosition(), room.endPosition());
                    QCOMPARE(room.lineAt(QPoint(4, room.viewport()->height() - 6)), 100);
                }
            }
            // Declared later and so destroyed first. The checks below need both views at their
            // ends once the inner and then the outer batch are gone.
            ChatView::Batch nested; // a handler's event loop reading again
        }
        for (ChatView *view : {&room, &lobby}) {
            QCOMPARE(view->lineCount(), 200);
            QScrollBar *bar = view->verticalScrollBar();
            // Makes sure that there is far more text than fits, since value and maximum would also
            // agree in a view that has nothing to scroll.
            QVERIFY(bar->maximum() > 150);
            QCOMPARE(bar->value(), bar->maximum());
            // The last line sits above the empty line at the bottom.
            const QRect last = view->cursorRect(view->positionOfLine(199));
            QVERIFY(!last.isEmpty());
            QVERIFY(last.bottom() < view->viewport()->height());
        }
        for (int i = 0; i < 200; ++i)
            QCOMPARE(room.lineText(i), QStringLiteral("Ann: room %1").arg(i));
        QCOMPARE(runsOf(lobby, 150), (QList<Run>{{"Bob:", true, QColor(255, 0, 0)},
                                                 {" lobby 150", false, QColor(255, 0, 0)}}));
    }

    // Chat Scroll Off holds for a whole batch as for single lines: the view stays on the
    // lines the user looks at, and of the selection its start stays, as the caret.
    void scrollOffAcrossABatch_data()
    {
        QTest::addColumn<bool>("scrollOff");
        QTest::newRow("scroll off") << true;
        QTest::newRow("following") << false;
    }

    void scrollOffAcrossABatch()
    {
        QFETCH(bool, scrollOff);
        ChatView room(ChatViewKind::RoomChat);
        ChatView lobby(ChatViewKind::LobbyChat);
        lobby.setChatScrollOffAction(room.chatScrollOffAction());
        lobby.resize(320, 160);
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        for (int i = 0; i < 80; ++i)
            lobby.appendNamedLine(QStringLiteral("Ann: line %1").arg(i), navy);
        room.chatScrollOffAction()->setChecked(scrollOff);
        QScrollBar *bar = lobby.verticalScrollBar();
        bar->setValue(30);
        const qsizetype firstVisible = topLine(lobby);
        QCOMPARE(firstVisible, 30);
        const qint64 selectionStart = lobby.positionOfLine(32) + 1;
        // The caret is the second argument, so this selection runs backwards and the caret already
        // stands at its start. chatScrollOff has the forward case; in both, the lower position is
        // the one that stays.
        lobby.setSelection(selectionStart + 4, selectionStart);
        {
            ChatView::Batch batch;
            for (int i = 0; i < 50; ++i)
                lobby.appendNamedLine(QStringLiteral("Bob: burst %1").arg(i), navy);
        }
        QVERIFY(!lobby.hasSelection());
        if (scrollOff) {
            QCOMPARE(topLine(lobby), firstVisible);
            QCOMPARE(bar->value(), 30);
            QCOMPARE(lobby.cursorPosition(), selectionStart);
        } else {
            QCOMPARE(bar->value(), bar->maximum());
            // There are 130 lines now, 80 from before and 50 from the batch, so a top line past
            // 100 means that the view shows the end of the burst.
            QVERIFY(topLine(lobby) > 100);
            QCOMPARE(lobby.cursorPosition(), lobby.endPosition());
        }
    }

    // Of a view that follows its end, Chat Scroll Off keeps the lines shown when it took
    // effect, the line partly shown at the top included.
    void scrollOffKeepsTheFollowedEnd()
    {
        ChatView room(ChatViewKind::RoomChat);
        room.resize(320, 160);
        room.show();
        QVERIFY(QTest::qWaitForWindowExposed(&room));
        for (int i = 0; i < 80; ++i)
            room.appendNamedLine(QStringLiteral("Ann: line %1").arg(i), navy);
        const QPoint middle(20, room.viewport()->height() / 2);
        // A character in the middle is remembered instead of the top line's number. At the end of
        // the text the top line can be partly hidden, and a shift by part of a line would leave
        // its number unchanged.
        const qint64 shown = room.characterAt(middle);
        QVERIFY(shown >= 0);
        room.chatScrollOffAction()->setChecked(true);
        {
            ChatView::Batch batch;
            for (int i = 0; i < 30; ++i)
                room.appendNamedLine(QStringLiteral("Bob: more %1").arg(i), navy);
        }
        QCOMPARE(room.characterAt(middle), shown);
        // The new lines must have made the text longer below the view, otherwise the unchanged
        // character above would prove little.
        QVERIFY(room.verticalScrollBar()->value() < room.verticalScrollBar()->maximum());
    }

    // A link in a line appended inside a batch opens like any other.
    void linksInABatchedLine()
    {
        QList<QUrl> opened;
        Shell::setOpenerForTesting([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        ChatView lobby(ChatViewKind::LobbyChat);
        lobby.resize(400, 200);
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        {
            ChatView::Batch batch;
            for (int i = 0; i < 40; ++i)
                lobby.appendNamedLine(QStringLiteral("Ann: filler %1").arg(i), navy);
            lobby.appendNamedLine(QStringLiteral("Bob: see http://example.org/rules now"), red);
        }
        const qint64 onLink = lobby.positionOfLine(40) + 12;
        const QPoint at = pointOn(lobby, onLink);
        QTest::mouseMove(lobby.viewport(), at);
        QTRY_COMPARE(lobby.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(lobby.viewport(), Qt::LeftButton, {}, at);
        // The address has a scheme already and is passed on unchanged. It ends before the space,
        // so " now" is neither opened nor selected.
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/rules"))});
        QCOMPARE(lobby.selectedText(), QStringLiteral("http://example.org/rules"));
    }

    // Every line stays reachable through the scroll bar, however many there are.
    void everyLineScrollable()
    {
        ChatView lobby(ChatViewKind::LobbyChat);
        lobby.resize(300, 150);
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        {
            ChatView::Batch batch;
            // One batch for 20000 lines. The single arg(i) fills both places of %1, which lets the
            // loop below rebuild the expected text from the scroll value alone.
            for (int i = 0; i < 20000; ++i)
                lobby.appendNamedLine(QStringLiteral("p%1: line %1").arg(i), navy);
        }
        QScrollBar *bar = lobby.verticalScrollBar();
        // Up to one step before the maximum, the value has to equal the number of the top line. At
        // the maximum the top line may be cut off, so there the test asks just whether the last
        // line is in sight.
        for (int value : {0, 1, 12345, bar->maximum() - 1}) {
            bar->setValue(value);
            QCOMPARE(topLine(lobby), value);
            QCOMPARE(lobby.lineText(topLine(lobby)), QStringLiteral("p%1: line %1").arg(value));
        }
        bar->setValue(bar->maximum());
        const qint64 last = lobby.positionOfLine(19999);
        QVERIFY(!lobby.cursorRect(last).isEmpty());
    }

    // A line taller than the view is read a visual line at a time: the keys and the wheel
    // scroll by visual lines, not by whole lines.
    void tallLinesScrollByVisualLines()
    {
        ChatView lobby(ChatViewKind::LobbyChat);
        lobby.resize(200, 120);
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        lobby.appendNamedLine(QStringLiteral("Ann: before"), navy);
        // 300 words of five characters, from "w000 " to "w299 ", make 1500 characters, which wrap
        // into many visual lines at this width.
        QString words;
        for (int i = 0; i < 300; ++i)
            words += QStringLiteral("w%1 ").arg(i, 3, 10, QLatin1Char('0'));
        lobby.appendNamedLine(QStringLiteral("Bob: ") + words, navy);
        lobby.appendNamedLine(QStringLiteral("Cat: after"), navy);
        // A condition for the rest of the test: without a line several times as tall as the
        // viewport, scrolling by whole lines and by visual lines could not be told apart.
        QVERIFY(lobby.lineHeight(1) > lobby.viewport()->height() * 3);

        // From the end upwards, the top passes through the middle of the tall line.
        const QPoint top(10, 8);
        QSet<qint64> seen;
        for (int i = 0; i < 400 && topLine(lobby) != 0; ++i) {
            QTest::keyClick(&lobby, Qt::Key_Up);
            if (topLine(lobby) == 1)
                seen.insert(lobby.characterAt(top));
        }
        QCOMPARE(topLine(lobby), 0);
        QVERIFY(seen.size() > 10);
        // About 750 characters into the tall line. A stop within 40 characters of it shows that
        // its middle can be brought to the top and is not jumped over.
        const qint64 middle = lobby.positionOfLine(1) + words.size() / 2;
        QVERIFY(std::any_of(seen.begin(), seen.end(),
                            [&](qint64 at) { return std::abs(at - middle) < 40; }));

        // The wheel scrolls down by visual lines as well, back to the end.
        QWheelEvent down(QPointF(50, 50), lobby.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(lobby.viewport(), &down);
        QCOMPARE(topLine(lobby), 1);
        for (int i = 0; i < 200; ++i)
            QApplication::sendEvent(lobby.viewport(), &down);
        QCOMPARE(lobby.verticalScrollBar()->value(), lobby.verticalScrollBar()->maximum());
        QVERIFY(!lobby.cursorRect(lobby.positionOfLine(2)).isEmpty());
    }

    // Selecting with the mouse across lines, and copying it.
    void selectingWithTheMouse()
    {
        ChatView lobby(ChatViewKind::LobbyChat);
        lobby.resize(400, 200);
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        lobby.appendNamedLine(QStringLiteral("Ann: first line"), navy);
        lobby.appendNamedLine(QStringLiteral("Bob: second line"), navy);
        // At the caret's place before each end's character.
        const QRect fromCaret = lobby.cursorRect(5);
        // No pixels are added as in pointOn, because a selection ends between characters: the left
        // edge of offset 3 is the boundary between "Bob" and its colon.
        const QRect toCaret = lobby.cursorRect(lobby.positionOfLine(1) + 3);
        const QPoint from(fromCaret.left(), fromCaret.center().y());
        const QPoint to(toCaret.left(), toCaret.center().y());
        QTest::mousePress(lobby.viewport(), Qt::LeftButton, {}, from);
        // Built by hand so that the left button counts as held during the move, which is what
        // tells a drag from plain hovering.
        QMouseEvent drag(QEvent::MouseMove, to, lobby.viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lobby.viewport(), &drag);
        QTest::mouseRelease(lobby.viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(lobby.selectedText(), QStringLiteral("first line\nBob"));
        QApplication::clipboard()->clear();
        QTest::keyClick(&lobby, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\nBob"));

        // A double click takes the word.
        QTest::mouseDClick(lobby.viewport(), Qt::LeftButton, {},
                           pointOn(lobby, lobby.positionOfLine(1) + 8));
        // "Bob: " is 5 characters long, so the click at offset 8 lands on the o inside "second".
        // The word replaces the earlier selection and stops at the space on either side.
        QCOMPARE(lobby.selectedText(), QStringLiteral("second"));
    }

    // The room view takes typing at its caret, which is not sent anywhere; the next line
    // from elsewhere goes below it, on its own line.
    void typingIntoTheRoomView()
    {
        ChatView room(ChatViewKind::RoomChat);
        room.resize(400, 200);
        room.show();
        QVERIFY(QTest::qWaitForWindowExposed(&room));
        room.appendNamedLine(QStringLiteral("Ann: hello"), red);
        // The append has left the caret after the last break, so typing starts a new line instead
        // of adding to Ann's. Return opens a third line, Backspace takes the y away, and the text
        // still ends with a break.
        QTest::keyClicks(&room, QStringLiteral("me too"));
        QTest::keyClick(&room, Qt::Key_Return);
        QTest::keyClicks(&room, QStringLiteral("xy"));
        QTest::keyClick(&room, Qt::Key_Backspace);
        QCOMPARE(room.toPlainText(), QStringLiteral("Ann: hello\nme too\nx\n"));
        // Typed into the name part, the name grows; typed after it, the text is regular.
        room.setSelection(3, 3);
        // The empty selection has put the caret between "Ann" and the colon. What is typed there
        // takes on the bold and the colour of the name, and the bold part grows from 4 to 6
        // characters.
        QTest::keyClicks(&room, QStringLiteral("ie"));
        QCOMPARE(runsOf(room, 0), (QList<Run>{{"Annie:", true, QColor(255, 0, 0)},
                                              {" hello", false, QColor(255, 0, 0)}}));
        // A selection across lines goes as one.
        room.setSelection(room.positionOfLine(0) + 6, room.positionOfLine(1) + 3);
        QTest::keyClick(&room, Qt::Key_Delete);
        QCOMPARE(room.toPlainText(), QStringLiteral("Annie:too\nx\n"));

        room.appendNamedLine(QStringLiteral("Bob: later"), navy);
        QCOMPARE(room.lineText(room.lineCount() - 1), QStringLiteral("Bob: later"));
        QCOMPARE(room.cursorPosition(), room.endPosition());
    }

    // A screen reader finds a text with the view's lines, caret and selection.
    void accessibleText()
    {
        ChatView lobby(ChatViewKind::LobbyChat);
        ChatView room(ChatViewKind::RoomChat);
        lobby.resize(400, 200);
        lobby.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lobby));
        lobby.appendNamedLine(QStringLiteral("Ann: hi there"), navy);
        lobby.appendNamedLine(QStringLiteral("Bob: see you"), red);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&lobby);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Lobby chat"));
        // The role is the same for a view that cannot be edited; the read-only state is what tells
        // the lobby from the room, which has to report false.
        QVERIFY(accessible->state().readOnly);
        QVERIFY(accessible->state().multiLine);
        QVERIFY(!QAccessible::queryAccessibleInterface(&room)->state().readOnly);

        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        // The breaks count, the last one included: 14 characters for the first line and 13 for the
        // second make 27.
        QCOMPARE(text->characterCount(), int(lobby.endPosition()));
        QCOMPARE(text->text(0, text->characterCount()), lobby.toPlainText());
        int start = 0;
        int end = 0;
        // The first line and its break take offsets 0 to 13, so 17 is in the second line. The
        // range given back runs from 14 up to, but not including, 27, and holds the break.
        QCOMPARE(text->textAtOffset(17, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("Bob: see you\n"));
        QCOMPARE(start, 14);
        QCOMPARE(end, 27);
        // "see" takes offsets 19 to 21, so 20 is inside the word, and the spaces around it are not
        // part of the result.
        QCOMPARE(text->textAtOffset(20, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("see"));
        QCOMPARE(text->textBeforeOffset(17, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("Ann: hi there\n"));
        QCOMPARE(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("Bob: see you\n"));
        // Offset 1 is in the name part "Ann:", which takes offsets 0 to 3, so the stretch with the
        // same attributes has to end at 4, where the regular text starts.
        QVERIFY(text->attributes(1, &start, &end).contains(QLatin1String("bold")));
        QCOMPARE(end, 4);

        lobby.setSelection(5, 7);
        // Set to values no selection can have, so that a call which fills in nothing does not
        // pass.
        int from = -1;
        int to = -1;
        text->selection(0, &from, &to);
        QCOMPARE(from, 5);
        QCOMPARE(to, 7);
        QCOMPARE(text->cursorPosition(), 7);
        text->setSelection(0, 14, 17);
        QCOMPARE(lobby.selectedText(), QStringLiteral("Bob"));

        // There and back: the centre of a character's rectangle has to lead to the same offset,
        // which also needs both calls to use the same coordinates.
        const QRect character = text->characterRect(14);
        QVERIFY(!character.isEmpty());
        QCOMPARE(text->offsetAtPoint(character.center()), 14);
    }

    void kinds_data()
    {
        QTest::addColumn<ChatViewKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QColor>("textColor");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("keepsSelection");
        // The room is the one kind that may be edited. The room and the lobby keep the look of
        // their selection when the focus goes elsewhere; the other four do not.
        QTest::newRow("room") << ChatViewKind::RoomChat << "mainchat_gameroom"
                              << "Comic Sans MS" << 8 << QColor(Qt::black) << false << true;
        QTest::newRow("lobby") << ChatViewKind::LobbyChat << "listbox_alerts"
                               << "Arial" << 8 << QColor(Qt::black) << true << true;
        QTest::newRow("tournament") << ChatViewKind::Tournament << "tourneychat"
                                    << "Comic Sans MS" << 8 << QColor(0, 0, 128) << true << false;
        QTest::newRow("news") << ChatViewKind::News << "memo_news"
                              << "Comic Sans MS" << 8 << QColor(75, 75, 75) << true << false;
        QTest::newRow("log") << ChatViewKind::MessageLog << "log"
                             << "Arial" << 12 << QColor(0, 0, 128) << true << false;
        QTest::newRow("message") << ChatViewKind::Message << "memo_message"
                                 << "Arial" << 10 << QColor(0, 0, 128) << true << false;
    }

    void kinds()
    {
        QFETCH(ChatViewKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(QColor, textColor);
        QFETCH(bool, readOnly);
        QFETCH(bool, keepsSelection);
        ChatView view(kind);
        QCOMPARE(view.objectName(), name);
        // family() gives the name that was asked for, not the font found for it, so the row also
        // holds where that font is not installed.
        QCOMPARE(view.font().family(), family);
        QCOMPARE(view.font().pointSize(), pointSize);
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::Text), textColor);
        QCOMPARE(view.isReadOnly(), readOnly);
        const QPalette colors = view.palette();
        // Without focus a widget is painted with the inactive colours, so equal highlights mean
        // that a selection looks the same with and without it.
        const bool selectionShowsUnfocused =
            colors.color(QPalette::Inactive, QPalette::Highlight) ==
            colors.color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(selectionShowsUnfocused, keepsSelection);
        QVERIFY(!view.accessibleName().isEmpty());
        QVERIFY(!view.toolTip().isEmpty());
        // Only the room view takes typing, and keeps it there.
        view.appendNamedLine(QStringLiteral("Ann: hi"), navy);
        QTest::keyClicks(&view, QStringLiteral("typed"));
        // The keys go to each kind in the same way, and the text may turn up exactly where the row
        // says that the view is not read-only.
        QCOMPARE(view.toPlainText().contains(QLatin1String("typed")), !readOnly);
    }
};

// Widgets and the clipboard need a QApplication, which this macro sets up before it runs the
// tests.
QTEST_MAIN(TestChatView)
#include "tst_chatview.moc"
