// The help and about windows and the featured game of the game page.
#include "FeaturedGame.h"
#include "FeaturedGames.h"
#include "GamesCatalogue.h"
#include "Help.h"
#include "HelpWindows.h"
#include "LobbyPictures.h"
#include "LobbyWidgets.h"
#include "Prompts.h"
#include "Shell.h"
#include "TestEnvironment.h"
#include "Tlobby.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

// Checks the help and about windows and the featured game through a real Tlobby, which each test
// builds for itself. The test configuration is written once for the whole run, while the prompts
// and the list of opened addresses start fresh for each test. Links go to a recorder in place of
// the desktop's browser. The window tests trigger the menu, buttons and links, then read back the
// visible page, caption or picture.
class TestInfoWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void helpTopics_data();
    void helpTopics();
    void helpWindowAtCreation();
    void versionsPageFollowsTheCatalogue();
    void helpOpensFromMenuButtonAndWelcomePage();
    void aboutAndDone();
    void aboutWindow();
    void featuredGameOfADay_data();
    void featuredGameOfADay();
    void featuredClicksCycle();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RecordingPrompts> m_prompts;
    // Addresses in the order the program asked to open them; aboutWindow() relies on that order.
    QList<QUrl> m_opened;
};

void TestInfoWindows::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // A free port is picked for the game link at run time, so the tests do not depend on a fixed
    // one. The Community address is the one aboutWindow() expects from a click on its picture.
    m_env->writeConfig(QString("GameLinkPort=%1\nSite=http://site.example.org\n"
                               "Community=http://community.example.org/board\n")
                           .arg(freeLoopbackPort()));
    // Returning true reports the address as opened, so nothing reaches a real browser. The lambda
    // keeps a pointer to this object and must be taken out again before the object goes.
    Shell::setOpenerForTesting([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

void TestInfoWindows::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    m_opened.clear();
}

void TestInfoWindows::cleanupTestCase()
{
    // An empty opener removes the lambda that points at this object.
    Shell::setOpenerForTesting({});
}

// The page numbers have gaps, with no memo5, memo8 or memo11 among them. Pages are therefore
// checked by object name and not by their place in the list.
void TestInfoWindows::helpTopics_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");
    QTest::newRow("Overview") << "Overview"
                              << "memo1";
    QTest::newRow("Connecting") << "Connecting"
                                << "memo2";
    QTest::newRow("Hosting Games") << "Hosting Games"
                                   << "memo3";
    QTest::newRow("Joining Games") << "Joining Games"
                                   << "memo4";
    QTest::newRow("The Games") << "The Games"
                               << "memo6";
    QTest::newRow("Game Lobbies") << "Game Lobbies"
                                  << "memo7";
    QTest::newRow("Documentation") << "Documentation"
                                   << "memo9";
    QTest::newRow("License") << "License"
                             << "memo10";
    QTest::newRow("Thanks") << "Thanks"
                            << "memo12";
    QTest::newRow("Levels") << "Levels"
                            << "memo13";
    QTest::newRow("Other Options") << "Other Options"
                                   << "memo14";
    QTest::newRow("Conduct Agreement") << "Conduct Agreement"
                                       << "memo15";
    QTest::newRow("Versions") << "Versions"
                              << "memo16";
}

void TestInfoWindows::helpTopics()
{
    QFETCH(QString, caption);
    QFETCH(QString, page);
    Tlobby lobby;
    // The Versions page takes its text from the catalogue, so one game is added before the window
    // is shown to give that row something to display.
    lobby.gamesCatalogue().addgame("game:Dice:Dicenook:2.2.0:dicenook/setup.exe");
    Thelp *help = lobby.help().helpWindow();
    help->show();
    // Start from another page, so the click is what brings this one forward.
    help->topicButton(caption == "Thanks" ? "License" : "Thanks")->click();
    QPushButton *button = help->topicButton(caption);
    // A caption without a button stops the test here, before the click would use a null pointer.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(help->pages->currentWidget()->objectName(), page);
    QCOMPARE(help->label_caption->text(), caption);
    QVERIFY(help->currentPage()->isReadOnly());
    // More than 40 characters shows that the page holds real text and is not an empty or nearly
    // empty box.
    QVERIFY(help->currentPage()->toPlainText().size() > 40);
}

