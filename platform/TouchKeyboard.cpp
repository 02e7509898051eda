#include "platform/TouchKeyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace brindle::platform {

namespace {

const char* const kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
const char* const kKeyProperty = "touchKey";

} // namespace

TouchKeyboard::TouchKeyboard(QWidget* parent, Layout layout)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    QFont font = this->font();
    font.setPointSize(14);
    font.setBold(true);

    auto makeButton = [&](const QString& key, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(48, 48);
        b->setFont(font);
        b->setProperty(kKeyProperty, key);
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
        return b;
    };

    if (layout == Layout::NumberPad) {
        // 7 8 9 / 4 5 6 / 1 2 3 / 0 Back Enter, as a calculator's keys.
        const char* const pad[] = {"789", "456", "123"};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const QString key = QString(QLatin1Char(pad[r][c]));
                grid->addWidget(makeButton(key, key), r, c);
            }
        grid->addWidget(makeButton(QStringLiteral("0"), QStringLiteral("0")), 3, 0);
        grid->addWidget(makeButton(QStringLiteral("Back"), QStringLiteral("Back")), 3, 1);
        grid->addWidget(makeButton(QStringLiteral("Enter"), QStringLiteral("Enter")), 3, 2);
        return;
    }
    // Each row is two grid columns per key, the lower rows shifted by one
    // column like a real keyboard.
    for (int r = 0; r < 4; ++r) {
        const QString row = QString::fromLatin1(kRows[r]);
        const int indent = r < 2 ? 0 : r - 1;
        for (int c = 0; c < row.size(); ++c) {
            QPushButton* b = makeButton(row.mid(c, 1), row.mid(c, 1));
            grid->addWidget(b, r, indent + 2 * c, 1, 2);
            if (row[c].isLetter())
                letterButtons_ << b;
        }
    }
    grid->addWidget(makeButton(QStringLiteral("Back"), QStringLiteral("Back")), 2, 19, 1, 2);
    grid->addWidget(makeButton(QStringLiteral("Enter"), QStringLiteral("Enter")), 3, 16, 1, 4);
    QPushButton* shift = makeButton(QStringLiteral("Shift"), QStringLiteral("Shift"));
    shift->setCheckable(true);
    grid->addWidget(shift, 4, 0, 1, 4);
    grid->addWidget(makeButton(QStringLiteral("Space"), QString()), 4, 4, 1, 14);
}

QPushButton* TouchKeyboard::button(const QString& key) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property(kKeyProperty).toString() == key)
            return b;
    return nullptr;
}

void TouchKeyboard::setShifted(bool shifted)
{
    shifted_ = shifted;
    if (QPushButton* shift = button(QStringLiteral("Shift")))
        shift->setChecked(shifted);
    for (QPushButton* b : letterButtons_) {
        const QString key = b->property(kKeyProperty).toString();
        b->setText(shifted ? key.toUpper() : key);
    }
}

void TouchKeyboard::press(const QString& key)
{
    if (key == QLatin1String("Shift")) {
        setShifted(!shifted_);
        return;
    }
    QWidget* receiver = target_ ? target_.data() : QApplication::focusWidget();
    if (!receiver)
        return;

    int code;
    QString text;
    if (key == QLatin1String("Back")) {
        code = Qt::Key_Backspace;
    } else if (key == QLatin1String("Enter")) {
        code = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (key == QLatin1String("Space")) {
        code = Qt::Key_Space;
        text = QStringLiteral(" ");
    } else {
        text = shifted_ ? key.toUpper() : key;
        code = key[0].isDigit() ? Qt::Key_0 + key[0].digitValue() : Qt::Key_A + (key[0].unicode() - 'a');
    }
    const Qt::KeyboardModifiers mods = shifted_ && key[0].isLetter() && key.size() == 1 ? Qt::ShiftModifier
                                                                                        : Qt::NoModifier;
    QKeyEvent down(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(receiver, &down);
    QKeyEvent up(QEvent::KeyRelease, code, mods, text);
    QApplication::sendEvent(receiver, &up);
}

} // namespace brindle::platform
