#pragma once
// A counter lane with a few stock items and stock lines for the picker tests.
#include "counter_fixture.h"

namespace brindle::testing {

// Three items of company 1 (and, unless left out, two stock lines): (AB100 in line L1, XY200 in L2 and low on stock,
// CD300 in L1 and discontinued) and one of company 2.
struct StockShop : CounterLane {
    explicit StockShop(bool withLines = true)
    {
        item(1, "AB100", "Apple Box", "9400001", "FRUIT", "L1", "S3", 1, 10, 0);
        item(1, "XY200", "Banana", "94AB002", "VEG", "L2", "S1", 1, 2, 5);
        item(1, "CD300", "Cheddar", "9400003", "DAIRY", "L1", "S2", 0, 4, 0);
        item(2, "AB999", "Apple Box", "9400009", "FRUIT", "L1", "S1", 1, 1, 0);
        if (!withLines)
            return;
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "L2"}, {"STKDESC", "Produce"}});
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "L1"}, {"STKDESC", "Grocery"}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "FRUIT"}, {"GRPDESC", "Fruit"}, {"STKCOY", "L1"}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "DAIRY"}, {"GRPDESC", "Dairy"}, {"STKCOY", "L1"}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "VEG"}, {"GRPDESC", "Vegetables"}, {"STKCOY", "L2"}});
        insert("StckGrp.DBF", {{"COYCODE", 2}, {"STKGRP", "OTHER"}, {"GRPDESC", "Other"}, {"STKCOY", "L1"}});
    }
    void item(int coy, const QString& code, const QString& desc, const QString& bar, const QString& group,
              const QString& line, const QString& supp, int active, double onHand, double warn)
    {
        insert("Materials.DBF", {{"COYCODE", coy}, {"MATCODE", code}, {"MATDESC", desc}, {"BARCODE", bar},
                                 {"STKGROUP", group}, {"STKLINE", line}, {"SUPPCODE", supp},
                                 {"MATACTIVE", active}, {"NOITEMS", onHand}, {"ITEMWARN", warn},
                                 {"SRCHNAME", desc.left(3)}});
    }
};

} // namespace brindle::testing
