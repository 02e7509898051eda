// The supplier lookup, picker and maintenance screen: their lists,
// searches and sort toggles, adding and editing a supplier, and deleting
// one with the invoice check.
#include "stock/SupplierLookups.h"
#include "stock/SupplierMaintenance.h"

#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace supplier_screens_test {

// The suppliers are picked for the searches and sorts: A_1 has a wildcard character in its code
// and ZINC one in its name, Underscore Traders makes code order and name order differ, and OTHER
// of company 2 must stay out of company 1's lists.
struct SupplierShop : StockShop {
    SupplierShop()
    {
        supplier(1, "ACME", "Acme Ltd", {{"FULLNAME", "Jo  Bloggs"}, {"PHONENO", "09 555 1234"}});
        supplier(1, "BOLT", "Bolts and Nuts");
        supplier(1, "A_1", "Underscore Traders");
        supplier(1, "ZINC", "Zinc 100% Co");
        supplier(2, "OTHER", "Other company's");
    }
};

// Takes a list that offers rowCount() and row(i).suppCode, so the lookup and the picker share it.
// The codes keep the shown order, which lets one comparison check both contents and sort.
template <class List>
QStringList codesOf(const List& l)
{
    QStringList out;
    for (int i = 0; i < l.rowCount(); ++i)
        out << l.row(i).suppCode;
    return out;
}

TEST(SupplierLookup, OpensByCodeDescendingAndTitleClicksToggle)
{
    SupplierShop shop;
    SupplierLookup l(shop.dataDir());
    // The company has to be set before FormActivate, which fills the list for it and also clears a
    // selection left over from before.
    l.iCoyNo = 1;
    l.sSelCode = "stale";
    l.FormActivate();
    EXPECT_TRUE(l.sSelCode.isEmpty());
    // Descending order puts A_1 before ACME, because the underscore has a higher character code
    // than C.
    EXPECT_EQ(codesOf(l), (QStringList{"ZINC", "BOLT", "A_1", "ACME"}));
    EXPECT_EQ(l.statement().sql,
              (QStringList{"SELECT SUPPCODE FROM JXSupp WHERE COYNO =:iCoyNo", "ORDER BY SUPPCODE DESC"}));
    EXPECT_EQ(supplierCell(l.row(3), SupplierColumn::Contact), "Jo  Bloggs");
    EXPECT_EQ(supplierCell(l.row(3), SupplierColumn::Phone), "09 555 1234");

    l.titleClick(SupplierColumn::Code);
    EXPECT_EQ(codesOf(l), (QStringList{"ACME", "A_1", "BOLT", "ZINC"})) << "first click: ascending";
    EXPECT_EQ(l.boldTitle(), SupplierColumn::Code);
    // The phone title leaves the rows as they are but turns the stored direction to descending.
    // That is why the company name click after it, which turns it again, sorts ascending.
    l.titleClick(SupplierColumn::Phone);
    EXPECT_FALSE(l.boldTitle()) << "other titles lose the bold and only flip the direction";
    EXPECT_EQ(codesOf(l), (QStringList{"ACME", "A_1", "BOLT", "ZINC"}));
    l.titleClick(SupplierColumn::CompanyName);
    EXPECT_EQ(codesOf(l), (QStringList{"ACME", "BOLT", "A_1", "ZINC"})) << "by name ascending again";
    // displayAll goes back to code order and keeps the ascending direction of the last click.
    l.displayAll();
    EXPECT_EQ(codesOf(l), (QStringList{"ACME", "A_1", "BOLT", "ZINC"}));
}

TEST(SupplierLookup, SearchesKeepTypedWildcardsAndTheCompany)
{
    SupplierShop shop;
    SupplierLookup l(shop.dataDir());
    l.iCoyNo = 1;
    l.FormActivate();
    struct Case {
        bool byName;
        QString typed;
        QStringList codes;
    };
    // Typed wildcards stay active: "A_" finds ACME as well as A_1, since the underscore also
    // stands for the C. The name search for "o" leaves out Acme Ltd, the one name of company 1
    // without that letter.
    const Case cases[] = {
        {false, " a ", {"A_1", "ACME"}},          // trimmed, any letter case, descending
        {false, "A_", {"A_1", "ACME"}},           // "_" matches any one character
        {false, "%N%", {"ZINC"}},                 // "%" matches any run
        {true, "100%", {"ZINC"}},
        {true, "'; DROP", {}},                     // typed text is only ever a parameter
        {true, "o", {"ZINC", "A_1", "BOLT"}},    // by name, descending
        {false, "OTHER", {}},                      // another company's supplier
    };
    for (const Case& c : cases) {
        if (c.byName)
            l.searchByName(c.typed);
        else
            l.searchByCode(c.typed);
        EXPECT_EQ(codesOf(l), c.codes) << c.typed.toStdString();
    }
    l.searchByName(" o ");
    EXPECT_EQ(l.statement().params.front().second.toString(), "%o%") << "the typed text trimmed";
    l.searchByCode("bo");
    l.SelectClick();
    EXPECT_EQ(l.sSelCode, "BOLT");
    // Selecting in an empty list clears sSelCode, so the BOLT chosen just before is not handed
    // back.
    l.searchByCode("nothing");
    l.SelectClick();
    EXPECT_TRUE(l.sSelCode.isEmpty());
}

