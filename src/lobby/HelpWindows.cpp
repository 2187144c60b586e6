/*
 * Builds two windows in code: a help window whose buttons and pages come from one table of topics,
 * and an about box with the version, the year and links. The help window's constructor walks the
 * table once and fills the lookups that showTopic() uses later to get from a caption to a button,
 * and from the button's number to a page. The page numbered 16 takes its text from a callback
 * instead, fetched again when that topic is chosen and when the window is shown. Nothing here asks
 * for deletion on close, so a closed window keeps its object and can be shown again.
 */
#include "HelpWindows.h"

#include "LobbyConfig.h"
#include "LobbyPictures.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <utility>

namespace {

// One row of the help window's button column. A new topic needs only a row here, with a caption
// and a page number that no other row uses.
struct Topic
{
    // Both the button's text and the key showTopic() searches by, so a changed caption must also
    // be changed in the callers that ask for it by name, such as "Conduct Agreement" in Help.
    const char *caption;
    // Used as the key in m_pages and in the object names, not as an index, so gaps in the
    // numbering do no harm. Number 5, for one, has no row.
    int page; // 0: not a page (About, Done)
    // Read as Latin-1, so a character outside that set would come out garbled.
    const char *text;
};

// The order of the rows is the order of the buttons from top to bottom. "Versions" has no text
// because refreshVersions() fills its page, and "About" and "Done" have none because they get a
// button but no page.
const Topic topics[] = {
    {"Overview", 1,
     "Vid Urovu is a meeting place for players of Zorvik games. Here you find other players, "
     "chat with them, and start games together.\n\n"
     "The games themselves are separate programs: the lobby downloads and installs them for "
     "you, tells your game where to find the other players, and starts it.\n\n"
     "The list on the left holds the game lobbies, one for every game; double-click one to "
     "enter it. Below it are the players online, your friends and the players you ignore. "
     "The right side shows the lobby you are in, its chat and the games hosted there.\n\n"
     "Press a topic on the left to read more."},
    {"Connecting", 2,
     "The login window opens when you start the lobby. Type your player name and password "
     "and press Connect. New players choose \"New Account\" and pick a name; the name is "
     "yours from then on.\n\n"
     "If you tick \"Save Password\" the lobby remembers your password on this computer, kept "
     "so that only your user account can read it.\n\n"
     "If the connection drops, the lobby says so in the status line and the login window "
     "opens again when you come back to the lobby. \"Disconnect\" in the File menu leaves "
     "the lobby without closing it."},
    {"Hosting Games", 3,
     "To host a game, enter the game's lobby and press \"Host a Game\". The lobby starts "
     "your game and lists it in the lobby's hosted games, where other players can join it. "
     "While you host, \"Private\" takes the game off the list so that only players you "
     "invite can join; right-click a player and choose \"Invite to Join\".\n\n"
     "Other players connect straight to your computer. If you are behind a router that "
     "does not let them in, turn on \"Lobby Assisted Hosting\" in the Options menu: the "
     "lobby then carries the game's traffic for you, so nobody has to open a port.\n\n"
     "The picture beside the host button shows which way you host at the moment."},
    {"Joining Games", 4,
     "The hosted games of the lobby you are in are listed on the right, each with the "
     "players already in it. Double-click a game, or right-click it and choose \"Join\", "
     "and the lobby asks the host to let you in and starts your game when the host "
     "answers.\n\n"
     "If the game is not installed yet, or an update is out, the lobby offers to download "
     "it first.\n\n"
     "Some rooms are for adults only; you are asked to confirm that you are over 18 before "
     "you join a game there."},
    {"The Games", 6,
     "Every game of the lobby is a program of its own, made by Zorvik Software. Use the "
     "\"Download Games\" button at the top of the window to download and install them; "
     "close a game before you install a new version of it.\n\n"
     "Installers come from the Zorvik web site and carry the publisher's signature: the "
     "lobby checks that signature before it starts an installer and refuses one that does "
     "not match.\n\n"
     "Right-click a game in the list on the left and choose \"View Game Description\" to "
     "read about it on the web site."},
    {"Game Lobbies", 7,
     "Each game has its own lobby with its own chat. Double-click a game in the list on the "
     "left to enter its lobby; \"Leave Game Room\" takes you back to the main page.\n\n"
     "Ladder lobbies are for rated games: every result counts towards your place on the "
     "ladder. \"Learn More About Ladder Games\" in the File menu explains how the ladder "
     "works.\n\n"
     "Tick \"ALERT\" in a lobby and the lobby tells you when a player enters it, even while "
     "you are somewhere else. Right-click a game and choose \"Move to Favorite Games List\" "
     "to keep it at the top."},
    {"Documentation", 9,
     "Most games come with their own help: press F1 in the game.\n\n"
     "The lobby's menus: File connects, disconnects, shows the welcoming message and the "
     "ladder information; Options holds the settings, the chat switches, the private "
     "message log, the alert list and assisted hosting; Help shows this window and the "
     "About box.\n\n"
     "Right-click a player for private messages, profiles, friends and invitations; "
     "right-click a game for its description and your favourites."},
    {"License", 10,
     "Vid Urovu is free to use for playing the games of Zorvik Software.\n\n"
     "You may copy the lobby and give it to others, unchanged and free of charge. You may "
     "not sell it, nor change it and pass the changed copy on as the original.\n\n"
     "The lobby is provided as it is, without any warranty. Zorvik Software is not liable "
     "for any damage that comes from its use."},
    {"Thanks", 12,
     "Thanks to everyone who plays in the lobby, and to the players who tested each new "
     "version before it was released.\n\n"
     "Thanks to the moderators, who keep the lobby a friendly place in their own free "
     "time.\n\n"
     "And thanks to everyone who sent in ideas, bug reports and kind words."},
    {"Levels", 13,
     "Every account has a level. New accounts start as members; players who have helped "
     "the lobby may become wizards, and moderators look after the lobby and its rules.\n\n"
     "Your level decides which pictures you may choose for yourself in your profile; some "
     "are kept for wizards and moderators, so that other players can tell who to ask for "
     "help.\n\n"
     "Moderators may silence or remove players who break the Conduct Agreement."},
    {"Other Options", 14,
     "The Settings window (Options menu, or Ctrl+W) sets the chat's text colours and sizes, "
     "the sounds, which notices you see, and how private messages arrive.\n\n"
     "\"Turn Off Game Lobby Chat\" and \"Turn Off Private Messages\" silence the chat or "
     "private messages for a while. \"View Private Message Log\" shows the messages of this "
     "session.\n\n"
     "The settings are kept per player: every account on this computer has its own."},
    {"Conduct Agreement", 15,
     "By using the lobby you agree to the following:\n\n"
     "Be polite. No insults, threats, harassment or hateful language, in the chat, in "
     "private messages or in games.\n\n"
     "No flooding: do not repeat lines, type in capitals all the time or paste long texts "
     "into the chat.\n\n"
     "No cheating, and no leaving rated games on purpose to avoid a loss.\n\n"
     "Do not advertise, and do not ask other players for their passwords. Staff will never "
     "ask for yours.\n\n"
     "Follow the moderators' instructions. Players who break this agreement may be "
     "silenced, removed or banned."},
    {"Versions", 16, ""},
    {"About", 0, ""},
    {"Done", 0, ""},
};

// The label is made without a parent; the layout it is added to hands it to the window, which then
// owns it. Plain text format keeps Qt from reading markup into the text.
QLabel *namedLabel(const char *name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString copyrightLine()
{
    // The year is read when a window is built, so a window kept over New Year goes on showing the
    // old one.
    return QStringLiteral("Copyright \u00A9 %1 Zorvik Software").arg(QDate::currentDate().year());
}

} // namespace

// The Qt::Window flag makes this a separate top-level window although it has a parent; the parent
// still deletes it.
Thelp::Thelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Vid Urovu - Help File"));
    setMinimumWidth(573);
    resize(640, 440);
    auto *row = new QHBoxLayout(this);
    auto *column = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    label_caption = namedLabel("label_caption", QString());
    QFont bold = label_caption->font();
    bold.setPointSize(bold.pointSize() + 3);
    bold.setBold(true);
    label_caption->setFont(bold);
    right->addWidget(label_caption);
    pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("pages"));
    // The stretch of 1 gives the pages all spare height, so the caption above and the year below
    // stay at their own size.
    right->addWidget(pages, 1);
    label_year = namedLabel("label_year", copyrightLine());
    right->addWidget(label_year);

    for (const Topic &topic : topics) {
        const QString caption = QString::fromLatin1(topic.caption);
        auto *button = new QPushButton(caption);
        column->addWidget(button);
        // Rows without a page fill the two button pointers and skip the rest, so they are missing
        // from m_topics and showTopic() can't find them. A caption other than "About" lands in
        // button_done, so a third row with page 0 would take that pointer over.
        if (topic.page == 0) {
            (caption == QLatin1String("About") ? button_about : button_done) = button;
            continue;
        }
        button->setObjectName(QStringLiteral("topic%1").arg(topic.page));
        // showTopic() reads this number back to find the page, so it has to be the key used for
        // m_pages below. "Conduct Agreement" gets 15, which leads to the page named memo15.
        button->setProperty("tag", topic.page);
        auto *page = new QPlainTextEdit;
        page->setObjectName(QStringLiteral("memo%1").arg(topic.page));
        page->setReadOnly(true);
        page->setAccessibleName(caption);
        page->setPlainText(QString::fromLatin1(topic.text));
        pages->addWidget(page);
        m_pages.insert(topic.page, page);
        m_topics.append(button);
        // The caption is captured by value because the loop's own copy is gone by the time the
        // button is clicked.
        connect(button, &QPushButton::clicked, this, [this, caption] { showTopic(caption); });
    }
    // Both pointers are used without a test, so the table must keep its "About" row and another
    // row with page 0.
    button_about->setObjectName(QStringLiteral("button_about"));
    button_done->setObjectName(QStringLiteral("button_done"));
    connect(button_about, &QPushButton::clicked, this, &Thelp::aboutRequested);
    connect(button_done, &QPushButton::clicked, this, &QWidget::close);
    // The stretch comes after the last button, so the buttons stay together at the top when the
    // window grows.
    column->addStretch(1);
    row->addLayout(column);
    row->addLayout(right, 1);
    // Has to follow the loop, as it looks up m_topics and m_pages. It also gives label_caption its
    // first text.
    showTopic(QStringLiteral("Overview"));
}

