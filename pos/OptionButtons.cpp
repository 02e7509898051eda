/*
 * Turns the options of a package into pages of buttons and each touch into a docket line.
 * FormActivate has to run first, because the paging, the drawing and the touch all work from the
 * rows it reads. A touch sets the amounts, posts the line with its header, and only then moves the
 * stock counter and closes the dialog or opens the next level. A level hands its child the codes
 * and flags it needs, and the child runs to its end before the touch goes on.
 */
#include "pos/OptionButtons.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/LinePosting.h"
#include "pos/Money.h"
#include "pos/SaleEntry.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"

#include <algorithm>
#include <cmath>
#include <array>

namespace brindle::pos {

// The rows are filled by position, so a field added to OptionLevel needs its value at the same
// place in all three. Level 1 stays open after a plain option but closes once a level 2 returns,
// level 2 stays open in both cases, and level 3 closes after one post.
const OptionLevel& optionLevel(int level)
{
    // button, bevel, black caption, opens next, closes after a post, closes
    // after the next level, print group, CLICODE when set, releases display
    static const std::array<OptionLevel, 3> levels = {{
        {QColor(192, 220, 192), QColor(0, 128, 0), false, true, false, true, true, false, false},
        {QColor(245, 222, 179), QColor(255, 99, 71), true, true, false, false, false, true, false},
        {QColor(166, 202, 240), QColor(0, 0, 255), false, false, true, false, false, false, true},
    }};
    // Clamping keeps the index inside the array: level 0 reads the first row and level 7 the last.
    return levels[size_t(std::clamp(level, 1, 3) - 1)];
}

// The level is clamped here too, so the tests of level in the methods agree with the row
// optionLevel gives. The session is held by reference and must outlive the dialog.
OptionButtons::OptionButtons(CounterSession& session, int lvl)
    : level(std::clamp(lvl, 1, 3)), iCoyCode(session.iCoyCode), s_(session)
{
}

int OptionButtons::pageCount() const
{
    // Rounded up: 24 rows give 47 / 24 = 1 page and 25 give 2. No rows would give 0, raised to 1
    // so that page 0 stays valid.
    return std::max(1, int((rows_.size() + kPerPage - 1) / kPerPage));
}

void OptionButtons::nextPage()
{
    if (page + 1 < pageCount())
        ++page;
}

void OptionButtons::priorPage()
{
    if (page > 0)
        --page;
}

// Needed again after a child level returns, not just at opening, since the child's FormClose
// releases the display.
void OptionButtons::claimDisplay()
{
    LineDisplay& d = s_.seams().lineDisplay;
    d.open(QStringLiteral("LineDisplay"));
    d.claim(100);
    d.setEnabled(true);
}

void OptionButtons::FormActivate()
{
    // An object opened a second time must not carry over the answer, the close request or the page
    // of its earlier showing.
    bConfirmed = false;
    closeRequested = false;
    dNetAmt = dGSTAmt = 0;
    page = 0;
    if (bEpsonDriver)
        claimDisplay();
    try {
        rows_ = s_.entry().lookup().subRowsOf(sMatCode, ItemKind::Package, std::nullopt);
    } catch (const data::DataError&) {
        // Rows of an earlier opening may still be here, and their buttons would belong to another
        // read.
        rows_.clear();
    }
}

// With 30 rows, page 1 starts at row 24 and gives the six buttons of rows 24 to 29.
std::vector<OptionButton> OptionButtons::DrawOptionBtns() const
{
    std::vector<OptionButton> out;
    const size_t from = size_t(page) * kPerPage;
    for (size_t i = from; i < rows_.size() && i < from + kPerPage; ++i) {
        const stock::SubRow& r = rows_[i];
        const int at = int(i - from);
        OptionButton b;
        b.caption = r.fdesc.isEmpty() ? r.itemDesc : r.itemDesc + QLatin1Char(' ') + r.fdesc;
        b.tag = r.sold;
        // Position 8 on the page is column 2 of row 1: left 2 + 122 * 2 = 246, top 3 + 52 * 1 =
        // 55.
        b.left = 2 + (kWidth + 2) * (at % 6);
        b.top = 3 + (kHeight + 2) * (at / 6);
        out.push_back(b);
    }
    return out;
}

// Shows dNetAmt as it stands, so the touch must have set it before; a zero amount leaves the
// second row blank.
void OptionButtons::LineDisplaySale()
{
    LineDisplay& d = s_.seams().lineDisplay;
    d.clearText();
    d.displayTextAt(0, 0, sDesc.left(20));
    d.displayTextAt(1, 0, dNetAmt != 0 ? QLatin1Char('$') + Money::text(dNetAmt) : QString());
}

void OptionButtons::OptionClicked(int tag)
{
    const stock::SubRow* row = nullptr;
    for (const stock::SubRow& r : rows_) {
        if (r.sold == tag) {
            row = &r;
            break;
        }
    }
    if (!row)
        return;
    // The pointer leads into rows_, which FormActivate refills; the copy holds through the posting
    // and the next level.
    const stock::SubRow chosen = *row;
    // An item that is missing or cannot be read leaves both amounts at 0, so the line does not
    // take the price of the touch before.
    dNetAmt = dGSTAmt = 0;
    std::optional<StockItem> item;
    try {
        item = s_.entry().lookup().byCode(chosen.itemCode);
    } catch (const data::DataError&) {
        item.reset();
    }
    if (item)
        dNetAmt = item->matPrice;
    if (dNetAmt != 0)
        dGSTAmt = s_.CalcGST(dNetAmt);
    // Level 3 has opensNext false, which ends the nesting there.
    const bool subOptions = optionLevel(level).opensNext && item && item->subGroup == ItemKind::Package;
    // Without its line the option moves no stock and opens no level; the dialog stays open for
    // another touch.
    if (!PostEntries(chosen, item))
        return;
    ChangeStockLevel(chosen.itemCode);
    if (optionLevel(level).closesAfterPost) {
        closeRequested = true;
        // onChanged is left to the level that opened this one, which calls it when its own touch
        // finishes.
        return;
    }
    if (subOptions) {
        OpenSubOptionsForm(chosen);
        if (optionLevel(level).closesAfterNext)
            closeRequested = true;
    }
    if (s_.onChanged)
        s_.onChanged();
}

// The display is handed over in turn: released here, claimed and released by the child, then
// claimed back.
void OptionButtons::OpenSubOptionsForm(const stock::SubRow& row)
{
    if (bEpsonDriver) {
        LineDisplaySale();
        s_.seams().lineDisplay.release();
    }
    OptionButtons next(s_, level + 1);
    next.sMatCode = row.itemCode;
    next.sDesc = row.itemDesc;
    next.bEpsonDriver = bEpsonDriver;
    next.bRefund = bRefund;
    // If MEAL offers A and A offers B, level 2 has sMatCode A, and level 3 has sMatCode B; both
    // keep linkItemCode A and packageCode MEAL.
    next.linkItemCode = level == 1 ? row.itemCode : linkItemCode;
    next.packageCode = level == 1 ? sMatCode : packageCode;
    next.FormActivate();
    s_.seams().prompts.showOptions(next);
    next.FormClose();
    if (bEpsonDriver)
        claimDisplay();
}

// Returns false only when the line cannot be appended; a caught failure of the print group or the
// header step leaves the answer true.
bool OptionButtons::PostEntries(const stock::SubRow& row, const std::optional<StockItem>& item)
{
    const OptionLevel& look = optionLevel(level);
    if (bEpsonDriver) {
        LineDisplaySale();
        if (look.releasesDisplay)
            s_.seams().lineDisplay.release();
    }
    SaleEntry& e = s_.entry();
    LinePosting& posting = e.posting();
    const double slipNo = s_.dCurrSlipNo;

    // The print group of the option goes to the current line when it has
    // none (the package's line, or the option posted before).
    if (look.printGroupStep && !row.prnGrp.isEmpty()) {
        // Has to come before appendLine, after which the last line of the docket would be the
        // option's own.
        try {
            const std::vector<DocketLine> docket = posting.docketLines(slipNo);
            if (!docket.empty() && docket.back().prnGrp.isEmpty()) {
                const QString group = row.prnGrp;
                posting.editLine(slipNo, docket.back().tranCount,
                                 [&group](data::Table& t) { t.field(QStringLiteral("prngrp")).setString(group); });
            }
        } catch (const data::DataError&) {
        }
    }
    // Net price, GST and unit price carry the minus sign of a refund, while dayPrice is taken
    // without it.
    if (bRefund && dNetAmt != 0) {
        dNetAmt = -dNetAmt;
        dGSTAmt = -dGSTAmt;
    }

    DocketLine l;
    l.coyCode = iCoyCode;
    l.slipCoy = docketKey(slipNo, iCoyCode);
    l.slipNo = int(slipNo);
    l.matCode = row.itemCode;
    l.prnGrp = row.prnGrp;
    std::optional<StockItem> linkItem = item;
    // Below level 1 the link code comes from the level-1 option's item, so the lines under one
    // option share it; if that item cannot be read the code is empty.
    if (level > 1) {
        try {
            linkItem = e.lookup().byCode(linkItemCode);
        } catch (const data::DataError&) {
            linkItem.reset();
        }
    }
    l.linkCode = linkItem ? lineOrderCode(linkItem->linkCode) : QString();
    if (s_.bCustLoyalty || (look.cliCodeWhenSet && !s_.sCliCode.isEmpty()))
        l.cliCode = s_.sCliCode;
    // The option's own item says whether it carries GST, not its package.
    bool ownGstOff = s_.bGSTOff;
    // A group that is not found counts as carrying GST. A missing item or a failed read keeps the
    // docket's own setting.
    if (item) {
        try {
            const std::optional<StockGroup> group = e.lookup().group(item->stkGroup);
            ownGstOff = group && group->withoutGst();
        } catch (const data::DataError&) {
        }
    }
    // With dNetAmt 11 and dGSTAmt 1, an exempt line is 10 net, an item without GST stays at 11,
    // and both have GST 0. Exemption is ruled out for an item without GST, as there is no tax in
    // its price to take off.
    const bool exempt = s_.bTaxExempt && !ownGstOff;
    const bool noGst = exempt || ownGstOff;
    // Charged to the cent, as every line is: the header adds what the line holds.
    l.netPrice = Money::dollars(Money::cents(exempt ? dNetAmt - dGSTAmt : dNetAmt));
    l.gstAmt = noGst ? 0 : dGSTAmt;
    l.dayPrice = std::fabs(dNetAmt);
    l.listPrice = item ? item->matPrice : 0;
    l.discKind = LineDiscountKind::Percent;
    l.taxExempt = exempt ? 1 : 0;
    // Upper case, because both the search below and PackageSale compare PACKID with an upper-cased
    // code.
    l.packId = (level == 1 ? sMatCode : packageCode).toUpper();
    // An option returned gives back what its sale on the docket was
    // charged, its exemption with it, whatever its price or the docket's
    // exemption now: the sales of the option in the package from the last
    // back, one for each return of it there.
    if (bRefund) {
        try {
            const std::vector<DocketLine> docket = posting.docketLines(slipNo);
            std::vector<const DocketLine*> sales;
            int returned = 0;
            for (const DocketLine& d : docket) {
                if (d.matCode != l.matCode || d.packId.trimmed() != l.packId)
                    continue;
                if (d.packItems > 0)
                    sales.push_back(&d);
                else if (d.packItems < 0)
                    ++returned;
            }
            // Three sales and one return give index 3 - 1 - 1 = 1, the second sale. Once the
            // returns equal the sales, the line keeps today's price.
            if (returned < int(sales.size())) {
                const DocketLine& sale = *sales[sales.size() - 1 - size_t(returned)];
                l.netPrice = -sale.netPrice;
                l.gstAmt = -sale.gstAmt;
                l.dayPrice = sale.dayPrice;
                l.listPrice = sale.listPrice;
                l.taxExempt = sale.taxExempt;
                // unitPrice is taken from dNetAmt further down, so it has to follow the sale's
                // price as well.
                dNetAmt = -std::fabs(sale.dayPrice != 0 ? sale.dayPrice : sale.netPrice);
            }
        } catch (const data::DataError&) {
            // Unread: given back at its price now, as an option not sold here.
        }
    }
    l.saleDesc = row.itemDesc + (s_.bSaleOn ? OptionText::SalesPromotion : QString());
    l.cashOut = 0;
    l.discount = 0;
    l.unitPrice = dNetAmt;
    l.noItems = 0;
    l.packItems = bRefund ? -1.0 : 1.0;
    if (s_.settings.bUseDispOrds && item) {
        try {
            const QString desc = e.lookup().stockLineDesc(item->stkLine);
            if (!desc.isEmpty())
                l.lineRecpt = desc + QLatin1Char('-') + docketNumberText(slipNo);
        } catch (const data::DataError&) {
        }
    }
    const QDateTime now = platform::appClock().now();
    l.saleDate = now.date();
    if (!row.fdesc.isEmpty())
        l.fdesc = lineSecondLanguageText(row.fdesc);
    l.timeStr = longTimeText(now.time());
    try {
        l = posting.appendLine(l);
    } catch (const data::DataError&) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(OptionText::SomethingWrong);
        // Leaves before the header is moved, so the totals do not count a line that was not
        // written.
        return false;
    }
    // The header: a failure is passed over; the line stays.
    try {
        double net = 0;
        posting.moveHeader(slipNo, l.netPrice, l.gstAmt, &net, s_.bIsCust ? s_.sCliCode : QString());
        s_.showDocketTotal(net);
    } catch (const data::DataError&) {
    }
    // The docket's lines priced again by the one rule (a docket discount
    // before the option takes its refund into account).
    e.settleDocket();
    // Stays true until the next FormActivate, even if a later touch fails.
    bConfirmed = true;
    return true;
}

void OptionButtons::ChangeStockLevel(const QString& itemCode)
{
    // One unit, from the item row re-read under its lock; a refund's comes
    // back.  A failure is passed over.
    try {
        const std::optional<StockItem> item = s_.entry().lookup().byCode(itemCode);
        if (item && item->isStock())
            s_.entry().posting().moveCounters(*item, bRefund ? -1.0 : 1.0);
    } catch (const data::DataError&) {
    }
}

// Level 3 may already have released the display after its post, so this can be a second release in
// a row.
void OptionButtons::FormClose()
{
    if (bEpsonDriver)
        s_.seams().lineDisplay.release();
}

} // namespace brindle::pos
