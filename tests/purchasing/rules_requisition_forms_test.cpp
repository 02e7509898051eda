// The replenishment screen's "Set supplier rules" and "Report", and the
// requisition screen's "Search", "Report" and navigator, driven through
// scripted dialogs.
#include "order_shop_fixture.h"
#include "platform/WindowPlacement.h"
#include "purchasing/OrderMail.h"
#include "purchasing/PurchasingPrintouts.h"
#include "purchasing/Requisitions.h"
#include "purchasing/SupplierReplenishRules.h"
#include "purchasing/forms/PurchasingCompanionForms.h"
#include "purchasing/forms/RulesAndRequisitionForms.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace rules_requisition_forms_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// Finds the open preview by its caption, then closes and deletes it, so that a later find by that
// caption no longer returns it. The assertion is fatal only to this helper: when no preview is
// open it returns here and the calling test carries on.
void closePreview(const QString& title)
{
    report::ReportPreview* preview = report::ReportPreview::find(title);
    ASSERT_NE(preview, nullptr) << title.toStdString();
    preview->close();
    delete preview;
}

// Reads the three fields of a rule back from company 1's item in the order on/off, minimum,
// maximum, so that one list comparison checks a whole rule. K1 as first set up would give 1, 2.0,
// 6.0.
QVariantList storedRule(const PurchasingShop& shop, const QString& code)
{
    return {shop.itemValue(1, code, "AUTOLOAD"), shop.itemValue(1, code, "ITEMWARN"),
            shop.itemValue(1, code, "TOTAL_ORD")};
}

// Two items of supplier ACME in company 1, one with a rule and one without, so a test can tell a
// field loaded from the item from one left over from the item before.
struct RulesScreenShop {
    RulesScreenShop()
    {
        shop.item(1, "K1", "Kettle", "FRUIT", 1, 10.00,
                  {{"SUPPCODE", "ACME"}, {"AUTOLOAD", 1}, {"ITEMWARN", 2.0}, {"TOTAL_ORD", 6.0}});
        shop.item(1, "K2", "Toaster", "FRUIT", 4, 20.00, {{"SUPPCODE", "ACME"}});
    }
    PurchasingShop shop;
};

// The checks on the rules form run inside the handler given to onModal, while the click on
// RulesButton is still in progress. What reached the tables is compared after the click returns.
TEST(SupplierRulesScreen, ShowsEachItemsRuleAndSavesOneOrAll)
{
    RulesScreenShop s;
    TReplenishStockForm screen(s.shop.dataDir(), 1);
    screen.FormActivate();
    screen.SupplierBox->setText("ACME");
    int opened = 0;
    // The handler must be registered before the click, because the click opens the form. Its class
    // name ties it to that form, which is also what the static_cast inside relies on.
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            ++opened;
            auto& f = static_cast<TSupplierReplenishForm&>(d);
            EXPECT_EQ(f.windowTitle(), SupplierRulesText::Caption);
            EXPECT_EQ(f.Heading->text(), "Setting replenishment rules for: Acme Wholesale");
            EXPECT_EQ(f.Grid->rowCount(), 2);
            EXPECT_TRUE(f.AutoReplenish->isChecked());
            EXPECT_EQ(f.MinimumBox->text(), "2.00");
            EXPECT_EQ(f.MaximumBox->text(), "6.00");
            // Moving from K1 to K2 must reload the boxes. K2 was set up without rule fields, so it
            // shows as off with a minimum of 0.00 instead of keeping K1's 2.00.
            f.Grid->selectRow(1);
            EXPECT_FALSE(f.AutoReplenish->isChecked());
            EXPECT_EQ(f.MinimumBox->text(), "0.00");
            // Switched on without a minimum: refused with a beep, nothing written.
            f.AutoReplenish->setChecked(true);
            EXPECT_FALSE(f.save());
            EXPECT_EQ(s.shop.dialogs.texts().last(), SupplierRulesText::MinimumNotAbove0);
            f.MinimumBox->setText("3");
            f.MaximumBox->setText("12");
            EXPECT_TRUE(f.save());
            // A save of one item must not accept the dialog, or the user would have to open it
            // again for each item. The row stays selected and its grid cell shows the new minimum,
            // 3.00.
            EXPECT_NE(f.result(), int(QDialog::Accepted));   // the form stays open after one item
            EXPECT_EQ(f.Grid->currentRow(), 1);
            EXPECT_EQ(f.Grid->item(1, 1)->text(), "3.00");
            // Every item off at once closes the form.
            f.ApplyToAll->setChecked(true);
            f.AutoReplenish->setChecked(false);
            f.MinimumBox->setText("1");
            f.MaximumBox->setText("4");
            EXPECT_TRUE(f.save());
            EXPECT_EQ(f.result(), int(QDialog::Accepted));
            return f.result();
        },
        "brindle::purchasing::TSupplierReplenishForm");
    // Beeps are counted as a difference, so those made before the click do not matter. The single
    // extra one comes from the refused save, and the two good saves add none.
    const int beepsBefore = s.shop.dialogs.beeps();
    screen.RulesButton->click();
    // Without this count a form that never opened would skip the expectations in the handler
    // unnoticed.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(s.shop.dialogs.beeps(), beepsBefore + 1);
    EXPECT_EQ(storedRule(s.shop, "K1"), (QVariantList{0, 1.0, 4.0}));
    EXPECT_EQ(storedRule(s.shop, "K2"), (QVariantList{0, 1.0, 4.0}));
}

