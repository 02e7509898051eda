#pragma once
// The one label report: lays out single labels and label sheets from the
// layout table (LabelLayouts.h) and the looked-up items (LabelItems.h) as
// pages of the report layer, ready to print, preview or save.
//
//   LabelPages out = singleLabels(*member, lookup.stockItems(code, today), QStringLiteral("Label"));
//   report::printReport(out.pages, target);
//   if (!out.undrawnCodes.isEmpty()) dialogs().warning(undrawnBarcodeMessage(out.undrawnCodes));
//
// A single label is one page of exactly the label's size, one per item
// (no item, no page).  A sheet band prints three label columns from up to
// three queue rows, each column the item of its own row; the columns of a
// last band without rows of their own repeat the band's last item, so a
// band always prints three labels.  A row whose code matched no item prints
// an empty column.
//
// Bar codes: a code of 13 digits whose last digit is its EAN-13 check digit
// is drawn as stored.  Any other non-empty code (wrong check digit, fewer or
// more digits, letters) prints as its text, centred where the number under
// the bars would be, without bars, and is listed in undrawnCodes so the
// screen can say so once.
//
// Prices: the mask "$0.00"; the currency format "$#,##0.00"; the special
// line "Was  $20.00 now $18.00" (12 points) while the item is on special
// today.  Each is first rounded to cents as the till rounds it
// (pos::Money::cents), so a label shows the figure the till charges.
//
// Fitting a text: it prints in its box.  On a single label, a turned text
// (in these layouts each has the length of the label to itself) and a
// price that are longer than their box carry on away from their anchor up
// to the edge of the printable area, rather than being cut; no text starts
// off the printable area.  What is still too long is cut at the edge.
#include "labels/LabelItems.h"
#include "labels/LabelLayouts.h"
#include "report/PageList.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace brindle::labels {

struct LabelPages {
    report::PageList pages;
    QStringList undrawnCodes;   // stored codes printed without bars, each once
};

// True for 13 digits whose last is the EAN-13 (GS1 modulo 10) check digit
// of the first twelve.
bool drawableEan13(const QString& code);
// "The bar code ... is not a valid EAN-13 code: it prints as text without bars."
QString undrawnBarcodeMessage(const QStringList& codes);

// The price element's text of a member for an item.
QString priceText(PriceRule rule, const LabelItem& item);
QString maskedPrice(double amount);     // "$0.00"
QString currencyPrice(double amount);   // "$#,##0.00"

LabelPages singleLabels(const LabelMember& member, const std::vector<LabelItem>& items, const QString& title);

// rowItems: the item of each queue row in queue order (nullopt: no item has
// the row's code).
LabelPages sheetLabels(const SheetLayout& sheet, const std::vector<std::optional<LabelItem>>& rowItems,
                       const QString& title);

}  // namespace brindle::labels
