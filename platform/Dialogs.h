#pragma once
// Message boxes, the beep and modal forms.  Every screen shows them through
// dialogs(), so a test can install a scripted replacement that answers the
// questions, drives the modal forms and records what was shown.
#include <QString>

class QDialog;

namespace brindle::platform {

// The icon and standard caption of a message box.  Plain is the message
// without an icon, captioned with the program's title.
enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    MessageKind kind = MessageKind::Plain;
    QString text;
    QString caption;  // empty: the standard caption of the kind
    MessageButtons buttons = MessageButtons::Ok;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows the message modally and returns the button chosen.  Closing the
    // box with Escape or its close box answers Cancel, or No when there is
    // no Cancel button, or Ok for a box with only OK.
    virtual Answer message(const Message& message) = 0;
    // Shows the form modally and returns its result (QDialog::exec()).
    virtual int runModal(QDialog& dialog) = 0;
    virtual void beep() = 0;

    // Shorthands for the usual messages.
    void showMessage(const QString& text) { message({MessageKind::Plain, text, {}, MessageButtons::Ok}); }
    void information(const QString& text) { message({MessageKind::Information, text, {}, MessageButtons::Ok}); }
    void warning(const QString& text) { message({MessageKind::Warning, text, {}, MessageButtons::Ok}); }
    void error(const QString& text) { message({MessageKind::Error, text, {}, MessageButtons::Ok}); }
    // A question; OK/Cancel unless other buttons are given.
    Answer ask(const QString& text, MessageButtons buttons = MessageButtons::OkCancel,
               MessageKind kind = MessageKind::Confirmation)
    {
        return message({kind, text, {}, buttons});
    }
    // A message box with its own caption.
    Answer messageBox(const QString& text, const QString& caption, MessageKind kind,
                      MessageButtons buttons = MessageButtons::Ok)
    {
        return message({kind, text, caption, buttons});
    }
};

// The message boxes and forms of the desktop.
class DesktopDialogs : public Dialogs {
public:
    Answer message(const Message& message) override;
    int runModal(QDialog& dialog) override;
    void beep() override;
};

// The answer a message box gives when it is closed without a button.
Answer escapeAnswer(MessageButtons buttons);
// The standard caption of a kind ("Information", "Warning", "Error",
// "Confirm"; the application's display name for a plain message).
QString standardCaption(MessageKind kind);

// The process-wide dialogs: the desktop's unless a test has set others.
// setDialogs(nullptr) returns to the desktop's.
Dialogs& dialogs();
void setDialogs(Dialogs* replacement);

} // namespace brindle::platform
