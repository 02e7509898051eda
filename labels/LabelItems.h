#pragma once
// What a label prints, looked up as the label forms look it up: stock
// items by bar code first and stock code second, item details by bar code
// only, the three-across labels by stock code, and job-number labels by
// the job card's code.
//
//   LabelLookup lookup(dataFolder, coyCode);
//   for (const LabelItem& item : lookup.stockItems("9400001", today)) ...   // one label each
//   std::vector<LabelItem> pieces = lookup.itemDetails("2000000000015");
//
// The company's rows only.  A code is compared whole and exactly (letter
// case counts), as the forms' statements compare it.  Every item whose
// bar code equals the code is found, in bar-code tag order, so two items
// sharing a bar code give two labels; only when none has it are the items
// with that stock code taken.  The tables stay open between look-ups (a
// dialog prints many labels) and show what other lanes last wrote.
// Failures throw data::DataError naming the table.
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class KeptTables;
}

namespace brindle::labels {

struct LabelItem {
    QString matCode;          // MATCODE; for an item detail its BARCODE
    QString itemCode;         // item details: ITEMCODE, the parent item's stock code
    QString description;      // MATDESC / ITEMDESC
    double price = 0;         // MATPRICE / ITEMPRICE
    QString barCode;          // BARCODE (empty on item details: their code is matCode)
    bool onSpecial = false;   // stock items: on special today, first and last day included
    double specialPrice = 0;  // the special's price (the stock records' rule)
};

class LabelLookup {
public:
    LabelLookup(QString dataFolder, int coyCode);
    ~LabelLookup();
    LabelLookup(const LabelLookup&) = delete;
    LabelLookup& operator=(const LabelLookup&) = delete;

    int coyCode() const { return coyCode_; }

    // The three stock-item families and the A4 sheets: the company's items
    // whose BARCODE is the code, or, when there are none, those whose
    // MATCODE is the code.  today decides whether a special is on.
    std::vector<LabelItem> stockItems(const QString& code, const QDate& today);
    // The company's first item whose MATCODE is the code (three across).
    std::optional<LabelItem> itemByCode(const QString& code, const QDate& today);
    // The company's item details (StkItems.dbf rows) whose BARCODE is the code.
    std::vector<LabelItem> itemDetails(const QString& barCode);
    // The company's job cards (cliJobs.DBF rows) whose JOBNO is the job
    // code: matCode JOBNO, description DESC, barCode CLIJOBNO.
    std::vector<LabelItem> jobCards(const QString& jobNo);

private:
    int coyCode_;
    std::unique_ptr<data::KeptTables> tables_;
};

}  // namespace brindle::labels