void TestInfoWindows::helpWindowAtCreation()
{
    Tlobby lobby;
    Thelp *help = lobby.help().helpWindow();
    QCOMPARE(help->objectName(), QString("help"));
    QCOMPARE(help->windowTitle(), QString("Vid Urovu - Help File"));
    QVERIFY(help->minimumWidth() >= 573);
    QVERIFY(!help->isVisible());
    // The window is at its first topic before any button was pressed, with page and caption
    // already in step.
    QCOMPARE(help->currentPage()->objectName(), QString("memo1"));
    QCOMPARE(help->label_caption->text(), QString("Overview"));
    QVERIFY(help->label_year->text().contains(QString::number(QDate::currentDate().year())));
    // Every topic has its own page.
    QSet<QString> texts;
    // The cast relies on every widget in the stack being a QPlainTextEdit. The set drops equal
    // texts, so its size matches the page count only if no two pages say the same.
    for (int i = 0; i < help->pages->count(); ++i)
        texts.insert(static_cast<QPlainTextEdit *>(help->pages->widget(i))->toPlainText());
    QCOMPARE(texts.size(), help->pages->count());
}

void TestInfoWindows::versionsPageFollowsTheCatalogue()
{
    Tlobby lobby;
    Thelp *help = lobby.help().helpWindow();
    // The game is added after the help window was made but before it is shown, so text fixed at
    // creation would fail the checks below.
    lobby.gamesCatalogue().addgame("game:Dice:Dicenook:2.2.0:dicenook/setup.exe");
    help->show();
    // The argument is the number in the page's object name, memo16, and not its position in the
    // stack.
    QCOMPARE(help->page(16)->toPlainText(), lobby.gamesCatalogue().versionsPage());
    QVERIFY(help->page(16)->toPlainText().contains("Dicenook"));
    // A new catalogue shows the next time the window is shown.
    help->hide();
    lobby.gamesCatalogue().addgame("game:Word:Glimmix:2.1.4:glimmix/setup.exe");
    help->show();
    QVERIFY(help->page(16)->toPlainText().contains("Glimmix"));
    // Despite its name, addgame puts the new text in place of the old: after Glimmix arrives,
    // Dicenook is gone from the page.
    QVERIFY(!help->page(16)->toPlainText().contains("Dicenook"));
}

void TestInfoWindows::helpOpensFromMenuButtonAndWelcomePage()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    Thelp *help = lobby.help().helpWindow();
    // One entry is a QAction and the other a QPushButton, so they share the list as QObject
    // pointers and the loop finds out which one it has.
    for (QObject *control :
         {static_cast<QObject *>(ui.menu_help), static_cast<QObject *>(ui.button_help)}) {
        // Hidden before each round, so that being visible afterwards is the work of this control
        // and not of the one before.
        help->hide();
        if (auto *action = qobject_cast<QAction *>(control)) {
            QVERIFY(action->isEnabled());
            QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F1));
            action->trigger();
        } else {
            auto *button = static_cast<QPushButton *>(control);
            QVERIFY(button->isEnabled());
            button->click();
        }
        QVERIFY2(help->isVisible(), qPrintable(control->objectName()));
        QCOMPARE(help->label_caption->text(), QString("Overview"));
    }
    // "Read Conduct Agreement" opens the help at that page.
    help->hide();
    // click() does nothing on a disabled button, so this check tells a disabled button from one
    // that opens the wrong page. It does work on a hidden button, so the welcome page need not be
    // in front.
    QVERIFY(ui.FlatButton1->isEnabled());
    ui.FlatButton1->click();
    QVERIFY(help->isVisible());
    QCOMPARE(help->currentPage()->objectName(), QString("memo15"));
    QCOMPARE(help->label_caption->text(), QString("Conduct Agreement"));
}

void TestInfoWindows::aboutAndDone()
{
    Tlobby lobby;
    Thelp *help = lobby.help().helpWindow();
    help->show();
    QTest::mouseClick(help->button_about, Qt::LeftButton);
    QVERIFY(lobby.help().aboutWindow()->isVisible());
    // Done closes the help window alone; the about window opened from it stays up.
    QTest::mouseClick(help->button_done, Qt::LeftButton);
    QVERIFY(!help->isVisible());
    QVERIFY(lobby.help().aboutWindow()->isVisible());
}

