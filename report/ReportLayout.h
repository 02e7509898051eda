// Layout: runs a report over its data and produces the page list.
//
// Order on the page: the page header at the top of every page, then on the
// first page the title, then the column header on every page; the body
// bands follow (group headers, detail rows with their sub-details, group
// footers, the summary) and the page footer sits at the bottom of every
// page.  A band that does not fit in what is left of a page moves whole to
// the next page; a band taller than an empty page is cut at the page's end.
#pragma once

#include "report/PageList.h"
#include "report/ReportModel.h"

namespace brindle::report {

// Lays the report out.  Before-print hooks run as the bands are placed and
// may change the report (heights and items stay changed, as designed).
PageList layoutReport(Report& report);

}  // namespace brindle::report
