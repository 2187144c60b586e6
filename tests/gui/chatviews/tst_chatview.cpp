#include "ChatColor.h"
#include "ChatView.h"
#include "LinkFinder.h"
#include "Shell.h"
#include "ShownText.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <functional>

namespace {

constexpr quint32 navy = 0x800000;
constexpr quint32 blue = 0xFF0000;
constexpr quint32 red = 0x0000FF;

// One run of text as the document holds it.
struct Run
{
    QString text;
    bool bold;
    QColor color;
    friend bool operator==(const Run &, const Run &) = default;
};

QList<Run> runsOf(const QTextBlock &block)
{
    QList<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        runs.append(
            {fragment.text(), format.fontWeight() == QFont::Bold, format.foreground().color()});
    }
    return runs;
}

// How QCOMPARE shows a run that differs.
char *toString(const Run &run)
{
    return qstrdup(
        qPrintable(QStringLiteral("'%1' %2 %3")
                       .arg(run.text, run.bold ? QStringLiteral("bold") : QStringLiteral("regular"),
                            run.color.name())));
}

// The line at the top of the view, found the way a user sees it.
int topLine(const ChatView &view)
{
    return view.cursorForPosition(QPoint(4, 4)).blockNumber();
}

// A point on the character at `position`, in the view's viewport.
QPoint pointOn(const ChatView &view, int position)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    const QRect caret = view.cursorRect(cursor);
    return {caret.left() + 3, caret.center().y()};
}

void append(ChatView &view, const QString &line, quint32 color)
{
    if (view.kind() == ChatViewKind::Tournament)
        view.appendRegularLine(line, color);
    else
        view.appendNamedLine(line, color);
}

} // namespace

Q_DECLARE_METATYPE(QList<Run>)
Q_DECLARE_METATYPE(ChatViewKind)

