// Two sample reports: an A4 sales listing that uses every band and item kind
// (two pages, a group with its running total, a sub-detail) and an 80 mm
// receipt.  The tests lay them out; brindle-report-sample writes them as
// PDF and PNG so they can be looked at.
#pragma once

#include "report/ReportModel.h"

namespace brindle::report::samples {

// Printed on every sample, so the output does not depend on the clock.
QDateTime sampleTime();

Report salesListing();
Report receipt80();

}  // namespace brindle::report::samples
