// What an order docket says: the docket as the dockets read it, and every
// text rule of the family (line text with its quantity and indent markers,
// customer line, number line, cashier line, line amount, payment state and
// payment band), as plain functions over plain values.  Where the six forms
// differ the rule reads the DocketVariant row; nothing here touches a table,
// a file or a widget.
//
// Line text (SALEDESC D, NOITEMS Q, NETPRICE P, fdesc F), the first rule
// that applies:
//   1. D holds the quantity marker "#": the text after the first "#" (R).
//      Q above 1: "Q X R" (Q whole: 3; a fraction keeps its decimals: 1.5);
//      Q not 0 and not above 1: "1 X R"; Q = 0: R.
//   2. D holds the indent marker ">": six blanks and the text after the first ">".
//   3. Q not 0: Q as "0.00", " X ", D, then " F" when F is not empty.
//   4. Q = 0: D, then " F" when F is not empty.
// On the 80 mm laid-out and stock-line dockets the prefixes of 1 and 3 print
// only when P is not 0; the stock-line dockets put "1 X " before rule 4's
// text when P is not 0 (LineTextRules).
#pragma once

#include "documents/DocketVariant.h"
#include "documents/ReceiptRules.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::documents {

// A docket line (SALESDET) as the order dockets read it.
struct OrderLine {
    QString saleDesc;     // SALEDESC
    double noItems = 0;   // NOITEMS
    double netPrice = 0;  // NETPRICE
    QString fdesc;        // fdesc: second-language description
    QString linkCode;     // LINKCODE: "NO" never prints
    QString prnGrp;       // prngrp: the stock line (print group) of an option line
    QString lineRecpt;    // linerecpt: stock-line description and docket number
};

// A stock line of the company (STKLINE).
struct StockLineRow {
    QString code;  // CNTRLCODE
    QString desc;  // STKDESC
};

// Everything a docket reads for one docket number.
struct OrderDocket {
    std::optional<DocketHeader> header;    // empty: the docket is not there
    std::vector<OrderLine> lines;          // printable lines (LINKCODE not "NO"), in table order
    std::optional<PaymentRecord> payment;  // empty: not paid yet
    QString customerFullName;              // FULLNAME of the header's CLICODE, empty when none
};

// What the caller tells a docket.
struct DocketInputs {
    QString cashier;       // first name of the cashier
    bool paid = false;     // the docket is paid (its SALETYPE is not empty)
    bool printAmounts = false;  // fixed dockets: line amounts
    bool payDetails = false;    // laid-out dockets: payment state and payment band
};

QString orderLineText(const OrderLine& line, const LineTextRules& rules);
QString customerLine(const DocketHeader& header, const QString& fullName, bool paid);
// The number line; lines are the docket's lines as this docket prints them.
QString numberLine(const DocketVariant& variant, const DocketHeader& header, const std::vector<OrderLine>& lines);
QString docketCashierLine(const QString& cashier);
// A fixed docket's line amount: "$" and P as "0.00"; empty for 0 or without amounts.
QString docketAmountText(double netPrice, bool printAmounts);
// "PAID" / "NOT PAID" with payment details, else empty.
QString paymentState(bool payDetails, bool paid);
// A payment band amount (payment record amounts are empty before payment).
QString paymentBandAmount(const DocketVariant& variant, std::optional<double> amount);

// The lines a stock line's docket prints, and those of no stock line of the
// company (the main docket of a split order).
std::vector<OrderLine> linesOfStockLine(const std::vector<OrderLine>& lines, const QString& code);
std::vector<OrderLine> linesOfNoStockLine(const std::vector<OrderLine>& lines,
                                          const std::vector<StockLineRow>& stockLines);

}  // namespace brindle::documents
