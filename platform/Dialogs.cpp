#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace brindle::platform {

Answer escapeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return Answer::Ok;
    case MessageButtons::YesNo:
        return Answer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        break;
    }
    return Answer::Cancel;
}

QString standardCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirm");
    case MessageKind::Plain:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

Answer DesktopDialogs::message(const Message& m)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (m.kind) {
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    case MessageKind::Plain:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (m.buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MessageButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, m.caption.isEmpty() ? standardCaption(m.kind) : m.caption, m.text, buttons, parent);
    box.setEscapeButton(m.buttons == MessageButtons::YesNo ? QMessageBox::No
                        : m.buttons == MessageButtons::Ok  ? QMessageBox::Ok
                                                           : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return escapeAnswer(m.buttons);
    }
}

int DesktopDialogs::runModal(QDialog& dialog)
{
    return dialog.exec();
}

void DesktopDialogs::beep()
{
    QApplication::beep();
}

namespace {
Dialogs* g_dialogs = nullptr;
}

Dialogs& dialogs()
{
    if (g_dialogs)
        return *g_dialogs;
    static DesktopDialogs desktop;
    return desktop;
}

void setDialogs(Dialogs* replacement)
{
    g_dialogs = replacement;
}

} // namespace brindle::platform