void Thelp::setVersionsSource(std::function<QString()> source)
{
    m_versions = std::move(source);
    // Fills the page at once, so it is right even when the window is already open as the source
    // arrives.
    refreshVersions();
}

bool Thelp::showTopic(const QString &caption)
{
    // The match is exact, including case. "About" and "Done" give no button here either, so they
    // return false and leave the page and caption as they were.
    QPushButton *button = topicButton(caption);
    if (!button)
        return false;
    const int number = button->property("tag").toInt();
    // 16 is the number of the "Versions" row. The text is fetched again here because the catalogue
    // may have grown while the window stayed open.
    if (number == 16)
        refreshVersions();
    pages->setCurrentWidget(m_pages.value(number));
    label_caption->setText(button->text());
    return true;
}

QPlainTextEdit *Thelp::currentPage() const
{
    // Gives nullptr if the stack is empty; the widgets the constructor adds are all of this type,
    // so the cast holds for them.
    return qobject_cast<QPlainTextEdit *>(pages->currentWidget());
}

QPushButton *Thelp::topicButton(const QString &caption) const
{
    for (QPushButton *button : m_topics)
        if (button->text() == caption)
            return button;
    return nullptr;
}

void Thelp::showEvent(QShowEvent *event)
{
    // The text is renewed before the base class handles the event, so the window doesn't appear
    // with an old Versions page.
    refreshVersions();
    QWidget::showEvent(event);
}