TEST(SupplierPicker, SelectedCodeFollowsTheListAndRowsAlternate)
{
    SupplierShop shop;
    SupplierPicker p(shop.dataDir());
    p.iCoyCode = 1;
    p.FormActivate();
    EXPECT_EQ(codesOf(p), (QStringList{"ACME", "A_1", "BOLT", "ZINC"}));
    EXPECT_EQ(p.selectedCode(), "ACME");
    EXPECT_EQ(p.cell(0, PickerColumn::Company), "Corner Shop");
    EXPECT_EQ(SupplierPicker::rowColour(0), kSkyBlue);
    EXPECT_EQ(SupplierPicker::rowColour(1), QColor(Qt::white));

    p.searchByCode("a");
    EXPECT_EQ(codesOf(p), (QStringList{"ACME", "A_1"})) << "ordered by business name";
    EXPECT_EQ(p.sSuppCode, "ACME");
    // The two searches treat an empty result differently: by code it clears selectedCode() and
    // sSuppCode, by name it leaves the code found before, here BOLT.
    p.searchByCode("qq");
    EXPECT_TRUE(p.selectedCode().isEmpty());
    EXPECT_TRUE(p.sSuppCode.isEmpty());
    p.searchByName("bolt");
    EXPECT_EQ(p.selectedCode(), "BOLT");
    p.searchByName("qq");
    EXPECT_EQ(p.selectedCode(), "BOLT") << "a name search that finds nothing keeps the code";
    p.displayAll();
    p.move(NavMove::Last);
    EXPECT_EQ(p.selectedCode(), "ZINC");
    p.SelectClick();
    EXPECT_EQ(p.sSuppCode, "ZINC");
}

TEST(SupplierMaintenance, AddingTrimsTheCodeAndRefusesDuplicatesAsTyped)
{
    SupplierShop shop;
    SupplierMaintenance m(shop.dataDir());
    m.iCoyCode = 1;
    m.FormActivate();
    EXPECT_EQ(m.caption(), "Operating on suppliers to : Corner Shop");
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.boxes.code, "ACME");
    EXPECT_FALSE(m.boxesEnabled());
    EXPECT_TRUE(m.browseControlsEnabled());

    m.AddClick();
    EXPECT_TRUE(m.boxes.gstReg);
    EXPECT_TRUE(m.boxes.code.isEmpty());
    EXPECT_FALSE(m.saveEnabled()) << "off right after Add";
    EXPECT_FALSE(m.browseControlsEnabled());
    // The code is checked as it is typed, before any save, and trimmed first, so " ACME" meets the
    // stored ACME. A lone space trims to nothing and keeps Save off.
    m.codeChanged(" ACME");
    EXPECT_FALSE(m.saveEnabled());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Duplicate Supplier code! Not permitted."});
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    m.codeChanged(" ");
    EXPECT_FALSE(m.saveEnabled());
    m.codeChanged(" NEWCO ");
    EXPECT_TRUE(m.saveEnabled());

    // A save without a business name is refused but stays in Adding with the typed code kept, so
    // filling in the other boxes is enough for the second SaveClick to store NEWCO.
    m.SaveClick();
    EXPECT_EQ(shop.dialogs.texts().last(), "You must include a name for the supplier!");
    EXPECT_EQ(m.mode(), SupplierMode::Adding);
    m.boxes.busName = "New Co";
    m.boxes.conFName = "Ann";
    m.boxes.conLName = "Lee";
    m.boxes.gstReg = false;
    m.SaveClick();
    EXPECT_EQ(m.mode(), SupplierMode::Browse);
    EXPECT_TRUE(m.bUpDated);
    ASSERT_TRUE(m.shown());
    EXPECT_EQ(m.shown()->suppCode, "NEWCO");
    EXPECT_EQ(m.shown()->suppCoy, "1-NEWCO");
    // First name, initial and last name are joined with a space between each, so the empty initial
    // leaves two spaces.
    EXPECT_EQ(m.shown()->fullName, "Ann  Lee");
    EXPECT_EQ(m.shown()->gstReg, 0);
    EXPECT_EQ(m.rowCount(), 5);

    m.EditClick();
    // The code is locked during an edit, as it is part of the key 1-NEWCO. The single NEWCO row at
    // the end shows that the edit added no second record.
    EXPECT_FALSE(m.codeEnabled());
    EXPECT_TRUE(m.saveEnabled());
    m.boxes.phoneNo = "021 000";
    m.SaveClick();
    EXPECT_EQ(m.shown()->phoneNo, "021 000");
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "SUPPCODE", "NEWCO"), 1);
}

