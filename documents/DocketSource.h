// Reads what an order docket prints of one docket from the sale tables of a
// data folder: the header (CshSales.dbf), its printable lines (SalesDet.dbf
// lines whose LINKCODE is not "NO", in table order), the payment record
// (Receipt.dbf) and the customer's full name (Clients.DBF); and the
// company's stock lines (StkLine.dbf, in table order) for a split order.
// Columns the start-up upgrade adds (fdesc, prngrp, linerecpt, CUSTOMER)
// read empty on an older table.
//
// Only reads.  A table that cannot be opened or read throws data::DataError.
#pragma once

#include "documents/DocketRules.h"

#include <QString>

#include <vector>

namespace brindle::documents {

OrderDocket readOrderDocket(const QString& dataDir, int coyCode, double slipNo);
std::vector<StockLineRow> readStockLines(const QString& dataDir, int coyCode);

}  // namespace brindle::documents
