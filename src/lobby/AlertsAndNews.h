#pragma once

#include "LobbySubsystem.h"

class AnnouncementForm;
class PanelDrag;
class QTimer;
class Talerts;
class Tenteredalert;

// Enter alerts, the news panel and tournament announcements.
class AlertsAndNews : public LobbySubsystem
{
    Q_OBJECT
public:
    explicit AlertsAndNews(const LobbyContext &context);

    // The windows the program made in its order; any not handed over are made when first
    // needed.
    void attachWindows(Tenteredalert *entered, Talerts *alertList);
    Talerts *alertsWindow();
    Tenteredalert *enteredAlertWindow();

    void Label6Click();
    void ViewAlertList1Click();
    void showenteredalert();
    void quarnNews(const QString &Text);
    void image_createannouncementClick();
    void button_createClick();
    void button_createcloseClick();
    void FlatButton2Click();
    void showannouncement(const QString &sender, const QString &body, quint32 color);
    // The catalogue named a room: the alert list offers it.
    void addAlertsGame(const QString &name);
    // The double-click on a room stops the news indicator.
    void stopNewsAnimation();
    void hideNews();

    AnnouncementForm *announcementForm() const { return announcementform; }
    PanelDrag *announcementDrag() const { return panel_createDrag; }

private:
    Talerts *alerts = nullptr;
    Tenteredalert *enteredalert = nullptr;
    AnnouncementForm *announcementform = nullptr;
    PanelDrag *panel_createDrag = nullptr;
    QTimer *newsAnimation = nullptr;
};
