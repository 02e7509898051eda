#pragma once
// The option buttons of an item and the detail pieces of a clothing item:
// the rules of their two screens without widgets, which the forms bind to.
//
//   OptionList options(dataFolder, 1, "BURGER", "FOOD");
//   OptionEntry e{"CHEESE", "Extra cheese", "1.00", "", true};
//   options.save(e, std::nullopt);                    // id: the last row's + 1
//   std::vector<PreviewButton> b = optionPreview(options.rows());
//   options.markOnExit();                             // SUBGROUP "PACKAGE" or empty
//
//   ItemDetails details(dataFolder, 1, "SHIRT");
//   details.save(entry, std::nullopt);                // SHIRT-1, in stock
//   double total = details.total();                   // "Total items: " + 0.00
//
// Design.  Each write is one locked step on a fresh read of its row (a new
// row through Table::appendRow, a change through Table::edit), and the
// item's own mark (SUBGROUP for options, HASITEMS for details) through the
// item's StockRecords::updateItem.  An option's price keeps the part below
// the shown cents (entered + (stored - shown)).  Editing a detail keeps its
// sold mark: only "Return" puts a sold piece back in stock.
//
// Failures: refusals come back as a Refusal with nothing written; a write
// that fails comes back as the screen's message with the cause, the row as
// it was.
#include "stock/ComponentLists.h"

#include <QDate>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::stock {

namespace OptionText {
inline const QString SelfOption = QStringLiteral("You cannot include this item as an option of itself.");
inline const QString NoStockLine = QStringLiteral("The primary stock item has no stock line connected.");
inline const QString NoOptions = QStringLiteral("No options set this item.  Click 'Add to options' to create some.");
inline const QString NoCode = QStringLiteral("Please make sure a code/PLU has been selected.");
inline const QString SaveFailed = ComponentText::SaveFailed;
inline const QString MarkFailed = QStringLiteral("Could not change the item's options mark.");
} // namespace OptionText

namespace DetailText {
inline const QString SaveFailed = QStringLiteral("Save failed.  Try again.");
inline const QString UpdateFailed = QStringLiteral("Update failed. Try again");
inline const QString DeleteFailed = QStringLiteral("Could not delete this detail.  Try again.");
inline const QString AddCaption = QStringLiteral("Adding details/styles for stock item : ");
inline const QString EditCaption = QStringLiteral("Editing item details/styles in stock :");
} // namespace DetailText

// One preview button: its caption, its tag (the option id) and its place
// on the panel; no place for buttons beyond the first 24.
struct PreviewButton {
    QString caption;
    int tag = 0;
    std::optional<QRect> place;
};
std::vector<PreviewButton> optionPreview(const std::vector<SubRow>& rows);

// The id the next new option receives: 1 for an empty list, else the last
// row's id + 1.
int nextOptionId(const std::vector<SubRow>& rows);

struct OptionEntry {
    QString code;
    QString caption;                                  // ITEMDESC
    QString price = QStringLiteral("0.00");           // ITEMPRICE
    QString addCaption;                               // fdesc
    bool printInGroup = false;                        // prngrp := the item's stock line
};

class OptionList {
public:
    OptionList(QString dataFolder, int coyCode, QString itemCode, QString stkLine);

    std::vector<SubRow> rows() const;
    // The code box, as the package screen resolves it (by code, then bar
    // code; stored under the item's code).
    ComponentLookup resolve(const QString& text) const;
    // The check box may be ticked only when the item has a stock line.
    std::optional<Refusal> checkPrintInGroup() const;
    SaveOutcome save(const OptionEntry& entry, const std::optional<SubRow>& editing,
                     const std::optional<QString>& shownPrice = std::nullopt);
    // Empty when deleted, else the failure's message.
    std::optional<QString> remove(const SubRow& row);
    // Leaving the screen: the item's SUBGROUP "PACKAGE" when it has options
    // and no mark, emptied when it has a mark and no options ("COMBO" kept
    // while it has options).  Returns whether the item has options; throws
    // data::DataError when the mark cannot be written.
    bool markOnExit();

private:
    QString dataFolder_;
    int coyCode_;
    QString itemCode_;
    QString stkLine_;
};

struct DetailEntry {
    QString description;
    QString retail;
    QString buy;
    QString barCode;
    QDate purchased;
    QString stockLevel;
};

class ItemDetails {
public:
    ItemDetails(QString dataFolder, int coyCode, QString itemCode);

    std::vector<SubRow> rows() const;
    // UpdateNoItems: the total of ITEMSTKD, and the total line.
    double total() const;
    static QString totalLine(double total);
    // The dialog's proposals for a new detail, from the item.
    DetailEntry proposal(const QDate& today) const;
    DetailEntry shown(const SubRow& row) const;

    // Adds (editing empty) or changes a detail; a change keeps SOLD.  Empty
    // when saved, else the message.
    std::optional<QString> save(const DetailEntry& entry, const std::optional<SubRow>& editing);
    // "Return": the piece is back in stock today.
    std::optional<QString> returnToStock(const SubRow& row, const QDate& today);
    // Deletes a detail; the last one takes the item's HASITEMS off.
    std::optional<QString> remove(const SubRow& row);

private:
    QString dataFolder_;
    int coyCode_;
    QString itemCode_;
};

} // namespace brindle::stock
