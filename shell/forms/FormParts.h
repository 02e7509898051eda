#pragma once
// Small pieces the utility screens share: named labels, buttons and the
// result list, and letting the window repaint during a long run (save,
// restore, packing, re-index work on the window thread and take no input
// meanwhile).
#include "platform/FieldNames.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace brindle::shell::formparts {

inline QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Names field after its caption: the caption's label points at the field
// (its buddy) and the field's accessible name is the caption's text without
// the shortcut mark and the closing colon ("Item Code/PLU :" names it
// "Item Code/PLU"), so screen readers and scripted checks find it.
inline void nameAfterCaption(QLabel* caption, QWidget* field)
{
    caption->setBuddy(field);
    field->setAccessibleName(platform::captionName(caption->text()));
}

// The list of what became of each file or table.
inline QListWidget* resultList(QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QStringLiteral("FileList"));
    l->setMinimumHeight(80);
    return l;
}

inline void keepWindowPainting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace brindle::shell::formparts
