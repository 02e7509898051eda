#include "data/forms/ColumnBoxes.h"

#include "data/catalogue/Catalogue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

namespace brindle::data::forms {

namespace {

// A text box with no maxLength of its own: a change that leaves more than
// width characters is taken back to the first width, the cursor at its end.
template <typename Box>
void limitTextBox(Box* box, int width)
{
    QObject::connect(box, &Box::textChanged, box, [box, width] {
        const QString text = box->toPlainText();
        if (text.size() <= width)
            return;
        const QSignalBlocker quiet(box);
        box->setPlainText(text.left(width));
        QTextCursor end = box->textCursor();
        end.movePosition(QTextCursor::End);
        box->setTextCursor(end);
    });
}

} // namespace

int fitToColumn(QWidget* box, const QString& table, const QString& column)
{
    const int width = schema::textWidth(table.toStdString(), column.toStdString());
    Q_ASSERT_X(width > 0, "fitToColumn", qPrintable(table + QLatin1Char('.') + column + " holds no text"));
    if (width <= 0 || !box)
        return width;
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setMaxLength(width);
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->setMaxLength(width);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        limitTextBox(plain, width);
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        limitTextBox(rich, width);
    return width;
}

} // namespace brindle::data::forms
