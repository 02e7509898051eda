#pragma once
// Entry fields named after their captions, for screen readers and scripted
// checks, which find a field by its accessible role and name.  The forms lay
// a caption label beside or above each field (a form layout's label column,
// the cell to the left in a grid, the label before it in a row); once the
// program calls installFieldNames(), every window, as it shows, gives each
// entry field without an accessible name the text of that caption:
//
//     "Item Code/PLU :"  names the field  "Item Code/PLU"
//
// A field with no caption beside it, under captioned fields in the same
// column, continues the first of them ("Address line 2"); else it takes its
// placeholder text, else its tool tip, else the title of a group box in which
// it is the only field without a caption.  A name a form set itself is kept.  The naming runs after the window's own show
// handling, so a caption the form fills in as it opens counts.
#include <QString>
#include <QStringList>

class QWidget;

namespace brindle::platform {

// The accessible name a caption gives: without its shortcut mark and its
// closing colon ("&Date from :" gives "Date from").
QString captionName(const QString& caption);

// True for a widget a person types into or chooses in: a line edit, text
// edit, spin or date box, or combo box (not the line edit inside a spin or
// combo box, nor a table's cell editor).
bool isEntryField(const QWidget* w);

// The caption of the field as described above; empty when none is found.
QString fieldCaption(const QWidget* field);

// Names every entry field of window that has no accessible name yet, and
// every grid (a table view) by its caption or, without one, by the
// window's title.
void nameEntryFields(QWidget& window);

// Names the fields of every window as it shows, for the whole application.
// Idempotent.
void installFieldNames();

// What a screen reader would miss in window: one line per shown entry field
// without an accessible name ("ItemForm: QLineEdit PriceEdit"), and a line
// for the window itself when its title is empty, or was still empty when its
// own show handling had run, as the window mapped (with installFieldNames()).
QStringList unnamedParts(const QWidget& window);

// Names a screen reader would read but that do not tell the parts of
// window apart: one line per grid (table) shown without an accessible
// name, per name that two shown fields or grids share (whatever its letter
// case), and per field whose name is its own value (a list named after the
// entry it shows).
QStringList unclearNames(const QWidget& window);

// The name a screen reader reads for a field or grid: its accessible name,
// or, for a list box (which reads its entry as its name), its buddy label.
QString readName(const QWidget& part);

} // namespace brindle::platform
