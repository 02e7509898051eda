// The order docket layout dialog: what it opens with, its previews, and
// what Accept writes.
#include "form_helpers.h"
#include "receipt_fixture.h"

#include "documents/forms/OrdersLayoutForm.h"

#include "platform/Paths.h"
#include "support/FileSizeLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>


namespace orders_layout_form_test {

using namespace brindle;
using namespace brindle::documents;
using brindle::testing::child;
using brindle::testing::click;
using brindle::testing::tick;

namespace {

// A data folder of the process, where the dialog keeps OrderLO.ini.
class LayoutFolder : public brindle::testing::InstalledFolder<brindle::testing::ReceiptFolder> {
public:
    QString file() const { return path() + "/OrderLO.ini"; }
    void write(const QByteArray& bytes) const { writeFile("OrderLO.ini", bytes); }
};

}  // namespace

TEST(OrdersLayoutForm, MissingFileOpensWithNothingSet)
{
    // The folder is declared before the form because it stands in as the process's data folder,
    // where the form looks for its settings. It is also destroyed after the form.
    LayoutFolder folder;
    TOrdersLayoutForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Set orders printing size");
    // The heading list starts at 14 and the line list at 16, so "0" is the unset size and not one
    // of their entries.
    for (const char* box : {"HeadSizeBox", "IdSizeBox", "DescSizeBox"})
        EXPECT_EQ(child<QComboBox>(form, box)->currentText(), "0") << box;
    for (const char* box : {"HeadBold", "IdItalics", "DescUnderline", "GroupBox"})
        EXPECT_FALSE(child<QCheckBox>(form, box)->isChecked()) << box;
    EXPECT_EQ(child<QLabel>(form, "OrderId60")->text(), "Order 9999");
    EXPECT_EQ(child<QLabel>(form, "OrderId80")->text(), "Order 9999");
    EXPECT_EQ(form.currentLayout().headingSize, 0);
}

TEST(OrdersLayoutForm, OpensWithTheStoredSettingsAndWritesThemBack)
{
    LayoutFolder folder;
    // The line style and the order number size are left out on purpose, so the form meets a file
    // that is only partly filled. The missing line style must still be empty after Accept.
    folder.write("[ORDER]\r\nsize=20\r\n[ORDSTYLE]\r\nstyle=BU\r\n[ORDNOSTYLE]\r\nstyle=B\r\n"
                 "[DESCSIZE]\r\nstyle=100\r\n"
                 "[GROUP]\r\nOn=Yes\r\n");
    TOrdersLayoutForm form;
    form.show();
    // Each letter of a style code stands for one box: "B" ticks bold alone, while "BU" ticks bold
    // and underline.
    EXPECT_TRUE(child<QCheckBox>(form, "IdBold")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "IdItalics")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "IdUnderline")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "HeadBold")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "HeadUnderline")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "GroupBox")->isChecked());
    EXPECT_EQ(child<QLabel>(form, "OrderId80")->text(), "Order LINE 9999");
    // the previews take the stored sizes and styles
    EXPECT_EQ(child<QLabel>(form, "DateTime60")->font().pointSize(), 20);
    // The heading settings reach more than one preview label: the size is checked on the date and
    // the underline on the cashier line.
    EXPECT_TRUE(child<QLabel>(form, "Cashier80")->font().underline());
    EXPECT_EQ(child<QLabel>(form, "ItemDesc80")->font().pointSize(), 100);
    EXPECT_TRUE(child<QLabel>(form, "OrderId60")->font().bold());

    // Accept without a change writes back what was stored
    click(form, "AcceptBtn");
    // Accept saves and leaves the form open; Exit is the button that closes it.
    EXPECT_TRUE(form.isVisible());
    // The result is read back from the data folder, not taken from the form, so it shows what
    // really reached the disk.
    const OrderLayoutFile saved = readOrderLayout(platform::paths().dataDir());
    EXPECT_EQ(saved.headingSize, 20);
    EXPECT_EQ(saved.headingStyle, "BU");
    EXPECT_EQ(saved.orderIdStyle, "B");
    EXPECT_EQ(saved.lineSize, 100);
    EXPECT_EQ(saved.lineStyle, "");
    EXPECT_EQ(saved.groupOn, "Yes");
    EXPECT_TRUE(folder.dialogs.messages().empty());
}

TEST(OrdersLayoutForm, BoxesAndListsMakeTheSavedCodesAndSizes)
{
    LayoutFolder folder;
    TOrdersLayoutForm form;
    form.show();
    tick(form, "IdUnderline");
    tick(form, "HeadBold");
    tick(form, "HeadUnderline");
    tick(form, "GroupBox");
    // Ticking the group box changes the sample text at once, before anything is saved.
    EXPECT_EQ(child<QLabel>(form, "OrderId60")->text(), "Order LINE 9999");
    EXPECT_TRUE(child<QLabel>(form, "OrderId60")->font().underline());
    child<QComboBox>(form, "DescSizeBox")->setCurrentIndex(42);  // "100"
    EXPECT_EQ(child<QLabel>(form, "ItemDesc60")->font().pointSize(), 100);
    // "17" falls between the entries 16 and 18, so it matches nothing in the list and is saved as
    // 0, not as 17.
    child<QComboBox>(form, "HeadSizeBox")->setEditText("17");     // typed, not chosen
    click(form, "AcceptBtn");
    const OrderLayoutFile saved = readOrderLayout(platform::paths().dataDir());
    EXPECT_EQ(saved.orderIdStyle, "U");
    EXPECT_EQ(saved.headingStyle, "BU");
    EXPECT_EQ(saved.lineStyle, "");
    EXPECT_EQ(saved.lineSize, 100);
    EXPECT_EQ(saved.headingSize, 0);
    EXPECT_EQ(saved.groupOn, "Yes");

    // Exit writes nothing
    tick(form, "GroupBox");
    click(form, "ExitBtn");
    EXPECT_FALSE(form.isVisible());
    // The stored value is still the one Accept wrote, whatever the boxes showed when the form was
    // closed.
    EXPECT_EQ(readOrderLayout(platform::paths().dataDir()).groupOn, "Yes");
}

TEST(OrdersLayoutForm, ASaveThatFailsIsShown)
{
    LayoutFolder folder;
    TOrdersLayoutForm form;
    form.show();
    {
        // The limit covers only the click, so the form has already opened normally and only the
        // save can fail.
        const brindle::testing::FileSizeLimit full(0);  // a full disk
        click(form, "AcceptBtn");
    }
    // This has to stop the test when it fails, because taking the front of an empty list below
    // would be undefined.
    ASSERT_EQ(folder.dialogs.texts().size(), 1);
    const QString shown = folder.dialogs.texts().front();
    EXPECT_TRUE(shown.startsWith("Cannot write")) << shown.toStdString();
    // There was no file before the save, so a failed one must not leave an empty or partial file
    // behind.
    EXPECT_FALSE(QFile::exists(folder.file()));
}

} // namespace orders_layout_form_test
