/*
 * Pairs the fields of the header, line, payment and float records with their column names and
 * hands each pair to a visitor. The functions store and return nothing; whatever is read or
 * written happens inside the visitor, which must accept each field type in the list it walks. An
 * exception from it ends the walk with the remaining columns unvisited.
 */
#pragma once
// The columns of each sale record, listed once by the table's column names:
// the tables (pos/SaleRecords.cpp) and the sale journal (pos/SaleJournal.cpp)
// read and write a record by walking its list with a visitor called as
// visit("NAME", field) for every column, in the table's order.
#include "pos/SaleRecords.h"

namespace brindle::pos {

// The record type is deduced, so a const header gives the visitor read-only fields and a mutable
// one lets it fill them. The visitor is one object called repeatedly, so it can carry state such
// as a column position from call to call.
template <typename H, typename F>
void headerColumns(H& h, F&& c)
{
    c("COYCODE", h.coyCode);
    c("LINKCODE", h.linkCode);
    c("SLIPNO", h.slipNo);
    c("SLIPCOY", h.slipCoy);
    c("SLIPDATE", h.slipDate);
    c("NETAMT", h.netAmt);
    c("GSTAMT", h.gstAmt);
    c("CLICODE", h.cliCode);
    c("SALETYPE", h.saleType);
    c("TENDERED", h.tendered);
    c("CHANGE", h.change);
    c("CASHIER", h.cashier);
    c("CASHOUT", h.cashOut);
    c("CASHIN", h.cashIn);
    c("BANKED", h.banked);
    c("CUSTOMER", h.customer);
    c("TIMESTR", h.timeStr);
    c("DATESTR", h.dateStr);
}

// A name paired with the wrong field of the same type still compiles and puts values under the
// wrong column, so check each pair when adding one.
template <typename L, typename F>
void lineColumns(L& l, F&& c)
{
    c("COYCODE", l.coyCode);
    c("LINKCODE", l.linkCode);
    // SLIPCOY comes before SLIPNO here, the reverse of the header's order.
    c("SLIPCOY", l.slipCoy);
    c("SLIPNO", l.slipNo);
    c("MATCODE", l.matCode);
    c("SALEDESC", l.saleDesc);
    c("NETPRICE", l.netPrice);
    c("GSTAMT", l.gstAmt);
    c("NOITEMS", l.noItems);
    c("SALEDATE", l.saleDate);
    c("CLICODE", l.cliCode);
    c("CASHOUT", l.cashOut);
    c("UNITPRICE", l.unitPrice);
    c("DISCOUNT", l.discount);
    c("TIMESTR", l.timeStr);
    c("TRANCOUNT", l.tranCount);
    c("PACKID", l.packId);
    c("PACKITEMS", l.packItems);
    // This name and the next two are in lower case, which matters to a visitor that compares names
    // exactly.
    c("fdesc", l.fdesc);
    c("linerecpt", l.lineRecpt);
    c("prngrp", l.prnGrp);
    c("DAYPRICE", l.dayPrice);
    c("SALEPERC", l.salePerc);
    c("TYPEDPRICE", l.typedPrice);
    c("PRICETYPED", l.priceTyped);
    c("DISCKIND", l.discKind);
    c("TAXEXEMPT", l.taxExempt);
    c("DISCPRIOR", l.discPrior);
    c("LISTPRICE", l.listPrice);
    c("PRICEROW", l.priceRow);
}

template <typename P, typename F>
void paymentColumns(P& p, F&& c)
{
    // LINKCODE leads here, while the other lists start with COYCODE.
    c("LINKCODE", p.linkCode);
    c("COYCODE", p.coyCode);
    c("CASH", p.cash);
    c("EFTPOS", p.eftpos);
    c("CASHOUT", p.cashOut);
    c("COUPON", p.coupon);
    c("RECEIPTNO", p.receiptNo);
    c("RECDATE", p.recDate);
    c("CC1", p.cc1);
    c("CC2", p.cc2);
    c("CC3", p.cc3);
    c("CC1NAME", p.cc1Name);
    c("CC2NAME", p.cc2Name);
    c("CC3NAME", p.cc3Name);
    c("CHEQUE", p.cheque);
    c("TRAVCHEQUE", p.travCheque);
    c("INVOICE", p.invoice);
    c("CREDNOTE", p.credNote);
    c("REDEMPTION", p.redemption);
}

template <typename T, typename F>
void floatColumns(T& f, F&& c)
{
    c("COYCODE", f.coyCode);
    // The field behind LINKCODE is lane in this record, not linkCode.
    c("LINKCODE", f.lane);
    c("CASHIER", f.cashier);
    c("CASHFLOAT", f.cashFloat);
    c("CASHIN", f.cashIn);
    c("CASHOUT", f.cashOut);
    c("FLOATDATE", f.floatDate);
    c("TOTSALES", f.totSales);
    c("TOTREFUNDS", f.totRefunds);
    c("TOTINTILL", f.totInTill);
    c("DEPOSITED", f.deposited);
    c("CHANGE", f.change);
    c("TENDERED", f.tendered);
}

} // namespace brindle::pos
