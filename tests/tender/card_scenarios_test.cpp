// The lane's card requests as a shop meets them, one table of scenarios run
// against each simulated terminal on its real transport, through the
// counter's "EFTPOS" key, the lane's real provider and the real EFTPOS
// tender screen, on the fake clock:
// {purchase, refund, part with cash-out, second part of a split} x
// {approved, declined, no result then a late approval, no result then let go
// by the cashier} x {the same screen, the screen closed and opened again,
// "Cancel" with a reversal}.
// Each row checks that what the terminal charged (its approvals with their
// sign, less its reversals) is what the lane recorded, read back from the
// tables and files: the docket's TENDERED and tender kind, the payment row,
// the till float and the approval journal; that no request went out twice;
// and, where the terminal has no reversal, what the cashier is told
// (serial_card_counter.h).  A day of these rows at one lane is
// card_days_test.cpp's.
#include "serial_card_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace card_scenarios_test {

using namespace brindle::testing::card_rows;
using namespace brindle::testing::serial_cards;

namespace {

using Param = std::tuple<std::string, Row>;

class CardScenarios : public ::testing::TestWithParam<Param> {};

TEST_P(CardScenarios, TerminalChargeIsWhatTheSaleRecords)
{
    runRow(variantNamed(std::get<0>(GetParam())), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Serial, CardScenarios,
                         ::testing::Combine(::testing::Values("TwoWay", "TwoWay1", "Wolfstrike", "VXLink"),
                                            ::testing::ValuesIn(rows())),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return rowName(std::get<0>(info.param), std::get<1>(info.param));
                         });

} // namespace

} // namespace card_scenarios_test