// Two different empty cases: a supplier without items still gets a form, but with nothing to save,
// while a company without suppliers gets a message and no form at all.
TEST(SupplierRulesScreen, WithoutItemsSaveIsOffAndWithoutSuppliersTheScreenSaysSo)
{
    RulesScreenShop s;
    // The form is built directly and never shown. The grid and the state of the Save button are
    // therefore settled by the constructor.
    TSupplierReplenishForm empty(s.shop.dataDir(), "BETA", 1, "Beta Foods");
    EXPECT_EQ(empty.Grid->rowCount(), 0);
    EXPECT_FALSE(empty.SaveButton->isEnabled());

    TReplenishStockForm none(s.shop.dataDir(), 3);   // a company with no supplier
    none.FormActivate();
    none.RulesButton->click();
    EXPECT_EQ(s.shop.dialogs.texts().last(), "Please create a supplier record.");
    EXPECT_EQ(s.shop.dialogs.beeps(), 2);
    // The list of modal forms is empty, so the screen stopped at the message before it opened the
    // rules form.
    EXPECT_TRUE(s.shop.dialogs.modalForms().isEmpty());
}

TEST(ReplenishScreen, ReportPreviewsOnceAtATime)
{
    RulesScreenShop s;
    TReplenishStockForm screen(s.shop.dataDir(), 1);
    screen.FormActivate();
    screen.ReportButton->click();
    report::ReportPreview* preview = report::ReportPreview::find(PrintoutText::ReplenishCaption);
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(preview->pageCount(), 1);
    // The first preview is still open, so this click must answer with the message instead of
    // building a second preview.
    screen.ReportButton->click();
    EXPECT_EQ(s.shop.dialogs.beeps(), 2);
    EXPECT_EQ(s.shop.dialogs.texts().last(), PrintoutText::PreviewActive);
    // Previews are found by caption alone, with no screen or shop given, so one left open could be
    // found by a later test.
    closePreview(PrintoutText::ReplenishCaption);
}

