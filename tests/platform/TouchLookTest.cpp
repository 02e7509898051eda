#include "platform/TouchKeyboard.h"
#include "platform/TouchLook.h"

#include "support/QtPrinting.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace brindle::platform;

namespace {

// Makes window the active one and gives w the focus, as a click would.
void focus(QWidget& window, QWidget* w)
{
    QApplication::setActiveWindow(&window);
    w->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w);
}

QColor base(const QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

} // namespace

TEST(TouchLook, FormTurnsDimGreyWhenShown)
{
    QDialog form;
    QPalette p = form.palette();
    p.setColor(QPalette::Window, Qt::white);
    form.setPalette(p);
    touch::install(form);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white)) << "not before it is shown";
    form.show();
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(105, 105, 105));
    EXPECT_TRUE(form.autoFillBackground());
}

TEST(TouchLook, EditFieldsAreSkyBlueOnlyWhileFocused)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* user = new QLineEdit(&form);
    auto* spin = new QSpinBox(&form);
    auto* button = new QPushButton("OK", &form);
    layout->addWidget(user);
    layout->addWidget(spin);
    layout->addWidget(button);
    QPalette own = user->palette();
    own.setColor(QPalette::Base, QColor(250, 250, 200));  // a field with its own colour
    user->setPalette(own);
    touch::install(form);
    auto* late = new QLineEdit(&form);  // added after install
    layout->addWidget(late);
    form.show();
    const QColor normal = base(spin);
    const QColor sky(166, 202, 240);

    focus(form, user);
    EXPECT_EQ(base(user), sky);
    focus(form, spin);
    EXPECT_EQ(base(spin), sky);
    EXPECT_EQ(base(user), QColor(250, 250, 200)) << "its own colour comes back";
    focus(form, late);
    EXPECT_EQ(base(late), sky);
    EXPECT_EQ(base(spin), normal);
    focus(form, button);
    EXPECT_EQ(base(late), normal);
    EXPECT_NE(base(button), sky);
}

TEST(TouchLook, FormsWithoutTheLookKeepTheirColours)
{
    QDialog form;
    auto* edit = new QLineEdit(&form);
    (void)new QVBoxLayout(&form);
    form.layout()->addWidget(edit);
    QDialog touchForm;
    touch::install(touchForm);  // the highlighter exists, but not for form
    form.show();
    focus(form, edit);
    EXPECT_NE(base(edit), QColor(166, 202, 240));
}

TEST(TouchKeyboard, TypesIntoTheFocusedField)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* user = new QLineEdit(&form);
    auto* password = new QLineEdit(&form);
    auto* keyboard = new TouchKeyboard(&form);
    layout->addWidget(user);
    layout->addWidget(password);
    layout->addWidget(keyboard);
    form.show();

    focus(form, user);
    for (const char* k : {"1", "0", "0"})
        QTest::mouseClick(keyboard->button(k), Qt::LeftButton);
    focus(form, password);
    for (const char* k : {"t", "u", "Shift", "l", "v", "Shift", "e", "x", "Space", "9", "Back"})
        QTest::mouseClick(keyboard->button(k), Qt::LeftButton);
    EXPECT_EQ(user->text(), "100");
    EXPECT_EQ(password->text(), "tuLVex ");
    EXPECT_EQ(QApplication::focusWidget(), password) << "keys never take the focus";
    EXPECT_FALSE(keyboard->isShifted());
}

TEST(TouchKeyboard, EnterPressesTheDefaultButton)
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    auto* keyboard = new TouchKeyboard(&form);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    layout->addWidget(keyboard);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    form.show();
    focus(form, edit);
    QTest::mouseClick(keyboard->button("Enter"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST(TouchKeyboard, ShiftShowsUpperCaseAndATargetOverridesTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* focused = new QLineEdit(&window);
    auto* target = new QLineEdit(&window);
    auto* keyboard = new TouchKeyboard(&window);
    layout->addWidget(focused);
    layout->addWidget(target);
    layout->addWidget(keyboard);
    window.show();
    focus(window, focused);
    keyboard->setTarget(target);

    keyboard->setShifted(true);
    EXPECT_EQ(keyboard->button("q")->text(), "Q");
    EXPECT_EQ(keyboard->button("7")->text(), "7");
    QTest::mouseClick(keyboard->button("q"), Qt::LeftButton);
    EXPECT_EQ(target->text(), "Q");
    EXPECT_EQ(focused->text(), "");

    keyboard->setTarget(nullptr);
    QTest::mouseClick(keyboard->button("Shift"), Qt::LeftButton);
    EXPECT_EQ(keyboard->button("q")->text(), "q");
    QTest::mouseClick(keyboard->button("q"), Qt::LeftButton);
    EXPECT_EQ(focused->text(), "q");
}

TEST(TouchKeyboard, HasEveryLetterAndDigit)
{
    TouchKeyboard keyboard;
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_NE(keyboard.button(QString(QChar(c))), nullptr) << c;
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_NE(keyboard.button(QString(QChar(c))), nullptr) << c;
    for (const char* k : {"Space", "Back", "Enter", "Shift"}) {
        ASSERT_NE(keyboard.button(k), nullptr) << k;
        EXPECT_EQ(keyboard.button(k)->focusPolicy(), Qt::NoFocus);
    }
}
