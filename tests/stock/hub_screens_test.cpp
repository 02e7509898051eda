// The program's screen factory behind the hub's buttons: the screens this
// folder builds open with the caption and item the command hands on, and a
// screen without an opener answers that it is not built.
#include "stock/forms/HubScreens.h"

#include "stock/LongDescriptions.h"
#include "stock/PriceChange.h"
#include "stock/StockHub.h"
#include "stock/forms/LongDescForm.h"
#include "stock/forms/UpdatePricesForm.h"
#include "stock_fixture.h"

#include <QPlainTextEdit>
#include "shell/HelpFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace hub_screens_test {

TEST(HubScreens, TheProgramsFactoryOpensThePriceChangeAndTheLongDescription)
{
    StockShop shop;
    StockHub hub(shop.dataDir(), shop.request());
    hub.FormActivate(StockHub::Activation::FirstShow);
    ASSERT_TRUE(hub.locateMatCode("CHEESE"));
    shop.dialogs.onModal([&](QDialog& d) {
        auto* f = qobject_cast<forms::TLongDescForm*>(&d);
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_EQ(f->windowTitle(), "Long description for : Cheddar");
            f->Memo1->setPlainText("Aged twelve months");
            f->AcceptClick();
        }
        return int(QDialog::Accepted);
    });
    forms::openHubScreen(HubScreen::LongDescription, hub, nullptr);
    EXPECT_EQ(readLongDescEntry(shop.dataDir(), 1, "CHEESE").lines, QStringList{"Aged twelve months"});

    shop.dialogs.onModal([&](QDialog& d) {
        auto* f = qobject_cast<forms::TUpdatePricesForm*>(&d);
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_EQ(f->windowTitle(), PriceChangeText::Caption);
        }
        return int(QDialog::Rejected);
    });
    forms::openHubScreen(HubScreen::UpdatePrices, hub, nullptr);

    forms::openHubScreen(HubScreen::Help, hub, nullptr);
    ASSERT_EQ(shop.dialogs.texts().size(), 1);
    EXPECT_EQ(shop.dialogs.texts()[0], shell::helpFileMissingMessage(platform::paths().programDir()));
}

} // namespace hub_screens_test
