#pragma once
// The eight quantity and weight price labels: one 102 mm label per print,
// fed portrait and read as a landscape label, every text turned a quarter
// turn.  One member per label stock (Brother QL DK-11240, Dymo 99014), kind
// (quantity or weight) and layout (with or without the long description).
//
//   const PriceLabelMember* m = findPriceLabelMember(setup.formClassName(stock, withLongDesc));
//   QStringList lines = longDescription(dataFolder, label.matCode, m->longLines);
//   LabelPages out = priceLabelPages(*m, label, lines);
//   report::printReport(out.pages, target);
//
// Boxes follow the single labels' convention (LabelLayouts.h): x, y is the
// unturned box's corner on the portrait page, turned about its anchor.  A
// label whose item has no bar code prints without the symbol; a stored
// code that is not a drawable EAN-13 prints as text and is listed in
// undrawnCodes.
#include "labels/LabelLayouts.h"
#include "labels/PriceLabelSetup.h"

#include <QStringList>
#include <vector>

namespace brindle::labels {

struct LabelPages;

struct PriceLabelMember {
    const char* className;
    const char* unit;
    PriceLabelKind kind;
    PriceLabelStock stock;
    int longLines;   // 0, or the number of long-description lines (5; 4 on the Dymo weight label)
    double pageWidth, pageLength;
    TextBox description, name, address;
    TextBox packedCaption, packed, useCaption, use;
    TextBox priceCaption, priceLine, totalCaption, total, amountCaption, amount;
    BarcodeBox barcode;
    TextBox lines[5];

    report::PageSetup pageSetup() const;
};

const std::vector<PriceLabelMember>& priceLabelMembers();
// nullptr when no member has the class name.
const PriceLabelMember* findPriceLabelMember(const QString& className);

// One label page of the member for the label's content; longLines are the
// item's long description (ignored by members without one).
LabelPages priceLabelPages(const PriceLabelMember& member, const PriceLabelContent& label,
                           const QStringList& longLines);

}  // namespace brindle::labels
