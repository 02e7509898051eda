#include "platform/FieldNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTextEdit>

#include <functional>

namespace brindle::platform {

namespace {

const char* const kUntitledAtShow = "brindleUntitledAtShow";

// The text of a label that can caption a field: a QLabel with text that is
// not a picture, and shown, or hidden with a field that is hidden
// (fieldHidden): a caption and its field shown only in some modes.
QString labelText(const QLayoutItem* item, bool fieldHidden)
{
    if (!item)
        return {};
    const auto* label = qobject_cast<const QLabel*>(item->widget());
    if (!label || (label->isHidden() && !fieldHidden))
        return {};
    return label->text().trimmed();
}

bool holdsField(const QLayoutItem* item)
{
    if (!item)
        return false;
    if (const QWidget* w = item->widget())
        return isEntryField(w);
    return false;
}

// The layout that holds item directly, searched from layout down; index
// receives the item's place in it.
QLayout* holderOf(QLayout* layout, const QLayoutItem* item, int* index)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* child = layout->itemAt(i);
        if (child == item) {
            *index = i;
            return layout;
        }
        if (QLayout* inner = child->layout())
            if (QLayout* found = holderOf(inner, item, index))
                return found;
    }
    return nullptr;
}

// The caption to the left of the cell at row and column of a grid, up to
// the nearest field on that row; empty when there is none.
QString captionLeftOf(QGridLayout* grid, int row, int column, bool fieldHidden)
{
    for (int c = column - 1; c >= 0; --c) {
        QLayoutItem* item = grid->itemAtPosition(row, c);
        if (holdsField(item))
            break;
        if (QString text = labelText(item, fieldHidden); !text.isEmpty())
            return text;
    }
    return {};
}

// The caption beside the item at index of layout, or empty.
QString captionInLayout(QLayout* layout, int index, bool fieldHidden)
{
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        int row = -1;
        QFormLayout::ItemRole role{};
        form->getItemPosition(index, &row, &role);
        if (row < 0 || role != QFormLayout::FieldRole)
            return {};
        if (QString text = labelText(form->itemAt(row, QFormLayout::LabelRole), fieldHidden); !text.isEmpty())
            return text;
        // A field without a caption under captioned fields continues the
        // first of them, as in a grid: "Address line 2".
        int line = 1;
        for (int top = row - 1; top >= 0 && holdsField(form->itemAt(top, QFormLayout::FieldRole)); --top) {
            ++line;
            if (const QString text = labelText(form->itemAt(top, QFormLayout::LabelRole), fieldHidden);
                !text.isEmpty())
                return captionName(text) + QStringLiteral(" line %1").arg(line);
        }
        return {};
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (QString text = captionLeftOf(grid, row, column, fieldHidden); !text.isEmpty())
            return text;
        // A field without a caption of its own under a field continues the
        // nearest field above that has one, or the caption over the column's
        // first field (an address's second and third lines): "Physical
        // address line 2".
        int line = 1;
        int top = row - 1;
        for (; top >= 0 && holdsField(grid->itemAtPosition(top, column)); --top) {
            ++line;
            if (const QString text = captionLeftOf(grid, top, column, fieldHidden); !text.isEmpty())
                return captionName(text) + QStringLiteral(" line %1").arg(line);
        }
        const QString over = top >= 0 ? labelText(grid->itemAtPosition(top, column), fieldHidden) : QString();
        if (over.isEmpty() || line == 1)
            return over;
        return captionName(over) + QStringLiteral(" line %1").arg(line);
    }
    if (qobject_cast<QBoxLayout*>(layout)) {
        for (int i = index - 1; i >= 0; --i) {
            QLayoutItem* item = layout->itemAt(i);
            if (holdsField(item))
                break;
            if (const QString text = labelText(item, fieldHidden); !text.isEmpty())
                return text;
        }
    }
    return {};
}

