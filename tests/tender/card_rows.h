#pragma once
// The rows the card scenario tables share: what the request is, how the
// terminal answers it and on which road of the tender screen, with the
// names the tables print for them.
#include <QString>

#include <ostream>
#include <string>

namespace brindle::testing::card_rows {

enum class Kind { Purchase, Refund, CashOut, SecondPart };
enum class Result { Approved, Declined, LateApproval, Released };
// CancelReversal: "Cancel" with a part paid or a request out, "Yes" to reverse.
enum class Screen { Same, Reopened, CancelReversal };

struct Row {
    Kind kind;
    Result result;
    Screen screen;
};

inline const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Purchase: return "Purchase";
    case Kind::Refund: return "Refund";
    case Kind::CashOut: return "CashOut";
    case Kind::SecondPart: return "SecondPart";
    }
    return "";
}

inline const char* resultName(Result r)
{
    switch (r) {
    case Result::Approved: return "Approved";
    case Result::Declined: return "Declined";
    case Result::LateApproval: return "LateApproval";
    case Result::Released: return "Released";
    }
    return "";
}

inline const char* screenName(Screen s)
{
    switch (s) {
    case Screen::Same: return "SameScreen";
    case Screen::Reopened: return "Reopened";
    case Screen::CancelReversal: return "CancelReversal";
    }
    return "";
}

inline void PrintTo(const Row& r, std::ostream* os)
{
    *os << kindName(r.kind) << '/' << resultName(r.result) << '/' << screenName(r.screen);
}

// The docket's goods, and what the tender screen is given: the card
// amount "To pinpad" is pressed with and the cash-out entered.
struct Amounts {
    double goods;
    QString card;
    QString cashOut;
};

inline Amounts amountsOf(Kind k)
{
    switch (k) {
    case Kind::Purchase: return {10, "10.00", {}};
    case Kind::Refund: return {-12.3, "-12.30", {}};
    case Kind::CashOut: return {10, "10.00", "20.00"};
    case Kind::SecondPart: return {20, "10.00", {}};   // the first part of 10.00 approved before it
    }
    return {};
}

// A row's name in the test's name: "<terminal>_<kind>_<result>_<screen>".
inline std::string rowName(const std::string& terminal, const Row& r)
{
    return terminal + "_" + kindName(r.kind) + "_" + resultName(r.result) + "_" + screenName(r.screen);
}

} // namespace brindle::testing::card_rows
