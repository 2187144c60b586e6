#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// "Vid Urovu - Help File": a column of topic buttons and one page area. Each topic brings its
// page ("memo" + the topic's number) to the front and copies its caption into label_caption.
class Thelp : public QWidget
{
    Q_OBJECT
public:
    explicit Thelp(QWidget *parent = nullptr);

    // The text of the Versions page, asked for each time the window is shown.
    void setVersionsSource(std::function<QString()> source);
    // Brings the page of the topic button with that caption to the front ("Overview",
    // "Conduct Agreement", ...); false when no topic has that caption.
    bool showTopic(const QString &caption);

    // The page "memo" + number, or nullptr.
    QPlainTextEdit *page(int number) const { return m_pages.value(number); }
    QPlainTextEdit *currentPage() const;
    QPushButton *topicButton(const QString &caption) const;

    QLabel *label_caption;
    QLabel *label_year;
    QStackedWidget *pages;
    QPushButton *button_about = nullptr;
    QPushButton *button_done = nullptr;

signals:
    void aboutRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshVersions();

    QHash<int, QPlainTextEdit *> m_pages;
    QList<QPushButton *> m_topics;
    std::function<QString()> m_versions;
};

// "Zorvik Lobby - About": the lobby's version, the year, the web site and the community page.
class TAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TAbout(QWidget *parent = nullptr);

    // The lobby's version as the self-update compares it.
    // The program's version when it set one, else the version of this build.
    static QString version();
    // The build suffix shown after it.
    static QString buildSuffix() { return QStringLiteral(".4"); }

    QLabel *label_version;
    QLabel *label_year;
    QLabel *label_site;
    QPushButton *image_community;
    QPushButton *button_ok;
};
