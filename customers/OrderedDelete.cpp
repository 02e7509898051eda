/*
 * Holds the wait cursor for the lifetime of one object, so leaving the scope by return or
 * exception restores it.
 */
#include "customers/OrderedDelete.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace brindle::customers {

DeleteWaitCursor::DeleteWaitCursor()
    : set_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (set_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

// Qt stacks override cursors, so this must pop only when the constructor pushed.
DeleteWaitCursor::~DeleteWaitCursor()
{
    if (set_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace brindle::customers
