/*
 * Builds three report dialogs on a shared ReportDialog frame, each adding its own options and a
 * report builder. A builder runs when a report is wanted: it opens its own connection, turns the
 * state of the widgets into a request, reads the sales and lays them out as pages. In the item
 * sales dialog the switches member holds the truth and the check boxes mirror it, whereas the
 * margin dialog's boxes are themselves the state. The linked items dialog instead keeps an
 * alternate code, looked up as the item changes, and will not run without one.
 */
#include "endofday/forms/ItemSalesForms.h"

#include "data/sql/Connection.h"
#include "report/ReadingProgress.h"
#include "platform/Dialogs.h"
#include "report/PageList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

// selected may be null for a dialog with no such check box, and code may then be null too, as it
// is only used once selected is found to be checked. An unset item code means no single item was
// chosen.
ItemSalesRequest itemSalesRequestOf(const ReportDialog& d, const QCheckBox* selected, const CodeLookupBox* code)
{
    const ReportPeriod p = d.model.period();
    ItemSalesRequest q;
    q.coyCode = d.model.iCoyCode();
    // Without "Use from date" the reports run from 1900 and say "to" only.
    if (d.model.dates().switchOn)
        q.from = p.from;
    q.to = p.to;
    if (selected && selected->isChecked())
        q.itemCode = code->code();
    return q;
}

// Hands the new lookup box back through the box reference, so the caller's pointer is usable only
// after this returns. The group belongs to the dialog and the box to the group, so Qt deletes
// both.
QGroupBox* itemSalesGroupBox(ReportDialog& d, CodeLookupBox::Kind kind, CodeLookupBox*& box)
{
    auto* group = new QGroupBox(QStringLiteral("  Selected stock item  "), &d);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("Code : "), group));
    box = new CodeLookupBox(kind, d.dataFolder(), d.model.iCoyCode(), group);
    box->setObjectName(QStringLiteral("CodeEdit"));
    layout->addWidget(box, 1);
    d.optionsArea()->addWidget(group);
    return group;
}

// The item box shows the current item's code when it opens empty.
void fillItemSalesBox(CodeLookupBox* box)
{
    // A code that is already there is left alone. Clicking the navigator's own First button takes
    // the same path as a click by the user.
    if (box->code().isEmpty())
        if (QPushButton* first = box->navigatorButton(QStringLiteral("First")))
            first->click();
}

} // namespace

TSalesDiaForm::TSalesDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, bool library, QWidget* owner)
    : ReportDialog(reportDialog(library ? QStringLiteral("TLibSalesDiaForm") : QStringLiteral("TSalesDiaForm")),
                   std::move(dataFolder), iCoyCode, iCurrPrnt, owner),
      library_(library)
{
    setDateCaptions(QStringLiteral("Sales between :"), QStringLiteral("and :"));
    CheckBox3 = addCheck(QStringLiteral("Summary"), QStringLiteral("CheckBox3"));
    CheckBox2 = addCheck(QStringLiteral("for selected stock item"), QStringLiteral("CheckBox2"));
    const std::pair<QCheckBox*, SalesSwitch> wired[] = {{CheckBox3, SalesSwitch::Summary},
                                                        {CheckBox2, SalesSwitch::SelectedItem}};
    // The init-capture copies the value, as a lambda cannot capture a structured binding by name
    // before C++20.
    for (const auto& [box, which] : wired)
        connect(box, &QCheckBox::toggled, this, [this, sw = which](bool on) { setSwitch(sw, on); });
    if (!library) {
        CheckBox4 = addCheck(QStringLiteral("Free items only"), QStringLiteral("CheckBox4"));
        CheckBox5 = addCheck(QStringLiteral("Cash payouts only"), QStringLiteral("CheckBox5"));
        connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) { setSwitch(SalesSwitch::FreeOnly, on); });
        connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) { setSwitch(SalesSwitch::PayoutsOnly, on); });
    }
    GroupBox1 = itemSalesGroupBox(*this, library ? CodeLookupBox::Kind::Item : CodeLookupBox::Kind::ItemDiscontinued,
                                  CodeEdit);
    // Has to follow the creation of the group box, which showSwitches uses without a null test.
    showSwitches();
    setReportBuilder([this](const ReportDialog& d) {
        // The connection and the progress window are locals, so each run has its own and both go
        // when the pages are returned. The switches are read here, at run time, not when the
        // dialog was built.
        data::sql::Connection db(d.dataFolder());
        const ItemSalesMember& m = chosenItemSalesMember(switches, library_);
        report::ReadingProgress progress(this, QStringLiteral("Reading the sales..."));
        ItemSalesRequest q = itemSalesRequestOf(d, CheckBox2, CodeEdit);
        return layOutItemSales(readItemSales(db, d.dataFolder(), m, q, progress.callback()));
    });
}

void TSalesDiaForm::setSwitch(SalesSwitch which, bool on)
{
    // setChecked emits toggled, which leads back here. Without this test, showing the switches one
    // by one would feed half-updated states into setSalesSwitch.
    if (showing_)
        return;
    // The rule function returns the complete new set, and every box is then redrawn from it, so a
    // click may also change other boxes.
    switches = setSalesSwitch(switches, which, on);
    showSwitches();
}