// Three requisitions whose number order differs from their date order: REQ-1 is Sam on 1 March,
// REQ-2 is Jo on 5 January and REQ-3 is Ann on 20 February. Only REQ-1 has a line. Tests can thus
// tell sorting by date from moving by number.
struct ReqScreenShop {
    ReqScreenShop()
    {
        // The counter starts at 0, so the first number taken is REQ-1. The tests below spell the
        // numbers out and depend on this start and on the order of the add calls.
        shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0.0}});
        withLine = add("Sam Smith", QDate(2024, 3, 1), true);
        bare = add("Jo Jones", QDate(2024, 1, 5), false);
        add("Ann SMITHERS", QDate(2024, 2, 20), false);
    }
    // Takes a number, saves the header and only then the line, which is filed under that number.
    // It uses EXPECT because the fatal ASSERT macros return without a value and do not compile in
    // a function that returns a QString.
    QString add(const QString& who, const QDate& date, bool line)
    {
        Requisitions reqs(shop.dataDir(), 1);
        Requisition r;
        r.reqNo = reqs.takeNumber();
        r.whoFor = who;
        r.reason = "Staff room";
        r.reqDate = date;
        EXPECT_TRUE(reqs.saveHeader(r, true).ok);
        if (line) {
            EXPECT_TRUE(reqs.saveLine(r.reqNo, std::nullopt, "APPLE", 2).ok);
        }
        return r.reqNo;
    }
    PurchasingShop shop;
    QString withLine;
    QString bare;
};

// The preview blocks two things while it is open: a second preview and closing the dialog. Both
// are tried before the preview is closed, and closing the dialog is tried again afterwards.
TEST(RequisitionReportDialog, RangeOfTheLastThirtyDaysAndThePreviewGuards)
{
    ReqScreenShop s;
    TRequisitionsDiaForm dia(s.shop.dataDir(), 1);
    EXPECT_EQ(dia.windowTitle(), "Requisitions report for : Corner Shop");
    // From 9 February to 10 March 2024 is 30 days: 20 to the end of the leap-year February and 10
    // more in March.
    EXPECT_EQ(dia.FromDate->date(), QDate(2024, 2, 9));
    EXPECT_EQ(dia.ToDate->date(), QDate(2024, 3, 10));
    // Only the requisition without lines in range: nothing to report.
    dia.FromDate->setDate(QDate(2024, 1, 1));
    dia.ToDate->setDate(QDate(2024, 1, 31));
    dia.PreviewButton->click();
    EXPECT_EQ(s.shop.dialogs.texts().last(), PrintoutText::NoRequisitions);
    EXPECT_EQ(report::ReportPreview::find(PrintoutText::RequisitionsCaption), nullptr);
    // Its last day is the line's day: included.
    dia.ToDate->setDate(QDate(2024, 3, 1));
    dia.PreviewButton->click();
    ASSERT_NE(report::ReportPreview::find(PrintoutText::RequisitionsCaption), nullptr);
    dia.PreviewButton->click();
    EXPECT_EQ(s.shop.dialogs.texts().last(), PrintoutText::PreviewActive);
    // The dialog has to be visible first. Otherwise the final check that it is hidden would pass
    // even if reject did nothing.
    dia.show();
    dia.reject();
    EXPECT_EQ(s.shop.dialogs.texts().last(), PrintoutText::PreviewStillActive);
    EXPECT_TRUE(dia.isVisible());
    closePreview(PrintoutText::RequisitionsCaption);
    dia.reject();
    EXPECT_FALSE(dia.isVisible());
}

// Covers the picker by itself: its opening order, the search with surrounding spaces and mixed
// case, and the number it hands back in CodeHolder.
TEST(RequisitionPicker, SearchesWhoForInAnyCaseAndSelectsTheNumber)
{
    ReqScreenShop s;
    TRequisitionListForm pick(s.shop.dataDir(), 1);
    EXPECT_EQ(pick.windowTitle(), "View/select stock order for : Corner Shop");
    EXPECT_FALSE(pick.SelectButton->isEnabled());
    // By date at first.
    ASSERT_EQ(pick.Grid->rowCount(), 3);
    // Column 3 holds the person and column 0 the number. By date the rows are REQ-2, REQ-3, REQ-1,
    // so Jo comes first and Sam last, although Sam was added first.
    EXPECT_EQ(pick.Grid->item(0, 3)->text(), "Jo Jones");
    EXPECT_EQ(pick.Grid->item(2, 3)->text(), "Sam Smith");
    pick.SearchBox->setText(" smi ");
    ASSERT_EQ(pick.Grid->rowCount(), 2);
    QStringList who{pick.Grid->item(0, 3)->text(), pick.Grid->item(1, 3)->text()};
    // Sorted so that the check is about which rows match and not about their order after a search.
    who.sort();
    EXPECT_EQ(who, (QStringList{"Ann SMITHERS", "Sam Smith"}));
    pick.SearchBox->clear();
    EXPECT_EQ(pick.Grid->rowCount(), 3);
    // The picker starts with Select off, and clicking a disabled button does nothing in Qt, so the
    // test switches it on itself. When the requisition screen opens the picker the button is
    // already on.
    pick.SelectButton->setEnabled(true);
    pick.Grid->selectRow(1);
    pick.SelectButton->click();
    EXPECT_EQ(pick.result(), int(QDialog::Accepted));
    EXPECT_EQ(pick.CodeHolder, pick.Grid->item(1, 0)->text());
}

