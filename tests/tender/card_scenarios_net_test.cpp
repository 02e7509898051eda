// The lane's card requests as a shop meets them, one table of scenarios run
// against each network provider's simulated terminal on its real transport
// (DPS XML, NITRO and SmartLink frames on loopback TCP, the NZ EFTPOS
// exchange folder with its client as a process of its own, SmartConnect
// through HTTPS), through the counter's "EFTPOS" key, the lane's real
// provider and the real EFTPOS tender screen, on the fake clock:
// {purchase, refund, part with cash-out, second part of a split} x
// {approved, declined, no result then a late approval, no result then let go
// by the cashier} x {the same screen, the screen closed and opened again,
// Cancel with a reversal}.
//
// The terminal keeps its own account of what it charged (approvals with
// their sign, less reversals).  Each row ends with that account against
// what the lane recorded, read back: the docket's header, its payment
// row's card money and cash-out, the till float, the sale journal, the
// approval hook (called with the approval before the docket is stamped)
// and the lane's ledger of card requests.  Where they differ the provider's
// protocol could not learn the result of an earlier request, and the row
// holds instead to what the cashier was told: the question before anything
// new went to the terminal, naming the request and its amount, or that the
// card stays charged; or to the ledger keeping the request.  The cashier
// answers a question from what the terminal shows (net_card_counter.h).
// A day of these rows at one lane is card_days_test.cpp's.
#include "card_rows.h"
#include "net_card_counter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace card_scenarios_net_test {

using namespace brindle::testing::card_rows;
using namespace brindle::testing::net_cards;

namespace {

using Param = std::tuple<std::string, Row>;

// Each row starts a lane and its counter, and a row without a result waits
// out the provider's give-up on the fake clock with the tender screen
// redrawn at every tick (DPS polls 1001 times): a second or two each.  To
// keep to the CI budget the table runs each cell once, the providers
// turning over the cells as the killed lanes' table does: the cell of kind
// k, result r and screen s goes to provider k + r + s of the turn below, or
// the next one after it that can run it, so that each provider meets every
// kind, every result and every screen; a cell none can run is listed once,
// skipped with its reason.  BRINDLE_CARD_TABLE_WHOLE=1 runs every cell
// against every provider.
std::vector<Param> rowsOver()
{
    const std::vector<std::string> providers = {"Dps", "Nitro", "SmartLink", "NzEftpos", "SmartConnect"};
    std::vector<Param> out;
    if (qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE")) {
        for (const std::string& p : providers)
            for (const Row& r : rows())
                out.push_back({p, r});
        return out;
    }
    // SmartConnect first: its approvals are on the same screen only.
    const std::vector<std::string> turn = {"SmartConnect", "Dps", "Nitro", "SmartLink", "NzEftpos"};
    for (const Row& r : rows()) {
        const std::size_t first = (std::size_t(r.kind) + std::size_t(r.result) + std::size_t(r.screen)) % turn.size();
        std::size_t t = first;
        while ((!cannot(turn[t], r).isEmpty() || costly(turn[t], r)) && (t + 1) % turn.size() != first)
            t = (t + 1) % turn.size();
        out.push_back({turn[t], r});
    }
    return out;
}

class CardScenariosNet : public ::testing::TestWithParam<Param> {};

TEST_P(CardScenariosNet, TerminalChargeIsWhatTheSaleRecordsOrTheCashierIsTold)
{
    const std::string& provider = std::get<0>(GetParam());
    const Row& row = std::get<1>(GetParam());
    if (const QString why = cannot(provider, row); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    NetCounter c(provider);
    NetRow(c, row).go();
}

INSTANTIATE_TEST_SUITE_P(Network, CardScenariosNet, ::testing::ValuesIn(rowsOver()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return rowName(std::get<0>(info.param), std::get<1>(info.param));
                         });

} // namespace

} // namespace card_scenarios_net_test
