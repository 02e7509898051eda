#pragma once
// The writes of the touch-button set-up screens over the button tables of
// TouchButtonTables.h: the stock-line buttons of a company (HospBtn.dbf)
// and the item buttons of one stock line (HospBtnLnk.dbf).
//
//   ButtonSetup setup(dataFolder, coyCode);
//   std::optional<int> id = setup.createLink({"BAR", "Bar", "Bara"});
//   setup.setLinkColour(*id, colourText(QColor(255, 0, 0)));
//   setup.addItemButton("BAR", {"BEER1", "Lager", ""});
//   setup.clearAllButtons("BAR");
//
// A new button takes the next BTNID (one more than the last row's of the
// company, or of the line for item buttons) through the table's
// look-up-and-append on two keys at once: the button's number, and what it
// stands for (the company's stock line, or the company's item).  So two
// lanes adding at once never give one number twice (the lane that finds
// its number taken counts on from the row now last) and never give one
// stock line, or one item in all the company's lines, a second button (the
// lane that finds it taken adds nothing).  The limits of
// TouchButtonTables.h (the company's stock-line buttons, the line's item
// buttons) are counted in that same step, under the same lock: of lanes
// adding the last button at the same moment one adds it and the others are
// refused as full.  Rows are removed and
// edited under the row lock.  Failures throw data::DataError; nothing is
// left half-written (a failed new row is cancelled).
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brindle::pos {

// What a new stock-line button takes from its stock line.
struct LinkSource {
    QString cntrlCode;   // CNTRLCODE -> STKLINE
    QString stkDesc;     // STKDESC -> BTNCAPTION
    QString fdesc;       // fdesc -> fdescptn
};

// What a new item button takes from its item.
struct ItemSource {
    QString matCode;     // MATCODE
    QString matDesc;     // MATDESC -> SHORTDESC
    QString fdesc;       // fdesc, when not empty
};

// One item of a stock line as the item button set-up lists it.
struct LineItem {
    QString matCode;     // MATCODE
    QString matDesc;     // MATDESC
    QString stkGroup;    // STKGROUP
    QString fdesc;       // fdesc
    bool active = true;  // MATACTIVE not 0
};

// "Items list display order".
enum class LineItemOrder { ByCode, ByDescription, ByGroup, ByEntry };

// One stock line of the company, for the stock-line button set-up.
struct SetupLine {
    QString cntrlCode;   // CNTRLCODE
    QString stkDesc;     // STKDESC
    QString fdesc;       // fdesc
};

// Why a new button was not added.
enum class ButtonRefusal {
    HasButton,   // the stock line, or the item, has a button already
    Full,        // the company's stock-line buttons, or the line's item buttons, are at their limit
};

// The set-up screens' message for a limit reached: "The maximum number of
// buttons (36) has been reached.".
QString buttonLimitMessage(int limit);

// The description search: the first item, in list order, whose description
// holds the text in any letter case; nullopt for no match or an empty text.
// Each keystroke looks only as far as the first match (the screen moves to
// it), never at every match.
std::optional<size_t> findByDescription(const std::vector<LineItem>& items, const QString& text);

class ButtonSetup {
public:
    ButtonSetup(QString dataFolder, int coyCode);

    // The company's stock lines in code order.
    std::vector<SetupLine> stockLines() const;
    // The line's items of the company in the chosen order (entry order: as
    // the table holds them).
    std::vector<LineItem> lineItems(const QString& stkLine, LineItemOrder order) const;

    // -- stock-line buttons: every menu's rows of the company, in table order
    int linkCount() const;
    // The stock line has a button.
    bool lineLinked(const QString& cntrlCode) const;
    // Adds the line's button (MENUID 0, no colour, no pictures).  The first
    // button of a company takes firstId (the button selected earlier on the
    // screen, else 0).  Nothing is added, and nullopt returned, when the
    // line has a button already or the company has kMaxStockLineButtons;
    // *refused (when given) then says which.
    std::optional<int> createLink(const LinkSource& line, int firstId = 0, ButtonRefusal* refused = nullptr);
    // Deletes the button; the line's item buttons stay.  False when there
    // is no such button.
    bool removeLink(int btnId);
    bool setLinkColour(int btnId, const QString& colour);
    bool setHasPics(int btnId, bool hasPics);

    // -- item buttons of one stock line
    // Some line of the company has a button for the item.
    bool itemHasButton(const QString& matCode) const;
    // Adds the item's button to the line; nullopt (nothing added) when the
    // item has a button already or the line is at limit; *refused (when
    // given) then says which.
    std::optional<int> addItemButton(const QString& stkLine, const ItemSource& item, int limit,
                                     ButtonRefusal* refused = nullptr);
    bool clearButton(const QString& stkLine, int btnId);
    // Deletes every button of the line; returns how many.
    int clearAllButtons(const QString& stkLine);
    // Deletes the line's buttons whose item is not in itemCodes (deleted or
    // moved to another line); returns how many.
    int clearOldButtons(const QString& stkLine, const QStringList& itemCodes);
    bool setItemColour(const QString& stkLine, int btnId, const QString& colour);
    // Stores the picture's path as given: letter case names the file.
    bool setPicture(const QString& stkLine, int btnId, const QString& path);

private:
    bool setItemButtonText(const QString& stkLine, int btnId, const char* column, const QString& value);

    QString dataFolder_;
    int coyCode_;
};

} // namespace brindle::pos