void Thelp::refreshVersions()
{
    // Without a source the page stays empty; calling an empty std::function would throw. The
    // lookup of page 16 is not tested, so the table must keep a row with that number. Setting the
    // text also puts the page back to its top.
    if (m_versions)
        m_pages.value(16)->setPlainText(m_versions());
}

QString TAbout::version()
{
    const QString program = QCoreApplication::applicationVersion();
    // ZORVIK_LOBBY_VERSION has to be a string literal, since QStringLiteral takes nothing else.
    return program.isEmpty() ? QStringLiteral(ZORVIK_LOBBY_VERSION) : program;
}

TAbout::TAbout(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Zorvik Lobby - About"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Vid Urovu"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);

    // "Version " + the version + the build suffix, read as one line.
    auto *versionRow = new QHBoxLayout;
    // Without spacing the three labels join up: "Version " brings its own blank at the end and the
    // suffix ".4" follows the number directly.
    versionRow->setSpacing(0);
    versionRow->addStretch(1);
    versionRow->addWidget(new QLabel(QStringLiteral("Version ")));
    // The number has a label to itself, so label_version holds exactly what version() returns,
    // without the word before it or the suffix after it.
    label_version = namedLabel("label_version", version());
    versionRow->addWidget(label_version);
    versionRow->addWidget(new QLabel(buildSuffix()));
    versionRow->addStretch(1);
    v->addLayout(versionRow);

    label_year = namedLabel("label_year", copyrightLine());
    label_year->setAlignment(Qt::AlignCenter);
    v->addWidget(label_year);

    const QString site = LobbyConfig::instance().site;
    // One arg() call replaces both places marked %1, the link's target and its visible text. The
    // escaping keeps a quote or an ampersand in the configured address from breaking the markup.
    label_site = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()));
    label_site->setObjectName(QStringLiteral("label_site"));
    label_site->setTextFormat(Qt::RichText);
    label_site->setAlignment(Qt::AlignCenter);
    // Setting the flags by hand lets the link be reached with the keyboard as well as the mouse.
    label_site->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label_site->setAccessibleName(QStringLiteral("Zorvik web site"));
    // QLabel doesn't open links by itself unless told to; it emits linkActivated, and the link
    // goes through Shell from there.
    connect(label_site, &QLabel::linkActivated, this,
            [](const QString &link) { Shell::openLink(link); });
    v->addWidget(label_site);

    image_community = new QPushButton;
    image_community->setObjectName(QStringLiteral("image_community"));
    image_community->setFlat(true);
    image_community->setCursor(Qt::PointingHandCursor);
    image_community->setIcon(LobbyPictures::communityPicture());
    image_community->setIconSize(LobbyPictures::size(LobbyPictures::List::Community));
    image_community->setToolTip(QStringLiteral("Visit the Zorvik community"));
    image_community->setAccessibleName(QStringLiteral("Visit the Zorvik community"));
    // The community address is read at the click, while the site's address above was read when the
    // window was built.
    connect(image_community, &QPushButton::clicked, this,
            [] { Shell::openLink(LobbyConfig::instance().community); });
    v->addWidget(image_community, 0, Qt::AlignCenter);

    button_ok = new QPushButton(QStringLiteral("OK"));
    button_ok->setObjectName(QStringLiteral("button_ok"));
    button_ok->setDefault(true);
    // Closing only hides the window, so the pointer Help keeps stays good for the next time.
    connect(button_ok, &QPushButton::clicked, this, &QWidget::close);
    v->addWidget(button_ok, 0, Qt::AlignCenter);
}