TEST(RequisitionScreen, SearchShowsTheChosenRequisitionAndTheNavigatorMoves)
{
    ReqScreenShop s;
    TRequisitionForm f(s.shop.dataDir(), 1);
    EXPECT_EQ(f.NumberBox->text(), s.withLine);
    EXPECT_EQ(f.Lines->rowCount(), 1);
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& pick = static_cast<TRequisitionListForm&>(d);
            EXPECT_TRUE(pick.SelectButton->isEnabled());
            // Only Jo's row is left after the search, and the test selects no row itself, so the
            // click has to work with the row the search left.
            pick.SearchBox->setText("JONES");
            pick.SelectButton->click();
            return pick.result();
        },
        "brindle::purchasing::TRequisitionListForm");
    f.search();
    EXPECT_EQ(f.NumberBox->text(), s.bare);
    EXPECT_EQ(f.WhoBox->text(), "Jo Jones");
    EXPECT_EQ(f.Lines->rowCount(), 0);
    // The navigator goes by number, not by date, and stays put at either end: Prior on REQ-1 and
    // Next on REQ-3 change nothing.
    f.navigate(int(NavStep::First));
    EXPECT_EQ(f.NumberBox->text(), "REQ-1");
    f.navigate(int(NavStep::Prior));
    EXPECT_EQ(f.NumberBox->text(), "REQ-1");
    f.navigate(int(NavStep::Next));
    EXPECT_EQ(f.NumberBox->text(), "REQ-2");
    f.navigate(int(NavStep::Last));
    EXPECT_EQ(f.NumberBox->text(), "REQ-3");
    f.navigate(int(NavStep::Next));
    EXPECT_EQ(f.NumberBox->text(), "REQ-3");
}

