#pragma once

#include "LobbySubsystem.h"

class GamesCatalogue;
class TAbout;
class Thelp;

// The help and about windows, from the Help menu, the help button and the welcome page's
// "Read Conduct Agreement".
class Help : public LobbySubsystem
{
    Q_OBJECT
public:
    Help(const LobbyContext &context, const GamesCatalogue &catalogue);

    // The windows the program made in its order; made when first needed otherwise.
    void attachWindows(Thelp *help, TAbout *about);
    Thelp *helpWindow();
    TAbout *aboutWindow();

    void menu_helpClick();
    // The help window at the Conduct Agreement.
    void FlatButton1Click();
    void menu_aboutClick();

private:
    const GamesCatalogue &catalogue;
    Thelp *m_help = nullptr;
    TAbout *m_about = nullptr;
};
