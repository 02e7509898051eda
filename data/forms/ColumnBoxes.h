#pragma once
// Entry boxes bound to a table's column take no more text than the column
// holds, so what a person types is stored as typed (the table layer refuses
// longer text; see Field in data/Table.h).  The width comes from the table
// catalogue (data/catalogue), looked up by table and column name, once for
// every form:
//
//     auto* code = new QLineEdit(this);
//     data::forms::fitToColumn(code, "JXSupp.DBF", "SUPPCODE");   // maxLength 10
//
// A line edit and an editable combo box get the width as their maxLength; a
// plain or rich text box (a memo bound to a text column) takes no character
// beyond it.  A table or column the catalogue lacks, or one that holds no
// text, is a mistake in the form: Q_ASSERT says so in a debug build, and
// the box is left as it was.
#include <QString>

class QWidget;

namespace brindle::data::forms {

// Sets box's longest text to the catalogue's width of table's column and
// returns that width (0 when the column has none).  table as
// schema::findTable takes it ("Materials.DBF" or "MATERIALS").
int fitToColumn(QWidget* box, const QString& table, const QString& column);

} // namespace brindle::data::forms