void TestInfoWindows::aboutWindow()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    QVERIFY(ui.menu_about->isEnabled());
    ui.menu_about->trigger();
    TAbout *about = lobby.help().aboutWindow();
    QVERIFY(about->isVisible());
    QCOMPARE(about->objectName(), QString("About"));
    QCOMPARE(about->windowTitle(), QString("Zorvik Lobby - About"));
    QCOMPARE(about->label_version->text(), QString("1.7.9"));
    // "Version " + the version + ".4", read as one line.
    QStringList shown;
    // The labels are joined in child order, so the three parts of the version must be neighbours
    // among the window's labels to read as one line.
    for (const QLabel *label : about->findChildren<QLabel *>())
        shown << label->text();
    QVERIFY(shown.join('|').contains("Version |1.7.9|.4"));
    QVERIFY(about->label_year->text().contains(QString::number(QDate::currentDate().year())));

    // The signal is sent by hand because a mouse click would have to hit the link inside the
    // label's text.
    emit about->label_site->linkActivated("http://site.example.org");
    QTest::mouseClick(about->image_community, Qt::LeftButton);
    QCOMPARE(m_opened, (QList<QUrl>{QUrl("http://site.example.org"),
                                    QUrl("http://community.example.org/board")}));
    QTest::mouseClick(about->button_ok, Qt::LeftButton);
    QVERIFY(!about->isVisible());
}

void TestInfoWindows::featuredGameOfADay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("picture");
    // The rows fit one rule: odd months give day - 1, even months 31 + day - 1. So 5 March is 4, 5
    // April is 31 + 4 = 35 and 29 February is 31 + 28 = 59. The last two, 60 and 61, have a
    // description but no picture.
    QTest::newRow("5 March") << QDate(2025, 3, 5) << 4 << true;
    QTest::newRow("5 April") << QDate(2025, 4, 5) << 35 << true;
    QTest::newRow("29 February") << QDate(2024, 2, 29) << 59 << true;
    QTest::newRow("30 June") << QDate(2025, 6, 30) << 60 << false;
    QTest::newRow("31 August") << QDate(2025, 8, 31) << 61 << false;
}

void TestInfoWindows::featuredGameOfADay()
{
    QFETCH(QDate, date);
    QFETCH(int, index);
    QFETCH(bool, picture);
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    FeaturedGame &featured = lobby.featuredGame();
    // Today's at creation.
    const int today = FeaturedGames::indexOn(QDate::currentDate());
    QCOMPARE(featured.featuredIndex(), today);
    QCOMPARE(ui.label_featured->text(), FeaturedGames::description(today));

    // From a day with a picture first, so a day without one must clear it.
    featured.getfeaturedimage(QDate(2025, 1, 10));
    QVERIFY(!ui.image_featured->icon().isNull());
    featured.getfeaturedimage(date);
    QCOMPARE(featured.featuredIndex(), index);
    QCOMPARE(ui.label_featured->text(), FeaturedGames::description(index));
    // Both ways to the description must give the same text, including for the indexes without a
    // picture.
    QCOMPARE(ui.label_featured->text(), FeaturedGame::getfeatureddescrip(index));
    // Equal cache keys mean that the button holds the very icon LobbyPictures hands out, not
    // merely one that looks alike.
    if (picture)
        QCOMPARE(ui.image_featured->icon().cacheKey(), LobbyPictures::featured(index).cacheKey());
    else
        QVERIFY(ui.image_featured->icon().isNull());
}

void TestInfoWindows::featuredClicksCycle()
{
    Tlobby lobby;
    const LobbyUi &ui = widgetsOf(lobby);
    FeaturedGame &featured = lobby.featuredGame();
    // The day's index can lie above the range the clicks walk through. From 35 the first click
    // does not go on to 36 but back to 0.
    featured.getfeaturedimage(QDate(2025, 4, 5)); // 35
    QTest::mouseClick(ui.image_featured, Qt::LeftButton);
    QCOMPARE(featured.featuredIndex(), 0);
    QCOMPARE(ui.label_featured->text(), FeaturedGames::description(0));
    QCOMPARE(ui.image_featured->icon().cacheKey(), LobbyPictures::featured(0).cacheKey());
    // Thirty clicks lead from 0 to 30, and the next one wraps to 0, so clicking only visits 0 to
    // 30.
    for (int i = 1; i <= 30; ++i)
        ui.image_featured->click();
    QCOMPARE(featured.featuredIndex(), 30);
    ui.image_featured->click();
    QCOMPARE(featured.featuredIndex(), 0);
    QVERIFY(ui.label_featured->wordWrap());
    QCOMPARE(ui.image_featured->iconSize(), QSize(200, 100));
}

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
