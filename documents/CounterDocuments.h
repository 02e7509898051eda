#pragma once
// The sale documents as the counter prints them: the counter's seam
// (pos::SaleDocuments) over the receipt and the order dockets of this
// folder.  The sale screen's opener installs it with the real tender
// screens.
//
//   CounterDocuments documents;
//   CounterSeams seams{prompts, display, screens, documents, stock};
//
// A receipt or docket that does not print throws pos::DocumentNotPrinted
// with the reason, which the counter reports before it carries on.
#include "pos/seams/SaleDocuments.h"

namespace brindle::documents {

class CounterDocuments : public pos::SaleDocuments {
public:
    // dataDir: the data folder (empty: platform::paths().dataDir()).
    explicit CounterDocuments(QString dataDir = {});

    void printReceipt(const pos::ReceiptRequest& request) override;
    // A stock-line request prints the docket of that stock line.
    void printOrderDocket(const pos::OrderDocketRequest& request) override;
    // The package list (TPackageListForm); true when confirmed.
    bool showPackageList(const pos::PackageListRequest& request) override;

private:
    QString dataDir_;
};

} // namespace brindle::documents
