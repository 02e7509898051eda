#pragma once
// Small helpers the set-up forms build their widgets with: every control
// gets the object name its handlers and the tests know it by.
#include "data/forms/ColumnBoxes.h"
#include "shell/forms/FormParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace brindle::shell::forms {

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A push button that is never the dialog's default by focus alone.
inline QPushButton* button(QWidget* parent, const QString& caption, const char* name)
{
    QPushButton* b = formparts::button(parent, name, caption);
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit* box(QWidget* parent, const char* name) { return named(new QLineEdit(parent), name); }

inline QLineEdit* box(QWidget* parent, const char* name, int maxLength)
{
    QLineEdit* e = box(parent, name);
    e->setMaxLength(maxLength);
    return e;
}

// A text box bound to a column of a table: it takes no more than the column
// holds (data/forms/ColumnBoxes.h).
inline QLineEdit* box(QWidget* parent, const char* name, const QString& table, const QString& column)
{
    QLineEdit* e = box(parent, name);
    data::forms::fitToColumn(e, table, column);
    return e;
}

} // namespace brindle::shell::forms
