#pragma once
// The screens the lane's menus open.  The shell's menus open screens that
// live in the folders above it through openers (shell/SetupScreenOpeners.h,
// shell/SaleScreenOpener.h, shell/EndOfDayOpener.h, and the pickers and
// companion screens each folder installs); this object sets every one of
// them for the program while it lives and removes them when it goes.  The
// program makes one before its main menu; the forms walk test makes its own,
// so it opens the screens exactly as the menus do.
#include <functional>
#include <memory>

namespace brindle::platform {
class Paths;
}
namespace brindle::payment {
class EftposProvider;
}

namespace brindle::app {

class ProgramScreens {
public:
    // accessLevel: the access level of the cashier logged on at the main
    // menu, read when the stock hub opens.
    ProgramScreens(const platform::Paths& paths, payment::EftposProvider& eftpos, std::function<int()> accessLevel);
    ~ProgramScreens();
    ProgramScreens(const ProgramScreens&) = delete;
    ProgramScreens& operator=(const ProgramScreens&) = delete;

private:
    struct Counter;
    std::unique_ptr<Counter> counter_;
};

} // namespace brindle::app
