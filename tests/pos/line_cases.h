#pragma once
// The case table of docket-line postings, shared by the tests of both
// roads onto a docket (the keyed entry and the button sale): each row is
// one kind of posting (mode × refund × manual/automatic × tax exempt ×
// combo × added/new line) with what the keyed road and what the button
// road write for it.  The two columns differ only where the roads differ
// on purpose (pos/LineRules.h lists where).
//
// Amounts of every row: a charge of 10.00 for 2 units with its GST G; at
// the combo price 3 units of 2.00; a line already on the docket holds 1
// unit for 5.00 with GST G/2.  (The counter itself no longer adds a refund
// to a sale line: it writes the refund a line of its own; the rows of a
// refund added to a sale are the line rules' own.)
#include "pos/LineRules.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brindle::testing {

inline constexpr double kCharge = 10.00;
inline constexpr double kG = 10.00 * 15 / 115;   // GST content of 10.00
inline constexpr double kQty = 2;
inline constexpr double kComboAmount = 6.00;
inline constexpr double kComboUnits = 3;
inline constexpr double kOldNet = 5.00;
inline constexpr double kOldGst = kG / 2;
inline constexpr double kOldQty = 1;
// A line is charged to the cent: a tax-exempt line's charge less its GST
// is rounded.
inline double cent(double amount) { return pos::Money::dollars(pos::Money::cents(amount)); }

struct LineExpect {
    double netPrice;
    std::optional<double> gstAmt;   // nullopt: the line's GST is left as it was
    double noItems;
    bool writesTime;
};

struct LineCaseRow {
    const char* name;
    bool refund, manual, taxExempt, gstOff, combo, added, changing;
    LineExpect keyed;
    LineExpect button;

    pos::LineCase lineCase(pos::PostingPath path) const
    {
        return {path, refund, manual, taxExempt, gstOff, combo, added, changing};
    }
    // The amounts each road hands over: the keyed entry's charge is already
    // negative in a manual refund; the button sale's is always unit price ×
    // quantity.
    pos::LineAmounts amounts(pos::PostingPath path) const
    {
        const double charge = path == pos::PostingPath::Keyed && refund && manual ? -kCharge : kCharge;
        pos::LineAmounts a{charge, kG, kQty, kComboAmount, kComboUnits, 0, 0, 0};
        if (added) {
            a.oldNet = kOldNet;
            a.oldGst = kOldGst;
            a.oldQuantity = kOldQty;
        }
        return a;
    }
};

//                  name                    ref    man    exempt gstOff combo  added  chg
inline const std::vector<LineCaseRow> kLineCases = {
    {"SaleNew",                     false, false, false, false, false, false, false,
     {10.00, kG, 2, true},                     {10.00, kG, 2, false}},
    {"SaleNewManual",               false, true,  false, false, false, false, false,
     {10.00, kG, 2, true},                     {10.00, kG, 2, false}},
    {"SaleNewTaxExempt",            false, false, true,  false, false, false, false,
     {cent(10.00 - kG), 0.0, 2, true},               {10.00, 0.0, 2, false}},
    // Mend: a GST-free item's button line carried GST the header left out.
    {"SaleNewGroupWithoutGst",      false, false, false, true,  false, false, false,
     {10.00, 0.0, 2, true},                    {10.00, 0.0, 2, false}},
    {"SaleAtComboPrice",            false, false, false, false, true,  false, false,
     {6.00, kG, 3, true},                      {6.00, kG, 3, false}},
    {"SaleAtComboPriceTaxExempt",   false, false, true,  false, true,  false, false,
     {cent(6.00 - kG), 0.0, 3, true},                {6.00, 0.0, 3, false}},
    {"SaleAdded",                   false, false, false, false, false, true,  false,
     {15.00, kOldGst + kG, 3, true},           {15.00, kOldGst + kG, 3, false}},
    // The line joined was keyed exempt too: an entry joins no line of another exemption.
    {"SaleAddedTaxExempt",          false, false, true,  false, false, true,  false,
     {cent(15.00 - kG), std::nullopt, 3, true},      {15.00, 0.0, 3, false}},
    {"SaleAddedWhileChanging",      false, false, false, false, false, true,  true,
     {10.00, kG, 2, true},                     {15.00, kOldGst + kG, 3, false}},
    {"RefundNew",                   true,  false, false, false, false, false, false,
     {-10.00, -kG, 2, true},                   {-10.00, -kG, 2, false}},
    {"RefundNewManual",             true,  true,  false, false, false, false, false,
     {-10.00, -kG, 2, true},                   {-10.00, -kG, 2, false}},
    // Mend: a tax-exempt refund gives back what the tax-exempt sale charged.
    {"RefundNewTaxExempt",          true,  false, true,  false, false, false, false,
     {-cent(10.00 - kG), 0.0, 2, true},            {-10.00, 0.0, 2, false}},
    {"RefundNewManualTaxExempt",    true,  true,  true,  false, false, false, false,
     {-cent(10.00 - kG), 0.0, 2, true},            {-10.00, 0.0, 2, false}},
    {"RefundNewGroupWithoutGst",    true,  false, false, true,  false, false, false,
     {-10.00, 0.0, 2, true},                   {-10.00, 0.0, 2, false}},
    {"RefundAddedToSale",           true,  false, false, false, false, true,  false,
     {-5.00, kOldGst - kG, -1, true},          {-5.00, kOldGst - kG, 3, false}},
    {"RefundAddedToSaleManual",     true,  true,  false, false, false, true,  false,
     {-5.00, kOldGst - kG, -1, true},          {-5.00, kOldGst - kG, 3, false}},
    {"RefundAddedWhileChanging",    true,  false, false, false, false, true,  true,
     {-10.00, -kG, 2, true},                   {-5.00, kOldGst - kG, 3, false}},
    // Mend: a manual refund at the combo price is negative like any refund.
    {"RefundAtComboPriceManual",    true,  true,  false, false, true,  false, false,
     {-6.00, -kG, 3, true},                    {-10.00, -kG, 3, false}},
};

// A docket line as the counter wrote it holds the values of a column of
// the table.
inline void expectLineValues(const pos::DocketLine& l, const LineExpect& e)
{
    EXPECT_NEAR(l.netPrice, e.netPrice, 1e-9);
    if (e.gstAmt) {
        EXPECT_NEAR(l.gstAmt, *e.gstAmt, 1e-9);
    }
    EXPECT_EQ(l.noItems, e.noItems);
    EXPECT_EQ(!l.timeStr.isEmpty(), e.writesTime);
}

// The row of that name.
inline const LineCaseRow& caseRow(const char* name)
{
    for (const LineCaseRow& r : kLineCases)
        if (r.name == std::string(name))
            return r;
    throw std::out_of_range(name);
}

} // namespace brindle::testing
