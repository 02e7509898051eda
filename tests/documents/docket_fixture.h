#pragma once
// The receipt test folder with what the order dockets read besides: the
// stock lines PIZZA and BAR, a customer, and two orders of company 1:
// docket 600, all of it pizza (print group PIZZA), not paid; docket 700, a
// pizza with an option, a drink of no print group and chips whose print
// group names no stock line.  Every order has a line marked never to print.
#include "documents/OrderDocket.h"
#include "receipt_fixture.h"

namespace brindle::testing {

class DocketFolder : public ReceiptFolder {
public:
    DocketFolder() : ReceiptFolder({"Clients.DBF", "StkLine.dbf", "StkItems.dbf"})
    {
        data.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "PIZZA"}, {"STKDESC", "Pizzas"}});
        data.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "BAR"}, {"STKDESC", "Bar"}});
        data.insert("StkLine.dbf", {{"COYCODE", 2}, {"CNTRLCODE", "GONE"}, {"STKDESC", "Another company's"}});
        data.insert("Clients.DBF", {{"COYCODE", "1"}, {"CLICODE", "JB1"}, {"FULLNAME", "Jo Bloggs"}});

        addDocket(600, 29, 3.78, "", 0, 0, {{"CUSTOMER", "Smith"}});
        orderLine(600, "#Margherita", 2, 24, "KITCH", "PIZZA");
        orderLine(600, "Extra>Olives", 1, 1, "", "PIZZA");
        orderLine(600, "Garlic bread", 1, 4, "KITCH2", "PIZZA", {{"fdesc", "Pain"}});
        orderLine(600, "Gift card", 1, 50, "NO", "PIZZA");

        addDocket(700, 36, 4.7, "", 0, 1.5);
        orderLine(700, "#Hawaiian", 1, 22, "KITCH", "PIZZA", {{"linerecpt", "Pizzas700"}});
        orderLine(700, "Cola", 2, 6, "", "");
        orderLine(700, "Extra>Pineapple", 1, 1, "", "PIZZA");
        orderLine(700, "Chips", 1, 7, "", "GONE");
        orderLine(700, "Gift card", 1, 50, "NO", "");
    }

    void orderLine(double slipNo, const QString& desc, double qty, double net, const QString& linkCode,
                   const QString& prnGrp, Row extra = {})
    {
        extra.push_back({"LINKCODE", linkCode});
        extra.push_back({"prngrp", prnGrp});
        addLine(slipNo, "", desc, net, qty, qty != 0 ? net / qty : net, extra);
    }

    documents::OrderDocketRequest docket(double slipNo,
                                         documents::ReceiptWidth width = documents::ReceiptWidth::Mm80) const
    {
        documents::OrderDocketRequest r;
        r.coyCode = 1;
        r.slipNo = slipNo;
        r.width = width;
        r.inputs.cashier = "Anna";
        r.dataDir = path();
        r.now = kReceiptNow;
        return r;
    }
};

}  // namespace brindle::testing