// Fault caught: first, initial and last name boxes each full join into a
// full name of 77 characters, which its column of 75 refused, so the
// supplier could not be saved.  The joined name is cut to its column.
TEST(SupplierMaintenance, FullNameBoxesJoinIntoAFullNameCutToItsColumn)
{
    SupplierShop shop;
    SupplierMaintenance m(shop.dataDir());
    m.iCoyCode = 1;
    m.FormActivate();
    m.AddClick();
    m.codeChanged("FULL");
    m.boxes.busName = "Full Names Ltd";
    m.boxes.conFName = QString(25, 'F');
    m.boxes.conInitial = QString(10, 'I');
    m.boxes.conLName = QString(40, 'L');
    m.SaveClick();
    EXPECT_EQ(m.mode(), SupplierMode::Browse) << shop.dialogs.texts().join('|').toStdString();
    ASSERT_TRUE(m.shown());
    EXPECT_EQ(m.shown()->suppCode, "FULL");
    EXPECT_EQ(m.shown()->conLName, QString(40, 'L'));
    // The first name, the initial and two spaces take 37 places, which leaves 38 for the L's. Only
    // fullName loses the last two; conLName keeps all 40.
    EXPECT_EQ(m.shown()->fullName, (QString(25, 'F') + " " + QString(10, 'I') + " " + QString(40, 'L')).left(75));
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "SUPPCODE", "FULL"), 1);
}

TEST(SupplierMaintenance, ClosingIsRefusedWhileAddingAndCancelWritesNothing)
{
    SupplierShop shop;
    SupplierMaintenance m(shop.dataDir());
    m.iCoyCode = 1;
    m.FormActivate();
    EXPECT_TRUE(m.canClose());
    m.AddClick();
    m.codeChanged("X1");
    m.boxes.busName = "X";
    EXPECT_FALSE(m.canClose());
    EXPECT_EQ(shop.dialogs.texts().last(), "Cannot close... save or cancel!");
    // Cancelling ends the adding state and loads ACME again. The five records counted are the four
    // of company 1 and the one of company 2.
    m.CancelClick();
    EXPECT_TRUE(m.canClose());
    EXPECT_EQ(m.boxes.code, "ACME");
    EXPECT_EQ(shop.data.recordCount("JXSupp.DBF"), 5u);
}

TEST(SupplierMaintenance, SearchesShowTheFirstSupplierFound)
{
    SupplierShop shop;
    SupplierMaintenance m(shop.dataDir());
    m.iCoyCode = 1;
    m.FormActivate();
    m.searchByName("nuts");
    EXPECT_EQ(m.boxes.code, "BOLT");
    m.searchByCode("zi");
    EXPECT_EQ(m.boxes.code, "ZINC");
    // A search without a result leaves the shown supplier in the boxes, and ACME can still be
    // reached with move() afterwards.
    m.searchByCode("nothing");
    EXPECT_EQ(m.boxes.code, "ZINC");
    m.move(NavMove::First);
    EXPECT_EQ(m.boxes.code, "ACME");
}

TEST(SupplierMaintenance, DeleteIsRefusedForTheWholeKeyOfAnInvoiceOnly)
{
    SupplierShop shop;
    // An invoice of supplier ACMEX must not hold ACME; one of BOLT holds BOLT.
    shop.supplier(1, "ACMEX", "Acme Extra");
    // The key 1-ACMEX starts with 1-ACME, so comparing only the beginning would refuse to delete
    // ACME below.
    shop.data.insert("Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCODE", "ACMEX"}, {"SUPPCOY", "1-ACMEX"}});
    shop.data.insert("Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCODE", "BOLT"}, {"SUPPCOY", "1-BOLT"}});
    SupplierMaintenance m(shop.dataDir());
    m.iCoyCode = 1;
    m.FormActivate();

    m.searchByCode("BOLT");
    m.DeleteClick();
    EXPECT_EQ(shop.dialogs.texts().last(), "Supplier has invoices, cannot delete... archive first!");
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "SUPPCODE", "BOLT"), 1);

    m.move(NavMove::First);
    ASSERT_EQ(m.boxes.code, "ACME");
    // Answering No leaves ACME both stored and shown, so the next DeleteClick asks about the same
    // supplier.
    shop.dialogs.answer(platform::Answer::No, "Delete the supplier ACME?");
    m.DeleteClick();
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "SUPPCODE", "ACME"), 1);
    shop.dialogs.answer(platform::Answer::Yes, "Delete the supplier ACME?");
    m.DeleteClick();
    EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "SUPPCODE", "ACME"), 0);
    // BOLT follows ACME as in the order the suppliers were added; by code ACMEX would come next.
    EXPECT_EQ(m.boxes.code, "BOLT") << "the next supplier is shown";
    EXPECT_EQ(m.rowCount(), 4);
}

TEST(SupplierMaintenance, DeletingWithNoSupplierShownIsRefused)
{
    StockShop shop;
    SupplierMaintenance m(shop.dataDir());
    m.iCoyCode = 1;
    m.FormActivate();
    m.DeleteClick();
    // The texts hold the refusal and nothing else, so no confirmation is asked when there is no
    // record.
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"No supplier record to delete."});
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    m.EditClick();
    EXPECT_EQ(m.mode(), SupplierMode::Browse) << "nothing to edit";
}

} // namespace supplier_screens_test
