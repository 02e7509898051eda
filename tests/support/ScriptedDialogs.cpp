#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

namespace brindle::testing {

using platform::Answer;
using platform::MessageButtons;

ScriptedDialogs::ScriptedDialogs()
{
    platform::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setDialogs(nullptr);
    for (const ScriptedAnswer& a : answers_)
        ADD_FAILURE() << "scripted answer never asked for: \"" << a.expectedText.toStdString() << '"';
    for (const ScriptedStep& s : steps_)
        ADD_FAILURE() << "scripted modal form never shown: " << s.expectedClass.toStdString();
}

ScriptedDialogs& ScriptedDialogs::answer(Answer answer, const QString& expectedText)
{
    answers_.push_back({answer, expectedText, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerAfter(std::function<void()> whileOpen, Answer answer,
                                              const QString& expectedText)
{
    answers_.push_back({answer, expectedText, std::move(whileOpen)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onModal(ModalStep step, const QString& expectedClass)
{
    steps_.push_back({std::move(step), expectedClass});
    return *this;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const ShownMessage& m : messages_)
        out << m.message.text;
    return out;
}

void ScriptedDialogs::clearRecord()
{
    messages_.clear();
    modalForms_.clear();
    beeps_ = 0;
}

Answer ScriptedDialogs::message(const platform::Message& m)
{
    Answer answer = Answer::Ok;
    if (m.buttons != MessageButtons::Ok) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: \"" << m.text.toStdString() << '"';
            answer = platform::escapeAnswer(m.buttons);
        } else {
            const ScriptedAnswer next = answers_.front();
            answers_.pop_front();
            if (next.whileOpen)
                next.whileOpen();
            if (!next.expectedText.isEmpty()) {
                EXPECT_EQ(m.text.toStdString(), next.expectedText.toStdString()) << "question text";
            }
            answer = next.answer;
            const bool offered = (answer == Answer::Ok && m.buttons == MessageButtons::OkCancel)
                || (answer == Answer::Cancel
                    && (m.buttons == MessageButtons::OkCancel || m.buttons == MessageButtons::YesNoCancel))
                || ((answer == Answer::Yes || answer == Answer::No)
                    && (m.buttons == MessageButtons::YesNo || m.buttons == MessageButtons::YesNoCancel));
            EXPECT_TRUE(offered) << "scripted answer is not a button of \"" << m.text.toStdString() << '"';
        }
    }
    messages_.push_back({m, answer});
    return answer;
}

int ScriptedDialogs::runModal(QDialog& dialog)
{
    const QString cls = QString::fromLatin1(dialog.metaObject()->className());
    modalForms_ << cls;
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected modal form: " << cls.toStdString();
        return QDialog::Rejected;
    }
    ScriptedStep next = std::move(steps_.front());
    steps_.pop_front();
    if (!next.expectedClass.isEmpty()) {
        EXPECT_EQ(cls.toStdString(), next.expectedClass.toStdString()) << "modal form class";
    }

    // As exec() does: modal, shown, active; but no event loop.
    const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.setResult(0);
    dialog.show();
    QApplication::setActiveWindow(&dialog);

    bool closed = false;
    int closedWith = 0;
    const QPointer<QDialog> alive(&dialog);  // a form may delete itself on close
    const auto connection = QObject::connect(&dialog, &QDialog::finished, [&](int r) {
        closed = true;
        closedWith = r;
    });
    const int stepResult = next.step(dialog);
    if (!alive)
        return closedWith;
    QObject::disconnect(connection);

    int result = stepResult;
    if (closed)
        result = closedWith;
    else if (dialog.isVisible())
        dialog.done(stepResult);
    dialog.setAttribute(Qt::WA_ShowModal, wasShowModal);
    return result;
}

void ScriptedDialogs::beep()
{
    ++beeps_;
}

} // namespace brindle::testing