// The caption beside field in the layouts of its parent, from the innermost
// layout that holds it outwards (a code box in a row with its picker button
// takes the row's caption).
QString layoutCaption(const QWidget* field)
{
    const QWidget* parent = field->parentWidget();
    if (!parent || !parent->layout())
        return {};
    QLayout* top = parent->layout();
    std::function<const QLayoutItem*(QLayout*)> find = [&](QLayout* l) -> const QLayoutItem* {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* child = l->itemAt(i);
            if (child->widget() == field)
                return child;
            if (QLayout* inner = child->layout())
                if (const QLayoutItem* found = find(inner))
                    return found;
        }
        return nullptr;
    };
    const QLayoutItem* item = find(top);
    while (item) {
        int index = -1;
        QLayout* holder = holderOf(top, item, &index);
        if (!holder)
            return {};
        if (const QString text = captionInLayout(holder, index, field->isHidden()); !text.isEmpty())
            return text;
        if (holder == top)
            return {};
        item = holder;   // a layout is its own item in its parent layout
    }
    return {};
}

// The text of a label in the field's window that names the field its buddy.
QString buddyCaption(const QWidget* field)
{
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field && !label->text().trimmed().isEmpty())
            return label->text().trimmed();
    return {};
}

// The title of the group box that holds the field, when the field is the
// only one in it without a caption of its own (a printer's list above its
// captioned "Selected printer is" box).
QString groupCaption(const QWidget* field)
{
    for (const QWidget* w = field->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        const auto* group = qobject_cast<const QGroupBox*>(w);
        if (!group)
            continue;
        int uncaptioned = 0;
        for (const QWidget* child : group->findChildren<QWidget*>())
            if (isEntryField(child) && buddyCaption(child).isEmpty() && layoutCaption(child).isEmpty())
                ++uncaptioned;
        return uncaptioned == 1 ? group->title().trimmed() : QString();
    }
    return {};
}

// Name one field, or one grid, from its caption (below).
void nameField(QWidget& w);
void nameGrid(QWidget& grid);
bool isGrid(const QWidget* w);

class FieldNamer : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || showing_.contains(watched))
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        if (w->isWindow()) {
            // The window's own show handling first (its filters and show
            // event), so captions it fills in as it opens are read.  Qt
            // delivers the show event before it maps the window and tells
            // a screen reader the window is there, so a title the show
            // handling gives is in time; a window still untitled after it
            // is announced without one.
            QPointer<QWidget> window(w);
            showing_.insert(watched);
            QCoreApplication::sendEvent(watched, event);
            showing_.remove(watched);
            if (!window)
                return true;
            window->setProperty(kUntitledAtShow, window->windowTitle().trimmed().isEmpty());
            nameEntryFields(*window);
            return true;
        }
        // A field shown later in a window already open (a panel shown).
        if (w->accessibleName().isEmpty() && w->window()->isVisible()) {
            if (isEntryField(w))
                nameField(*w);
            else if (isGrid(w))
                nameGrid(*w);
        }
        return false;
    }

private:
    QSet<QObject*> showing_;
};

} // namespace

QString captionName(const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    name = name.simplified();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

bool isEntryField(const QWidget* w)
{
    if (!w)
        return false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p))
            return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
           || qobject_cast<const QPlainTextEdit*>(w);
}

