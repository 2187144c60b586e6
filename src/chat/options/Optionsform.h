#pragma once

#include "LobbySettings.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>

class ColorButton;
class OnOffToggle;
class PictureButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;

// The Options window. Created once and only shown and hidden; it edits one LobbyOptions value
// and says through optionsChanged each time that value changes, so the rest of the lobby keeps
// its own copy and never reads the controls. It does not own the views it restyles, nor the
// main window whose layout it resets: it is handed the views and says through signals what the
// main window must do.
class TOptions : public QDialog
{
    Q_OBJECT
public:
    // What "Restore" gives the main window, and what "Reset Lobby Location Settings" gives it.
    static constexpr int restoredPanelTop = 258;
    static constexpr int restoredPanelLeftside1 = 232;
    static constexpr QRect restoredBounds{3, 2, 800, 591};
    static constexpr QRect resetLobbyBounds{3, 2, 772, 561};

    explicit TOptions(QWidget *parent = nullptr);

    // The settings file that Done and "Reset PM Location Settings" write to.
    void setInifilepath(const QString &path) { m_inifilepath = path; }
    QString inifilepath() const { return m_inifilepath; }

    // The views the three combo boxes act on: the chat views that take the text size, the
    // lists and boxes that take the info boxes size, and all that take the typeface.
    void setTargets(const QList<QWidget *> &textSizeViews, const QList<QWidget *> &boxSizeViews,
                    const QList<QWidget *> &fontViews);

    // Sets the toggle whose component name is name (without regard to case) to value, 0 off
    // and anything else on, and redraws it; optionsChanged follows when that changed the
    // value. False when there is no such toggle.
    bool setimage(const QString &name, int value);
    // The toggle's tag: 1 on, 0 off; -1 when no toggle has that name.
    int tag(const QString &name) const;

    bool flashfriends1() const;
    bool pmalert1() const;
    bool pmsound1() const;
    bool sentwithenter1() const;
    bool pmlog() const;
    bool lobbyalerts() const;
    bool lobbyalertssound() const;
    bool acceptinvites1() const;
    bool tourneyalert1() const;
    bool lobbychat1() const;
    bool updates() const;
    // The item of radiogroup_show: 0 all, 1 friends only, 2 none, -1 no choice.
    int showChoice() const;
    quint32 textColor() const;
    quint32 actionColor() const;

    // The values loaded after a login: every control is set, then the sizes and the typeface
    // are applied to the views. Unlike the font box, the stored typeface is applied even when
    // it is not an installed font; an empty one leaves the fonts alone. optionsChanged follows
    // once, with the value as the controls show it (a choice past the last is the last).
    void applySettings(const LobbyOptions &options);
    // The value the window holds, which its controls show.
    const LobbyOptions &options() const { return m_options; }
    LobbyOptions currentOptions() const { return m_options; }

signals:
    // A write to the settings file failed; the text says which file.
    void errorReported(const QString &message);
    void optionToggled(const QString &name, int tag);
    // Any option changed: by the user, by setimage, by applySettings or by Restore.
    void optionsChanged(const LobbyOptions &options);
    // Restore: the main window takes these bounds and panel sizes.
    void restoreLayoutRequested(int panelTop, int panelLeftside1, const QRect &bounds);
    void resetLobbyLocationRequested(const QRect &bounds);
    // The defaults were written; the main window takes them as its current positions.
    void pmPositionsReset(const PmPositions &positions);
    // The user wants to see and edit their own profile.
    void profileRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void image_flashfriends1Click(OnOffToggle *toggle);
    void radiogroup_showChange(int choice, bool checked);
    void colorChange(quint32 LobbyOptions::*field, quint32 color);
    void textsizeChange();
    void boxtextsizeChange();
    void combo_fontsChange();
    void changetextsize();
    void changeboxtextsize();
    void changefonts();
    void button_doneClick();
    void button_restoreClick();
    void button_resetpmClick();
    void button_resetlobbylocationClick();
    void button_editClick();

    int toggleIndex(const QString &name) const;
    void setToggle(int index, bool on);
    void setShowChoice(int choice);
    void takeText(QString LobbyOptions::*field, const QComboBox *combo);
    void publishIfChanged(const LobbyOptions &before);
    LobbyOptions valuesShown() const;
    void applyPointSize(const QString &sizeText, const QList<QPointer<QWidget>> &views);
    void applyFamily(const QString &family);

    QString m_inifilepath;
    LobbyOptions m_options;
    // Set while code moves the controls to m_options, so their signals are not taken as edits.
    bool m_updatingControls = false;
    QList<OnOffToggle *> m_toggles;
    QGroupBox *radiogroup_show;
    QButtonGroup *m_showButtons;
    ColorButton *textcolor;
    ColorButton *actioncolor;
    QComboBox *textsize;
    QComboBox *boxtextsize;
    QComboBox *combo_fonts;
    PictureButton *button_edit;
    PictureButton *button_done;
    PictureButton *button_restore;
    QPushButton *button_resetpm;
    QPushButton *button_resetlobbylocation;

    QList<QPointer<QWidget>> m_textSizeViews;
    QList<QPointer<QWidget>> m_boxSizeViews;
    QList<QPointer<QWidget>> m_fontViews;
};
