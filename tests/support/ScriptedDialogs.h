#pragma once
// Scripted message boxes and modal forms for tests.  While an object lives
// it is the process-wide platform::dialogs():
//
// - every message and beep is recorded;
// - a message with only an OK button is answered OK by itself;
// - a question takes the next scripted answer; a question nobody scripted
//   fails the test and is closed as by Escape;
// - a form run modally is shown (so its show event runs, without an event
//   loop) and handed to the next scripted step, which can click its buttons
//   with QTest and returns the result to give when the step leaves the form
//   open; a form that closed itself during the step gives its own result.
//   A form nobody scripted fails the test and gives Rejected.
// - scripted answers or steps left unused when the object dies fail the test.
#include "platform/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace brindle::testing {

struct ShownMessage {
    platform::Message message;
    platform::Answer answer;
};

class ScriptedDialogs : public platform::Dialogs {
public:
    using ModalStep = std::function<int(QDialog&)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The answer to the next question; when expectedText is not empty the
    // question must have exactly that text.
    ScriptedDialogs& answer(platform::Answer answer, const QString& expectedText = {});
    // The same, after whileOpen has run while the question is open (another
    // lane's write between a question and its answer).
    ScriptedDialogs& answerAfter(std::function<void()> whileOpen, platform::Answer answer,
                                 const QString& expectedText = {});
    // The step for the next modal form; when expectedClass is not empty the
    // form must be of that class (its metaObject()->className()).
    ScriptedDialogs& onModal(ModalStep step, const QString& expectedClass = {});

    // What was shown, in order.
    const std::vector<ShownMessage>& messages() const { return messages_; }
    QStringList texts() const;
    const QStringList& modalForms() const { return modalForms_; }
    int beeps() const { return beeps_; }
    // Forgets what was shown so far (not the script).
    void clearRecord();
    // Every scripted answer and modal step has been used.
    bool scriptDone() const { return answers_.empty() && steps_.empty(); }

    platform::Answer message(const platform::Message& message) override;
    int runModal(QDialog& dialog) override;
    void beep() override;

private:
    struct ScriptedAnswer {
        platform::Answer answer;
        QString expectedText;
        std::function<void()> whileOpen;
    };
    struct ScriptedStep {
        ModalStep step;
        QString expectedClass;
    };
    std::deque<ScriptedAnswer> answers_;
    std::deque<ScriptedStep> steps_;
    std::vector<ShownMessage> messages_;
    QStringList modalForms_;
    int beeps_ = 0;
};

} // namespace brindle::testing
