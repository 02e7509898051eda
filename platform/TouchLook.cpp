#include "platform/TouchLook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace brindle::platform::touch {

namespace {

const char* const kHighlightProperty = "brindleTouchFocus";

class DimGreyFilter : public QObject {
public:
    using QObject::QObject;

    static void paint(QWidget& form)
    {
        QPalette p = form.palette();
        p.setColor(QPalette::Window, kFormColour);
        form.setPalette(p);
        form.setAutoFillBackground(true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            paint(*static_cast<QWidget*>(watched));
        return false;
    }
};

// The edit field a focused widget belongs to: the widget itself, or the spin
// or combo box whose inner line edit it is; null for anything else.
QWidget* editField(QWidget* w)
{
    if (!w)
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->isEditable())
        return combo;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
        return spin;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? combo : nullptr;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
        || qobject_cast<QAbstractSpinBox*>(w))
        return w;
    return nullptr;
}

// True when some ancestor (or w itself) asked for the focus highlight.
bool wantsHighlight(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (w->property(kHighlightProperty).toBool())
            return true;
    return false;
}

// Follows the application's focus and colours the edit fields of the forms
// that asked for it.  The field's own palette is kept and put back.
class FocusHighlighter : public QObject {
public:
    FocusHighlighter()
        : QObject(qApp)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusHighlighter::focusChanged);
    }

private:
    void focusChanged(QWidget* old, QWidget* now)
    {
        QWidget* from = editField(old);
        QWidget* to = editField(now);
        if (from == to)
            return;
        if (from && from == lit_) {
            from->setPalette(saved_);
            lit_ = nullptr;
        }
        if (to && wantsHighlight(to)) {
            if (lit_)
                lit_->setPalette(saved_);
            saved_ = to->palette();
            QPalette p = to->palette();
            p.setColor(QPalette::Base, kFocusColour);
            to->setPalette(p);
            lit_ = to;
        }
    }

    QPointer<QWidget> lit_;
    QPalette saved_;
};

} // namespace

void paintDimGrey(QWidget& form)
{
    form.installEventFilter(new DimGreyFilter(&form));
    if (form.isVisible())
        DimGreyFilter::paint(form);
}

void highlightFocusedEdits(QWidget& form)
{
    static QPointer<FocusHighlighter> highlighter;
    if (!highlighter)
        highlighter = new FocusHighlighter;  // owned by the application
    form.setProperty(kHighlightProperty, true);
}

void install(QWidget& form)
{
    paintDimGrey(form);
    highlightFocusedEdits(form);
}

} // namespace brindle::platform::touch
