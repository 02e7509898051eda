#pragma once
// A price-list run's plan as its journal holds it.
//
//   QByteArray bytes = encodeRunPlan(plan);                 // written under kRunJournalMark
//   RunPlan again = decodeRunPlan(bytes, kRunJournalMark);   // DataError when damaged
//
// A run's plan names some twenty columns for each of up to a few hundred
// thousand items, and the journal is written and synced before the run
// writes a row: the columns stand once, in a table at the head, and each
// value is written in as few bytes as it needs (texts in UTF-8, whole
// numbers as variable-length integers, dates as day numbers).
//
// Journals of the build before (kRunJournalMarkBefore) are still read, so
// that a run it left cut short is completed.
#include "pricelists/PriceRun.h"

#include <QByteArray>

namespace brindle::pricelists {

inline const QByteArray kRunJournalMark = QByteArrayLiteral("BRPLRUN4");
inline const QByteArray kRunJournalMarkBefore = QByteArrayLiteral("BRPLRUN3");

QByteArray encodeRunPlan(const RunPlan& plan);
// mark: the one the journal carried (either of the two above).
RunPlan decodeRunPlan(const QByteArray& payload, const QByteArray& mark);

} // namespace brindle::pricelists