QString fieldCaption(const QWidget* field)
{
    if (QString text = buddyCaption(field); !text.isEmpty())
        return text;
    if (QString text = layoutCaption(field); !text.isEmpty())
        return text;
    // The edit inside a compound box (a code box with its buttons) takes
    // the caption of the box.
    if (const QWidget* box = field->parentWidget();
        box && !box->isWindow() && !qobject_cast<const QGroupBox*>(box) && box->parentWidget())
        if (QString text = layoutCaption(box); !text.isEmpty())
            return text;
    if (const auto* edit = qobject_cast<const QLineEdit*>(field); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (!field->toolTip().isEmpty())
        return field->toolTip();
    return groupCaption(field);
}

namespace {

// A list box reads its entry as its name on this desktop, so a screen
// reader names it by its buddy label: the caption label beside it becomes
// its buddy when it has none.
void makeCaptionTheBuddy(QWidget& field, const QString& caption)
{
    if (!qobject_cast<QComboBox*>(&field) || !field.parentWidget())
        return;
    for (QLabel* label : field.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == &field)
            return;
        if (!label->buddy() && label->text().trimmed() == caption) {
            label->setBuddy(&field);
            return;
        }
    }
}

void nameField(QWidget& w)
{
    if (const QString caption = fieldCaption(&w); !caption.isEmpty()) {
        w.setAccessibleName(captionName(caption));
        makeCaptionTheBuddy(w, caption);
    }
}

// A grid (a table of rows) is named by its caption as a field is, else by
// its window's title: the one list of a window is that window's list.
void nameGrid(QWidget& grid)
{
    QString caption = fieldCaption(&grid);
    if (caption.isEmpty())
        caption = grid.window()->windowTitle();
    if (!caption.trimmed().isEmpty())
        grid.setAccessibleName(captionName(caption));
}

bool isGrid(const QWidget* w) { return qobject_cast<const QTableView*>(w) != nullptr; }

} // namespace

void nameEntryFields(QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty())
            continue;
        if (isEntryField(w))
            nameField(*w);
        else if (isGrid(w) && w->window() == &window)
            nameGrid(*w);
    }
}

void installFieldNames()
{
    static QPointer<FieldNamer> namer;
    if (!namer && qApp) {
        namer = new FieldNamer(qApp);
        qApp->installEventFilter(namer);
    }
}

QStringList unnamedParts(const QWidget& window)
{
    const QString form = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                        : window.objectName();
    QStringList parts;
    if (window.windowTitle().trimmed().isEmpty())
        parts << form + QStringLiteral(": no window title");
    else if (window.property(kUntitledAtShow).toBool())
        parts << form + QStringLiteral(": no window title when it showed");
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!isEntryField(w) || !w->isVisibleTo(&window) || w->window() != &window)
            continue;
        if (w->accessibleName().trimmed().isEmpty())
            parts << form + QStringLiteral(": ") + QString::fromLatin1(w->metaObject()->className())
                         + QLatin1Char(' ') + w->objectName();
    }
    return parts;
}

QString readName(const QWidget& part)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&part));
    if (!iface)
        return part.accessibleName().trimmed();
    QString name = iface->text(QAccessible::Name).trimmed();
    // A list box reads its entry as its name on this desktop; a screen
    // reader then names it by the label that is its buddy.
    if (name.isEmpty() || name == iface->text(QAccessible::Value).trimmed()) {
        const auto labels = iface->relations(QAccessible::Label);
        if (!labels.isEmpty() && labels.first().first)
            if (const QString label = captionName(labels.first().first->text(QAccessible::Name)); !label.isEmpty())
                name = label;
    }
    return name;
}

QStringList unclearNames(const QWidget& window)
{
    const QString form = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                        : window.objectName();
    const auto describe = [](const QWidget* w) {
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    };
    QStringList parts;
    QMap<QString, QStringList> byName;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisibleTo(&window))
            continue;
        const bool grid = qobject_cast<const QTableView*>(w) != nullptr;
        if (!grid && !isEntryField(w))
            continue;
        const QString name = readName(*w);
        if (name.isEmpty()) {
            if (grid)
                parts << form + QStringLiteral(": grid ") + describe(w) + QStringLiteral(" has no name");
            continue;
        }
        byName[name.toCaseFolded()] << describe(w);
        QString value;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            value = edit->text();
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            value = combo->currentText();
        if (!value.trimmed().isEmpty() && value.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            parts << form + QStringLiteral(": ") + describe(w) + QStringLiteral(" is named by its value \"")
                         + name + u'"';
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (it.value().size() > 1)
            parts << form + QStringLiteral(": \"") + it.key() + QStringLiteral("\" names ")
                         + it.value().join(QStringLiteral(", "));
    return parts;
}

} // namespace brindle::platform