class TestChatView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Shell::setOpenerForTesting({}); }

    void colorValues_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("color");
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
            // Each line is a paragraph of its own; the text ends with an empty one.
            QCOMPARE(view.document()->blockCount(), 3);
            QCOMPARE(runsOf(view.document()->findBlockByNumber(1)), runs);
            QCOMPARE(view.document()->lastBlock().text(), QString());
        }
    }

    void tournamentLines()
    {
        ChatView view(ChatViewKind::Tournament);
        view.appendRegularLine(QStringLiteral(" Contact BOB: for information"), navy);
        const QString before = view.toPlainText();
        view.appendRegularLine(QString(), navy);
        QCOMPARE(view.toPlainText(), before);
        QCOMPARE(view.document()->blockCount(), 2);
        QCOMPARE(runsOf(view.document()->firstBlock()),
                 (QList<Run>{{" Contact BOB: for information", false, QColor(0, 0, 128)}}));
    }

    void logLines()
    {
        ChatView view(ChatViewKind::MessageLog);
        view.appendLogLine(QStringLiteral("Ann: not logged"), navy, false);
        QVERIFY(view.document()->isEmpty());
        view.appendLogLine(QString(), navy, true);
        QVERIFY(view.document()->isEmpty());
        view.appendLogLine(QStringLiteral("Ann: logged"), red, true);
        QCOMPARE(runsOf(view.document()->firstBlock()),
                 (QList<Run>{{"Ann: logged", false, QColor(255, 0, 0)}}));
        QCOMPARE(view.document()->blockCount(), 2);
    }

    // Whatever a received text holds, each append is one line of the view: a player cannot
    // start a line that reads as someone else's.
    void appendsAreOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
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
        const QString longLine = QStringLiteral("Ann: ") + QString(100000, QLatin1Char('x'));
        QTest::newRow("a line too long to lay out")
            << longLine << longLine.left(maxShownLineLength) + QChar(0x2026);
    }

    void appendsAreOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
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
            QCOMPARE(view.document()->blockCount(), 2);
            QCOMPARE(view.document()->firstBlock().text(), shown);
        }
    }

    void linesOfAMessage()
    {
        ChatView view(ChatViewKind::Message);
        view.appendRegularLines({QStringLiteral(" first"), QString(), QStringLiteral("third")},
                                navy);
        QCOMPARE(view.toPlainText(), QStringLiteral(" first\n\nthird\n"));
    }

    void logNeverKeepsItsPlace()
    {
        ChatView room(ChatViewKind::RoomChat);
        ChatView log(ChatViewKind::MessageLog);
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

    void appendedTextFollowsTheViewFont()
    {
        ChatView view(ChatViewKind::RoomChat);
        view.appendNamedLine(QStringLiteral("Bob: hi"), navy);
        view.appendTextLine(QStringLiteral("plain"));
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY(!format.hasProperty(QTextFormat::FontFamilies));
                QVERIFY(!format.hasProperty(QTextFormat::FontPointSize));
                QVERIFY(!format.hasProperty(QTextFormat::FontPixelSize));
            }
        }
        auto *layout = view.document()->documentLayout();
        const QTextBlock first = view.document()->firstBlock();
        const qreal before = layout->blockBoundingRect(first).height();
        view.setFont(QFont(view.font().family(), 24));
        QVERIFY(layout->blockBoundingRect(first).height() > before * 2);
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
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int i = 0; i < 80; ++i)
            append(view, QStringLiteral("Ann: line %1").arg(i), navy);
        QScrollBar *bar = view.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        scrollOff->setChecked(true);
        bar->setValue(bar->maximum() - 10);
        const int firstVisible = topLine(view);
        QTextCursor selection(view.document());
        selection.setPosition(view.document()->findBlockByNumber(firstVisible).position() + 2);
        const int selectionStart = selection.position();
        selection.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
        view.setTextCursor(selection);

        append(view, QStringLiteral("Bob: new"), navy);
        QCOMPARE(topLine(view), firstVisible);
        QVERIFY(!view.textCursor().hasSelection());
        QCOMPARE(view.textCursor().position(), selectionStart);

        scrollOff->setChecked(false);
        append(view, QStringLiteral("Bob: newer"), navy);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(topLine(view) > firstVisible);
        QCOMPARE(view.textCursor().position(), view.document()->characterCount() - 1);
    }

    void roomMenuAndCopy()
    {
        ChatView room(ChatViewKind::RoomChat);
        auto *menu = room.findChild<QMenu *>(QStringLiteral("popup_gameroomcopy"));
        QVERIFY(menu);
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0], room.copyAction());
        QCOMPARE(items[0]->shortcut(), QKeySequence(QKeySequence::Copy));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2], room.chatScrollOffAction());
        QCOMPARE(items[2]->text(), QStringLiteral("Chat Scroll Off"));

        room.appendNamedLine(QStringLiteral("Bob: hi"), navy);
        room.appendNamedLine(QStringLiteral("Ann: yo"), red);
        QTextCursor selection(room.document());
        selection.setPosition(5);
        selection.setPosition(14, QTextCursor::KeepAnchor);
        room.setTextCursor(selection);

        QApplication::clipboard()->clear();
        room.copyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hi\nAnn: y"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());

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
        QVERIFY(room.document()->isEmpty());
        room.appendNamedLine(QStringLiteral("Ann: again"), red);
        QCOMPARE(room.document()->blockCount(), 2);
        QCOMPARE(
            runsOf(room.document()->firstBlock()),
            (QList<Run>{{"Ann:", true, QColor(255, 0, 0)}, {" again", false, QColor(255, 0, 0)}}));
        QVERIFY(!room.document()->isUndoAvailable());
    }

    void linksUnderTheMouse()
    {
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
        view.setPlainText(QStringLiteral("Visit www.example.com\n"
                                         "local file:///etc/passwd here\n"
                                         "plain words, then www.last.org"));
        const QString text = view.toPlainText();
        const QPoint onLink = pointOn(view, int(text.indexOf(QLatin1String("example"))));
        const QPoint onFile = pointOn(view, int(text.indexOf(QLatin1String("etc"))));
        const QPoint onPlain = pointOn(view, int(text.indexOf(QLatin1String("words"))));
        const QPoint onLastLink = pointOn(view, int(text.indexOf(QLatin1String("last"))));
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
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(view.viewport(), onPlain);
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::IBeamCursor);

        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onLink);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, belowLastLine);
        QVERIFY(opened.isEmpty());

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("www.example.com"));

        // Found and selected, but a local file is never opened.
        QCOMPARE(OpenURLAtPoint(&view, onFile.x(), onFile.y()),
                 QStringLiteral("file:///etc/passwd"));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("file:///etc/passwd"));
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
        view.setPlainText(QStringLiteral("www.first.net is here\n"
                                         "see www.example.com\n"
                                         "\n"
                                         "plain then www.last.org"));
        const QPoint lineStart = pointOn(view, view.document()->findBlockByNumber(line).position());
        const QPoint at(rightOfText ? view.viewport()->width() - 20 : 1, lineStart.y());
        QCOMPARE(IsURLAtPoint(&view, at.x(), at.y()), !link.isEmpty());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty())
            QCOMPARE(view.textCursor().selectedText(), link);
    }

    void linksInAScrolledView()
    {
        ChatView view(ChatViewKind::LobbyChat);
        view.resize(300, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int i = 0; i < 50; ++i)
            view.appendNamedLine(QStringLiteral("Ann: see www.site%1.org now").arg(i), navy);
        const QTextBlock block = view.document()->findBlockByNumber(48);
        const QPoint onLink = pointOn(view, block.position() + 11);
        CharRange range;
        QVERIFY(IsURLAtPoint(&view, onLink.x(), onLink.y()));
        QCOMPARE(OpenURLAtPoint(&view, onLink.x(), onLink.y()), QStringLiteral("www.site48.org"));
        Q_UNUSED(range);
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
        QCOMPARE(view.font().family(), family);
        QCOMPARE(view.font().pointSize(), pointSize);
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::Text), textColor);
        QCOMPARE(view.isReadOnly(), readOnly);
        const QPalette colors = view.palette();
        const bool selectionShowsUnfocused =
            colors.color(QPalette::Inactive, QPalette::Highlight) ==
            colors.color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(selectionShowsUnfocused, keepsSelection);
        QVERIFY(!view.accessibleName().isEmpty());
        QVERIFY(!view.toolTip().isEmpty());
        QVERIFY(!view.document()->isUndoRedoEnabled());
    }
};

QTEST_MAIN(TestChatView)
#include "tst_chatview.moc"
