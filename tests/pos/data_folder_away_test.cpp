// The counter while the data folder is away (a share gone): every command
// says what failed and leaves the counter standing, none lets the data
// layer's error out of it, and no money is taken.
#include "blocked_docket.h"
#include "fixture_shop.h"
#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/SaleCompletionFlow.h"
#include "support/FakePrinters.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace data_folder_away_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// The data folder renamed away while it lives.
struct FolderAway {
    explicit FolderAway(QString dir) : dir(std::move(dir)) { away = QDir().rename(this->dir, this->dir + ".away"); }
    ~FolderAway()
    {
        if (away)
            QDir().rename(dir + ".away", dir);
    }
    QString dir;
    bool away = false;
};

} // namespace

// Caught: with the data folder gone, the journal of a docket paid on another
// lane read as "none there", and the tender keys opened a tender.
TEST(DataFolderAway, NoCounterCommandLetsTheDataErrorOutOrTakesMoney)
{
    struct Road {
        const char* name;
        std::function<void(FixtureShop&, CounterSession&)> take;
    };
    FakeDocketScreens screens;
    const auto life = [&](CounterSession& c, LineCommands& l) { return DocketLifeCycle(c, l, screens); };
    const Road roads[] = {
        {"Cash key", [](FixtureShop&, CounterSession& c) { SaleCompletionFlow(c).TenderKey(TenderCode::Cash); }},
        {"Other tenders", [](FixtureShop&, CounterSession& c) { SaleCompletionFlow(c).SaveSale(); }},
        {"Open drawer", [](FixtureShop&, CounterSession& c) { SaleCompletionFlow(c).OpenDrawerKey(); }},
        {"Hold", [&](FixtureShop&, CounterSession& c) { LineCommands l(c); life(c, l).SmthBtn1Click(); }},
        {"Release", [&](FixtureShop&, CounterSession& c) { LineCommands l(c); life(c, l).ReleaseSale(); }},
        {"Clear docket", [&](FixtureShop&, CounterSession& c) { LineCommands l(c); life(c, l).ClearDocket(); }},
        {"Review", [&](FixtureShop&, CounterSession& c) { CounterReview(c, screens).ReviewSale(false); }},
        {"Sell", [](FixtureShop&, CounterSession& c) { sellAtCounter(c, "PLAIN", "1"); }},
        {"Close", [](FixtureShop&, CounterSession& c) { c.FormClose(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        std::optional<FolderAway> away;
        takeRoadOnABlockedDocket(
            [&](FixtureShop& shop, double) {
                away.emplace(shop.dataDir);
                ASSERT_TRUE(away->away);
            },
            [&](FixtureShop& shop, CounterSession& counter) {
                try {
                    road.take(shop, counter);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "let out: " << e.what();
                }
            },
            // Whether the docket was paid on another lane cannot be told:
            // no money is taken for it.
            [&](FixtureShop& shop, CounterSession&, double slip) {
                away.reset();
                EXPECT_EQ(paymentRowCount(SaleRecords(shop.dataDir, 1), slip), 0);
            });
    }
}

// Caught: the data folder going while the cashier logged on let the data
// layer's error out of the logon (the password table read, the security
// log's row written): the lane stopped instead of saying why.
TEST(DataFolderAway, ALogonWhileTheFolderGoesIsRefusedAndSaysWhy)
{
    struct Case {
        const char* name;
        bool beforeTheLookUp;   // else before the logon's row is written
        QString (*said)(const QString&);
    };
    const Case cases[] = {
        {"before the cashier is looked up", true, AccessText::usersUnreadable},
        {"before the logon is written to the security log", false, AccessText::logonNotRecorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        std::optional<FolderAway> away;
        QString label;
        shop.fakes.prompts.onLogon([&](CashierLogon& rules, QString&) {
            if (c.beforeTheLookUp)
                away.emplace(shop.dataDir);
            rules.idChanged("101");
            if (!c.beforeTheLookUp)
                away.emplace(shop.dataDir);
            const bool on = rules.logOn();
            label = rules.label;
            return on;
        });
        auto counter = std::make_unique<CounterSession>(*shop.paths, 1, false, shop.fakes.seams());
        try {
            counter->FormActivate();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "let out: " << e.what();
        }
        ASSERT_TRUE(away && away->away);
        EXPECT_FALSE(counter->bLoggedOn);
        EXPECT_TRUE(label.startsWith(c.said({}))) << label.toStdString();
    }
}

} // namespace data_folder_away_test
