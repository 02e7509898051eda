/*
 * Builds the named widgets shared by the counter's forms. Each widget made here is owned by its Qt
 * parent, so callers do not delete it.
 */
#include "pos/forms/FormParts.h"

#include "shell/forms/FormParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace brindle::pos::forms {

QPushButton* touchButton(QWidget* parent, const char* name, const QString& caption, const QColor& colour)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(48);
    // A touch leaves the focus in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    if (colour.isValid())
        b->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
    return b;
}

QLineEdit* editField(QWidget* parent, const char* name, const QString& text, bool masked, int maxLength)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    // With 0 the field keeps Qt's own default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* field)
{
    // The grid must already be installed on a widget, because the label takes its parent from it.
    auto* label = new QLabel(caption, grid->parentWidget());
    shell::formparts::nameAfterCaption(label, field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

} // namespace brindle::pos::forms
