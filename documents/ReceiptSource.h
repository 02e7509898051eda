// Reads what a receipt prints of one docket from the sale tables of a data
// folder: the header (CshSales.dbf), its lines (SalesDet.dbf) in table
// order, the payment record (Receipt.dbf, found by the docket number in
// general number form, as the payment screen writes RECEIPTNO), the
// cashier's first name (Vuxpword.DBF), the company (JXCntrl.DBF) and the
// docket's department (JXCoy.DBF).  Deleted rows take no part.
//
// Stock items are looked up per line by key: the company's item whose
// MATCODE is the line's code, and only when there is none, the item whose
// BARCODE is (both through their index tags), so a receipt reads a few
// items, not the company's whole stock.
//
// Only reads.  A table that cannot be opened or read throws data::DataError.
#pragma once

#include "documents/ReceiptRules.h"

#include <QString>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::documents {

// The docket header (CSHSALES) of a docket number; nullopt when there is none.
std::optional<DocketHeader> readDocketHeader(data::sql::Connection& db, int coyCode, double slipNo);
// The payment record (RECEIPT) of a docket, found by the docket number in
// general number form; nullopt before the docket is paid.
std::optional<PaymentRecord> readPaymentRecord(data::sql::Connection& db, int coyCode, double slipNo);

ReceiptDocket readReceiptDocket(const QString& dataDir, int coyCode, double slipNo);

}  // namespace brindle::documents
