/*
 * Opens the help and about windows and brings them in front of the lobby. Menu, button and welcome
 * page clicks end in a slot that fetches its window through helpWindow() or aboutWindow(), which
 * make a missing one and register it through attachWindows().
 */
#include "Help.h"

#include "GamesCatalogue.h"
#include "HelpWindows.h"
#include "LobbyUi.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QPushButton>

namespace {
void bringUp(QWidget *shown, QWidget *main)
{
    WindowPlacement::keepOnScreenOf(shown, main);
    shown->show();
    shown->raise();
    shown->activateWindow();
}
} // namespace

Help::Help(const LobbyContext &context, const GamesCatalogue &catalogue)
    : LobbySubsystem(context), catalogue(catalogue)
{
    connect(ui.menu_help, &QAction::triggered, this, &Help::menu_helpClick);
    connect(ui.button_help, &QPushButton::clicked, this, &Help::menu_helpClick);
    connect(ui.FlatButton1, &QPushButton::clicked, this, &Help::FlatButton1Click);
    connect(ui.menu_about, &QAction::triggered, this, &Help::menu_aboutClick);
}

void Help::attachWindows(Thelp *help, TAbout *about)
{
    // The first window attached stays: a second one is ignored, so aboutRequested is connected
    // once.
    if (help && !m_help) {
        m_help = help;
        // The lambda asks the catalogue at each call, so the page shows lines that came in since.
        m_help->setVersionsSource([this] { return catalogue.versionsPage(); });
        connect(m_help, &Thelp::aboutRequested, this, &Help::menu_aboutClick);
    }
    if (about && !m_about)
        m_about = about;
}

Thelp *Help::helpWindow()
{
    if (!m_help)
        attachWindows(new Thelp(window), nullptr);
    return m_help;
}

TAbout *Help::aboutWindow()
{
    if (!m_about)
        attachWindows(nullptr, new TAbout(window));
    return m_about;
}

void Help::menu_helpClick()
{
    bringUp(helpWindow(), window);
}

void Help::FlatButton1Click()
{
    helpWindow()->showTopic(QStringLiteral("Conduct Agreement"));
    bringUp(helpWindow(), window);
}

void Help::menu_aboutClick()
{
    bringUp(aboutWindow(), window);
}
