#pragma once
// Deletes that run as one ordered plan from a journal in the data folder:
// the customer delete (CustomerDelete.h) and the job card delete
// (jobs/JobDelete.h) share the journal, the run and the row steps of
// data/DeletePlan.h; the wait cursor here is theirs.
#include "data/DeletePlan.h"

namespace brindle::customers {

using data::DeleteOutcome;
using data::JournalPlan;
using data::JournalStep;
using data::DeletePlanJournal;
using data::deleteRecords;
using data::packUnlessHeld;
using data::rowsWithValue;
using data::runJournalled;

// The hourglass while a delete runs (nothing without a window system).
class DeleteWaitCursor {
public:
    DeleteWaitCursor();
    ~DeleteWaitCursor();
    DeleteWaitCursor(const DeleteWaitCursor&) = delete;
    DeleteWaitCursor& operator=(const DeleteWaitCursor&) = delete;

private:
    bool set_ = false;
};

} // namespace brindle::customers
