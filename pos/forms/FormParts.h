#pragma once
// The parts the counter's forms are built of, beside the shell's
// (shell/forms/FormParts.h, whose named labels they use): touch buttons that
// never take the focus, named edit fields, caption-and-field rows.
#include <QColor>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace brindle::pos::forms {

// A touch button named name, painted colour when one is given.
QPushButton* touchButton(QWidget* parent, const char* name, const QString& caption, const QColor& colour = {});
// An edit field; masked shows "*" for each character; maxLength 0 = none.
QLineEdit* editField(QWidget* parent, const char* name, const QString& text = {}, bool masked = false,
                     int maxLength = 0);
// A caption in column 0 and the field in column 1 of row; the field is
// named after its caption (shell::formparts::nameAfterCaption).
void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* field);

} // namespace brindle::pos::forms
