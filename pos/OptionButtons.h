#pragma once
// Option buttons: a package item sold with a button for each option
// instead of a fixed list of components (lane setting HASOPTIONS).  One
// dialog of up to three levels: level 1 (TPOSQSOptionsListForm) is opened
// by the counter for the package; an option whose own item is a package
// opens level 2 (TPOSQSSubOptionsForm) with that item's options, and a
// level-2 option that is a package opens level 3 (TPOSQSSubOptions3Form).
// These are the dialog's rules without widgets, one class parameterised by
// the level; the levels differ only as optionLevel() says.
// pos/forms/OptionButtonsForm.h shows them; tests touch the buttons
// through the rules directly.
//
//   OptionButtons level1(session, 1);
//   level1.sMatCode = "MEAL"; level1.sDesc = "Meal deal"; level1.bRefund = false;
//   level1.FormActivate();                 // the options, the pole display claimed
//   for (const OptionButton& b : level1.DrawOptionBtns()) ...
//   level1.OptionClicked(3);               // posts the option with id 3
//   if (level1.closeRequested) ...         // the dialog closes itself
//   level1.FormClose();
//
// Each touch posts one docket line at the option item's own price (a
// refund's negated), adds it to the docket header's totals and counts the
// option item as sold (one unit, whatever the number of packages), each a
// locked step that re-reads its row.  The option rows are the parent's
// StkItems.dbf rows with ITEMCOY "PACKAGE", in file order; a button's tag
// is the row's SOLD, and a touch posts the first row with that id.
//
// An option line goes with its package: it carries the package's code
// (PACKID, level 1's package at every level) and the unit its item's stock
// moved by (PACKITEMS, -1 on a refund), so the package's void takes it off
// the docket with the package's components and gives its unit back, and
// the reports count it as the stock counters moved (pos/SaleRecords.h).
// Its NOITEMS stays 0: a change of the package's quantity leaves it be.
//
// Choices: on a refund docket the option item's stock comes back as a
// refund's does; more than 24 options show on further pages of 24 (the
// page keys step between them).
#include "pos/ItemLookup.h"

#include <QColor>
#include <QString>

#include <vector>

namespace brindle::pos {

class CounterSession;

namespace OptionText {
inline const QString Caption = QStringLiteral("Select option for:  ");
inline const QString Finished = QStringLiteral("Finished");
inline const QString SomethingWrong = QStringLiteral("Something went wrong.  Try again.");
inline const QString SalesPromotion = QStringLiteral(" Sales promotion.");
} // namespace OptionText

// How one level differs from the others.
struct OptionLevel {
    QColor button;           // button colour
    QColor bevel;            // bevel colour
    bool blackCaption;       // black caption text (else the default)
    bool opensNext;          // an option that is a package opens the next level
    bool closesAfterPost;    // a posted option closes the dialog
    bool closesAfterNext;    // the dialog closes when the next level returns
    bool printGroupStep;     // the current line takes the option's print group
    bool cliCodeWhenSet;     // CLICODE written whenever the docket has a customer code
    bool releasesDisplay;    // the pole display is released after a posted option
};
const OptionLevel& optionLevel(int level);

// One button as drawn.
struct OptionButton {
    QString caption;   // ITEMDESC, or ITEMDESC, a blank and fdesc
    int tag = 0;       // SOLD: the option id
    int left = 0;
    int top = 0;
};

class OptionButtons {
public:
    static constexpr int kPerPage = 24;   // six to a row, four rows
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 50;

    OptionButtons(CounterSession& session, int level);

    const int level;

    // Public fields, set by the creator before FormActivate.
    int iCoyCode;
    QString sMatCode;         // the item whose options are shown
    QString sDesc;            // its description
    bool bEpsonDriver = false;
    bool bRefund = false;
    bool bConfirmed = false;  // an option line was posted
    // Levels 2 and 3: the level-1 option that led here (its LINKCODE routes
    // the lines to the kitchen).
    QString linkItemCode;
    // Levels 2 and 3: the package sold (level 1's sMatCode), whose lines
    // every option goes with.
    QString packageCode;

    double dNetAmt = 0;
    double dGSTAmt = 0;

    // The dialog asks to close (a level closing itself after a touch).
    bool closeRequested = false;
    // The page of buttons shown, from 0.
    int page = 0;

    QString caption() const { return OptionText::Caption + sDesc; }
    const std::vector<stock::SubRow>& rows() const { return rows_; }
    int pageCount() const;
    void nextPage();
    void priorPage();

    // Opening: bConfirmed false, the pole display claimed when this dialog
    // drives it, the option rows read.  A table failure leaves no options.
    void FormActivate();
    // The buttons of the page shown.
    std::vector<OptionButton> DrawOptionBtns() const;
    // A touch on the button with the tag.
    void OptionClicked(int tag);
    // Closing: the pole display released when this dialog drives it.
    void FormClose();

private:
    bool PostEntries(const stock::SubRow& row, const std::optional<StockItem>& item);
    void ChangeStockLevel(const QString& itemCode);
    void OpenSubOptionsForm(const stock::SubRow& row);
    void LineDisplaySale();
    void claimDisplay();

    CounterSession& s_;
    std::vector<stock::SubRow> rows_;
};

} // namespace brindle::pos
