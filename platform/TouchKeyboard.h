#pragma once
// An on-screen keyboard of large buttons for the touch screens: digits,
// letters, space, backspace, enter and a shift key that switches the
// letters between lower and upper case.  A key types into the target widget
// when one is set, otherwise into the widget holding the focus, exactly as a
// key press from the keyboard would (so enter presses the default button of
// a dialog).  The buttons never take the focus themselves.
//
// The number-pad layout has only the digits, "Back" and "Enter", for fields
// that take a number (the counter's cashier id).
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace brindle::platform {

class TouchKeyboard : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Full, NumberPad };

    explicit TouchKeyboard(QWidget* parent = nullptr, Layout layout = Layout::Full);

    void setTarget(QWidget* target) { target_ = target; }
    QWidget* target() const { return target_; }

    bool isShifted() const { return shifted_; }
    void setShifted(bool shifted);

    // The button of a key, by its text as shown unshifted ("a", "7"), or
    // "Space", "Back", "Enter", "Shift".
    QPushButton* button(const QString& key) const;

private:
    void press(const QString& key);

    QPointer<QWidget> target_;
    bool shifted_ = false;
    QList<QPushButton*> letterButtons_;
};

} // namespace brindle::platform
