// Dockets the random shop day (counter_day.h) found wrong, shrunk to the
// steps that show the fault, as the cashier keys them: each must now ring
// up with no fault.  Every case names the fault it caught.
#include "counter_day.h"

#include <gtest/gtest.h>

namespace shop_day_findings_test {

using namespace brindle::testing::counter_day;

const NamedDay kFindings[] = {
    // A combo component returned moves the stock by the units keyed (3)
    // while its line records the deal's units (2).
    {"ComboComponentReturnedMovesTheUnitsItsLineRecords", {{{refund("FRIES", 3)}, Pay::Card}}},
    {"ComboComponentBurgerReturnedMovesTheUnitsItsLineRecords", {{{refund("BURGER", 2)}, Pay::Cash}}},
    // A 0.00 item returned is recorded as sold.
    {"FreeItemReturnedByTouchButtonIsARefund", {{{buttonRefund("FREEBIE", 2)}, Pay::Cash}}},
    // "Item disc" on a refund line adds a second refund line, GST of the
    // wrong sign and no stock move.
    {"ItemDiscOnARefundLineDiscountsThatLine", {{{buttonRefund("PLAIN", 2), itemDisc(1, 50)}, Pay::Card}}},
    {"ItemDiscOnAGstFreeRefundLineDiscountsThatLine", {{{refund("NOGSTTEN", 2), itemDisc(1, 25)}, Pay::CashAndCard}}},
    {"ItemDiscOnARefundLineThenTheRefundVoided",
     {{{buttonRefund("TEN", 2), itemDisc(1, 43), voidItem(1)}, Pay::Cash}}},
    // "Item disc" on a combo component's line adds a line and keeps the old.
    {"ItemDiscOnAComboComponentLineDiscountsThatLine", {{{sell("BURGER"), itemDisc(1, 10)}, Pay::CashAndCard}}},
    // "Change item" on a set line writes GST 0.00.
    {"ChangeItemOnASetLineKeepsItsGst", {{{sell("SETB", 2), changeItem(1, 4)}, Pay::Card}}},
    {"ChangeItemOnASetRefundLineKeepsItsGst", {{{refund("SETA", 2, 5.26), changeItem(1, 3)}, Pay::CashAndCard}}},
    {"ChangeItemOnATypedSetLineKeepsItsGst", {{{sell("SETA", 1, 8.14), changeItem(1, 23)}, Pay::Card}}},
    // "Change item" on a price-break refund line keeps the old amount.
    {"ChangeItemOnAPriceBreakRefundLineRepricesIt", {{{refund("BREAK", 2), changeItem(1, 1)}, Pay::CashAndCard}}},
    // "Change item" on the deal's own line adds a line and keeps the old.
    {"ChangeItemOnADealLineChangesThatLine", {{{sell("DEAL", 2), changeItem(1, 5)}, Pay::Card}}},
    {"ChangeItemOnATypedDealLineChangesThatLine", {{{sell("DEAL", 3, 8.44), changeItem(1, 3)}, Pay::CashAndCard}}},
    // A price typed as 0.00 keeps the item's GST on the line.
    {"PriceTypedAsNothingCarriesNoGst", {{{sell("SPECPCT", 3, 0.0)}, Pay::CashAndCard}}},
    {"PriceTypedAsNothingOnASecondLineCarriesNoGst", {{{sell("BURGER"), sell("BURGER", 8, 0.0)}, Pay::CashAndCard}}},
    {"PackageTypedAsNothingCarriesNoGst", {{{sell("PACK", 1, 0.0)}, Pay::Card}}},
    // A unit returned on the docket that sold it gives back more than it
    // was charged there.
    {"SetMemberReturnedGivesBackWhatItWasCharged", {{{sell("SETB", 7, 2.55), refund("SETB", 2)}, Pay::CashAndCard}}},
    {"ReturnThenSaleAtATypedPriceGivesBackThatPrice", {{{refund("DEAL"), sell("DEAL", 1, 4.21)}, Pay::Cash}}},
    {"ReturnByButtonThenSaleAtNothingGivesBackNothing", {{{buttonRefund("GROUPED"), sell("GROUPED", 1, 0.0)}, Pay::Cash}}},
    {"ReturnAtATypedPriceOfUnitsSoldAtNothing", {{{sell("SERVICE", 15, 0.0), refund("SERVICE", 3, 2.52)}, Pay::CashAndCard}}},
    {"SetMemberReturnedByButtonBeforeItsSaleGivesBackWhatItWasCharged",
     {{{buttonRefund("SETA"), button("SETA", 3)}, Pay::CashAndCard}}},
    // A free item returned and the return voided: nothing moves.
    {"FreeItemReturnedThenTheReturnVoided", {{{buttonRefund("FREEBIE", 2), voidItem(1)}, Pay::Cash}}},
    // A card tender after a docket discount stores its payment row.
    {"DocketDiscountThenCardStoresItsPaymentRow", {{{button("PACK"), docketDisc(10, true)}, Pay::Card}}},
    // An "Item disc" refused for its limit leaves no line open for change:
    // the next entry is a line of its own.
    {"RefusedItemDiscLeavesTheLineAsItWas", {{{sell("PLAIN", 21), itemDisc(1, 50), refund("SETA")}, Pay::Card}}},
    {"RefundDocketDiscountThenCardStoresItsPaymentRow",
     {{{refund("BURGER", 2, 9.74), docketDisc(20, true)}, Pay::Card}}},
};

class ShopDayFindings : public ::testing::TestWithParam<NamedDay> {};

TEST_P(ShopDayFindings, RingsUpWithNoFault)
{
    expectNoFault(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Counter, ShopDayFindings, ::testing::ValuesIn(kFindings), nameOf);

} // namespace shop_day_findings_test
