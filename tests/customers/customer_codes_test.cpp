// Automatic customer codes: a code the program picks itself passes over the
// codes customers hold already; a typed code that is taken is refused.
#include "customers/CustomerContext.h"
#include "customer_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;

namespace customer_codes_test {

// Fault caught: with the counter behind customers another program added,
// the add was refused ("Duplicate Client Code!") and went through only on
// a retry, one number per try.
TEST(CustomerCodes, AnAutomaticCodeTakenAlreadyIsPassedOverAndTheCounterRaisedPastIt)
{
    CustomerFolder f({}, true);   // SCHEDTABNO 41
    f.customer("42", 1, "Ann", "Taken");
    f.customer("43", 1, "Bob", "Taken");
    f.customer("44", 2, "Cy", "Other company");
    CustomerContext ctx(f.path(), 1);
    CustomerEntry e;
    e.lName = "Auto";
    const SaveResult r = ctx.addCustomer(e);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.code, "44");
    EXPECT_EQ(r.key, "44-1");
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "SCHEDTABNO").toDouble(), 44);
    EXPECT_EQ(f.keyRows("Clients.DBF", "42-1"), 1);
    EXPECT_EQ(f.keyRows("Cliwip.DBF", "44-1"), 1);
}

} // namespace customer_codes_test