void TSalesDiaForm::showSwitches()
{
    showing_ = true;
    CheckBox3->setChecked(switches.summary);
    CheckBox2->setChecked(switches.selectedItem);
    // The library dialog has neither of these boxes. They are created together, so testing one
    // covers both.
    if (CheckBox4) {
        CheckBox4->setChecked(switches.freeOnly);
        CheckBox5->setChecked(switches.payoutsOnly);
    }
    GroupBox1->setVisible(switches.itemBoxShown());
    showing_ = false;
    if (switches.itemBoxShown())
        fillItemSalesBox(CodeEdit);
}

void TSalesDiaForm::onFirstShown()
{
    // "Free items only" and "Cash payouts only" keep their state.
    switches.summary = true;
    switches.selectedItem = false;
    showSwitches();
}

void TSalesDiaForm::onPreviewClosed()
{
    // Goes back to the summary over all items after a preview, so the choice of a single item has
    // to be made again.
    onFirstShown();
}

TSalesMarDiaForm::TSalesMarDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TSalesMarDiaForm")), std::move(dataFolder), iCoyCode, iCurrPrnt, owner)
{
    setDateCaptions(QStringLiteral("Sales between :"), QStringLiteral("and :"));
    SelectedItem = addCheck(QStringLiteral("for selected stock item"), QStringLiteral("CheckBox2"));
    ExcludeGst = addCheck(QStringLiteral("Exclude G.S.T from prices."), QStringLiteral("CheckBox3"));
    GroupBox1 = itemSalesGroupBox(*this, CodeLookupBox::Kind::ItemDiscontinued, CodeEdit);
    // The handler below runs only when the box changes. It starts unchecked, so the group must be
    // hidden by hand here.
    GroupBox1->hide();
    connect(SelectedItem, &QCheckBox::toggled, this, [this](bool on) {
        GroupBox1->setVisible(on);
        if (on)
            fillItemSalesBox(CodeEdit);
    });
    setReportBuilder([this](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        report::ReadingProgress progress(this, QStringLiteral("Reading the sales..."));
        MarginRequest q{itemSalesRequestOf(d, SelectedItem, CodeEdit), ExcludeGst->isChecked()};
        return layOutMargin(readMargin(db, d.dataFolder(), q, progress.callback()));
    });
}

void TSalesMarDiaForm::onFirstShown()
{
    // If the box was checked, this also hides the item group through the toggled handler.
    SelectedItem->setChecked(false);
    ExcludeGst->setChecked(false);
}

void TSalesMarDiaForm::onPreviewClosed()
{
    onFirstShown();
}

TLinkedSalesDiaForm::TLinkedSalesDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TLinkedSalesDiaForm")), std::move(dataFolder), iCoyCode, iCurrPrnt,
                   owner)
{
    setDateCaptions(QStringLiteral("Sales between :"), QStringLiteral("and :"));
    QGroupBox* group = itemSalesGroupBox(*this, CodeLookupBox::Kind::Item, CodeEdit);
    LinkLabel = new QLabel(group);
    LinkLabel->setObjectName(QStringLiteral("LinkLabel"));
    LinkLabel->setAlignment(Qt::AlignCenter);
    optionsArea()->addWidget(LinkLabel);
    // After the box's own description, so this one stands.
    connect(CodeEdit->edit(), &QLineEdit::textChanged, this, [this] { lookUp(); });
    setReportBuilder([this](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        // Null pointers leave the item code out of the request; the alternate code decides what is
        // read.
        return layOutLinked(readLinked(db, d.dataFolder(), sAltCode, itemSalesRequestOf(d, nullptr, nullptr)));
    });
}

void TLinkedSalesDiaForm::onFirstShown()
{
    fillItemSalesBox(CodeEdit);
    // Needed even after the fill: when the box already holds a code the fill does nothing, no
    // textChanged comes, and the labels and sAltCode would not be set.
    lookUp();
}

void TLinkedSalesDiaForm::lookUp()
{
    try {
        data::sql::Connection db(dataFolder());
        // Runs on each change of the text, so a half-typed code is looked up as well and sAltCode
        // always belongs to the text now in the box.
        const LinkedLookup l = linkedItemLookup(db, model.iCoyCode(), CodeEdit->code());
        CodeEdit->label()->setText(l.description);
        LinkLabel->setText(l.linkLabel);
        sAltCode = l.altCode;
    } catch (const std::exception&) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("Something went wrong. Could not open all the required tables."));
        // Dropping the code makes readyToRun refuse, so a failed lookup cannot lead to a report on
        // the previous item's links.
        sAltCode.clear();
    }
}

bool TLinkedSalesDiaForm::readyToRun()
{
    if (!sAltCode.isEmpty())
        return true;
    platform::dialogs().beep();
    platform::dialogs().showMessage(ItemSalesText::NoAltCode);
    return false;
}

} // namespace brindle::endofday
