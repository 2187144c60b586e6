#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <memory>

class QMessageBox;

class QWidget;

// Every modal message box and Yes/No question of the lobby goes through here, so tests can
// answer them and nothing blocks a test run.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A message box with an OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // A confirmation box; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;

    // The prompts in use: message boxes unless a test installed its own.
    static Prompts &current();
    // Installs other prompts (not owned); nullptr goes back to message boxes.
    static void install(Prompts *prompts);

    static void showMessage(QWidget *parent, const QString &text)
    {
        current().message(parent, text);
    }
    static bool askYesNo(QWidget *parent, const QString &text)
    {
        return current().confirm(parent, text);
    }

    // The box the lobby shows for a message (OK) or a question (Yes and No), its text plain.
    static std::unique_ptr<QMessageBox> makeBox(QWidget *parent, const QString &text,
                                                bool question);
};

// Answers prompts without showing anything and remembers what was asked.
class RecordingPrompts : public Prompts
{
public:
    RecordingPrompts() { install(this); }
    // Uninstalls itself only while it is the one in use, so replacing one recorder with
    // another in either order leaves the newer one answering.
    ~RecordingPrompts() override
    {
        if (&current() == this)
            install(nullptr);
    }

    void message(QWidget *, const QString &text) override { messages << text; }
    bool confirm(QWidget *, const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }

    QStringList messages;
    QStringList questions;
    // Answers in the order of the questions; once they run out, answer.
    QList<bool> answers;
    bool answer = true;
};
