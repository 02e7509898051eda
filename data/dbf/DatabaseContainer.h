#pragma once
// The long field names of a table that belongs to a Visual FoxPro database
// container (.dbc), for the index expressions other programs wrote with
// them ("UPPER(customername)" over the field CUSTOMERNA of the file).
//
//   const auto names = dbf::longFieldNames(tablePath, layout);
//   // names[i]: the long name of layout.fields[i], empty when it has none
//
// A table of a container names it in its header's backlink (the 263 bytes
// after the field list): a path relative to the table's folder, with
// backslashes.  The container is itself a table (DBF format, memo file
// .dct) with one row per object: OBJECTID, PARENTID, OBJECTTYPE ("Table",
// "Field", ...), OBJECTNAME and a PROPERTY memo.  The table's row is the
// "Table" row named like the file (or whose properties name the file); its
// fields are the live "Field" rows whose PARENTID is that row's OBJECTID, in
// the order of the table's fields.  The container is only read, never
// written or locked.
//
// Nothing is returned (an empty vector) when the table names no container,
// the container cannot be found or read, or its rows do not match the
// table's fields one for one (their number, or the first letters of a short
// name and its long name): an expression with a long name then is not
// understood, which the index reports, rather than read against the wrong
// field.
#include "data/RecordLayout.h"

#include <string>
#include <vector>

namespace brindle::data::dbf {

std::vector<std::string> longFieldNames(const std::string& tablePath, const RecordLayout& layout);

// The container path a table file's header names (as stored, backslashes
// and all); empty when it names none.
std::string backlinkOf(const std::string& tablePath);

} // namespace brindle::data::dbf
