#pragma once
// The touch-button tables: HospBtn.dbf, one row per stock-line button, and
// HospBtnLnk.dbf, one row per item button of a stock line.  Both are
// optional: without HospBtn.dbf there are no touch buttons at all.  Rows
// are used in the order the table holds them (the order they were made).
//
//   TouchButtonTables buttons(dataFolder, coyCode);
//   if (buttons.available())
//       for (const StockLineButton& b : buttons.stockLineButtons()) ...
//
// A stock-line button is identified by company and BTNID, an item button by
// company, stock line and BTNID; no index enforces either.  Colours are
// colour texts (ColourCodec.h).  Each call opens the table shared and
// closes it; failures throw data::DataError.
#include <QString>

#include <optional>
#include <vector>

namespace brindle::pos {

inline const QString kStockLineButtonTable = QStringLiteral("HospBtn.dbf");
inline const QString kItemButtonTable = QStringLiteral("HospBtnLnk.dbf");

// Limits the set-up screens keep.
inline constexpr int kMaxStockLineButtons = 36;
inline constexpr int kMaxTextItemButtons = 88;
inline constexpr int kMaxPictureItemButtons = 66;

// One row of HospBtn.dbf.
struct StockLineButton {
    int coyCode = 0;       // COYCODE
    QString stkLine;       // STKLINE: the stock line it opens
    int btnId = 0;         // BTNID
    QString btnCaption;    // BTNCAPTION
    QString menuId;        // MENUID: "0" shows at the counter
    QString fdescptn;      // fdescptn: second-language caption
    bool hasPics = false;  // HASPICS 1: picture item buttons
    QString btnColor;      // btncolor: colour text, empty = default

    // The caption, a blank and the second-language caption when there is one.
    QString caption() const;
};

// One row of HospBtnLnk.dbf.
struct ItemButton {
    int coyCode = 0;       // COYCODE
    QString stkLine;       // STKLINE
    int btnId = 0;         // BTNID
    QString matCode;       // MATCODE: the item it sells
    QString shortDesc;     // SHORTDESC
    QString imageLoc;      // IMAGELOC: picture path as picked; empty = none
    QString colour;        // button: colour text, empty = default
    QString fdesc;         // fdesc: second-language caption

    QString caption() const;
};

class TouchButtonTables {
public:
    TouchButtonTables(QString dataFolder, int coyCode);

    // HospBtn.dbf is in the data folder.
    bool available() const;
    // The company's stock-line buttons of the menu (the counter shows menu
    // 0); none when the table is missing.
    std::vector<StockLineButton> stockLineButtons(int menu = 0) const;
    // The item buttons of one stock line; none when the table is missing.
    std::vector<ItemButton> itemButtons(const QString& stkLine) const;
    bool hasItemButtons(const QString& stkLine) const;
    // The id of a new item button of the line: 0 for the first, else one
    // more than the id of the line's last row.
    int nextItemButtonId(const QString& stkLine) const;

private:
    QString dataFolder_;
    int coyCode_;
};

} // namespace brindle::pos