// The steps run in order on one form, and each relies on the mode the one before left behind, so
// rows cannot be moved or dropped freely. functionKey returns whether the key did anything.
TEST(RequisitionScreen, FunctionKeysActOnlyInTheirMode)
{
    ReqScreenShop s;
    TRequisitionForm f(s.shop.dataDir(), 1);
    struct Step {
        Qt::Key key;
        bool acts;
        const char* number;   // the number box afterwards
    };
    const Step steps[] = {
        {Qt::Key_F4, false, "REQ-1"},   // browsing: no save
        {Qt::Key_F5, false, "REQ-1"},
        {Qt::Key_F2, true, "REQ-4"},    // adding: a new number
        {Qt::Key_F10, false, "REQ-4"},  // no line while adding a header
        {Qt::Key_F6, false, "REQ-4"},
        {Qt::Key_F5, true, "REQ-1"},    // cancelled: back to the shown requisition
        {Qt::Key_F10, true, "REQ-1"},   // adding a line
        {Qt::Key_F2, false, "REQ-1"},   // no key acts while a line is edited
        {Qt::Key_F12, false, "REQ-1"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(f.functionKey(step.key), step.acts) << step.key;
        EXPECT_EQ(f.NumberBox->text(), step.number) << step.key;
    }
    // REQ-4 was only shown in the number box. Since the add was cancelled, the table still holds
    // the three requisitions of the setup.
    EXPECT_EQ(Requisitions(s.shop.dataDir(), 1).all().size(), 3u);
}

// Each refusal is checked by its message, and the file is read only after both, to show that a
// refused save leaves no half-written settings.
TEST(MailServerScreen, RefusesABadServerAndKeepsAGoodOneWithoutAPassword)
{
    PurchasingShop shop;
    const QString ini = QDir(shop.data.programDir()).filePath("brindle.ini");
    TMailServerForm f(ini);
    EXPECT_TRUE(f.StartTls->isChecked());
    EXPECT_TRUE(f.HostBox->text().isEmpty());
    f.HostBox->setText("smtp.corner.nz");
    f.PortBox->setText("twenty");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(shop.dialogs.texts().last(), MailSettingsText::BadPort);
    // The port is made good before the host is made bad, so the next refusal can only be about the
    // host.
    f.PortBox->setText("465");
    f.HostBox->setText("x@localhost");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(shop.dialogs.texts().last(), MailSettingsText::BadHost);
    EXPECT_EQ(readMailServerSettings(ini), MailServerSettings{});   // nothing written meanwhile
    // The spaces are typed on purpose: the stored host below has none, so save trims the box.
    f.HostBox->setText(" smtp.corner.nz ");
    f.ImplicitTls->setChecked(true);
    EXPECT_TRUE(f.save());
    EXPECT_EQ(readMailServerSettings(ini),
              (MailServerSettings{"smtp.corner.nz", 465, MailSecurity::ImplicitTls, {}}));
    // A second form on the same file shows that the values come from the file and not from the
    // first form's boxes.
    TMailServerForm again(ini);
    EXPECT_EQ(again.HostBox->text(), "smtp.corner.nz");
    EXPECT_EQ(again.PortBox->text(), "465");
    EXPECT_TRUE(again.ImplicitTls->isChecked());
}

// The first form is destroyed at the end of the inner block, so the second can only know the user
// name from what was stored.
TEST(MailServerScreen, EmailScreenKeepsTheUserNameButNeverThePassword)
{
    PurchasingShop shop;
    {
        TEmailOrderForm f(shop.dataDir(), shop.data.programDir(), 1);
        f.FormActivate();
        EXPECT_TRUE(f.UserName->text().isEmpty());
        f.UserName->setText("corner");
        f.Password->setText("s3cret");
        // The answer must be lined up before reject, which asks whether to close with the order
        // unsent.
        shop.dialogs.answer(platform::Answer::Yes, MailText::CloseUnsent);
        f.reject();
    }
    EXPECT_EQ(platform::WindowPlacement().readText("EmailOrderForm", "Name"), "corner");
    QFile ini(QDir(shop.data.programDir()).filePath("YWQCash.ini"));
    // Fatal on purpose: a file that did not open reads as empty, and the check for the password
    // would then pass without looking at anything.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("s3cret"));
    TEmailOrderForm next(shop.dataDir(), shop.data.programDir(), 1);
    next.FormActivate();
    EXPECT_EQ(next.UserName->text(), "corner");
    EXPECT_TRUE(next.Password->text().isEmpty());
}

// Regression: the e-mail screen looked only for "brindle.ini", so a lane
// whose file is spelled "Brindle.ini" lost its own mail server.
TEST(MailServerScreen, EmailScreenFindsTheLanesIniWhateverItsLetterCase)
{
    PurchasingShop shop;
    const QDir program(shop.data.programDir());
    // Checked before the other spelling is written, so the host found later cannot come from a
    // file that was there already.
    ASSERT_FALSE(QFile::exists(program.filePath("brindle.ini")));
    ASSERT_TRUE(writeMailServerSettings(program.filePath("Brindle.ini"),
                                        {"smtp.corner.nz", 465, MailSecurity::ImplicitTls, {}}));
    TEmailOrderForm f(shop.dataDir(), shop.data.programDir(), 1);
    QString host;
    shop.dialogs.onModal(
        [&](QDialog& d) {
            host = static_cast<TMailServerForm&>(d).HostBox->text();
            // Leaving with Rejected means the form saves nothing, so the test only looks at which
            // host it was given.
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TMailServerForm");
    f.ServerButton->click();
    EXPECT_EQ(host, "smtp.corner.nz");
    // Where file names are case-sensitive, this shows that the screen used the existing file and
    // did not create a second one in lower case.
    EXPECT_FALSE(QFile::exists(program.filePath("brindle.ini")));
}

} // namespace rules_requisition_forms_test
