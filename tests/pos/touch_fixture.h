#pragma once
// A fixture shop (fixture_shop.h) with touch buttons, for the tests of the
// touch buttons and the sale screen's drawing of them:
//
//   line BAKERY (button 1): PLAIN, SPECIAL (clRed), OLD (discontinued),
//                           LOW (5 in stock, warn 5), ENOUGH (6, warn 5),
//                           MISC, TEN (5.00), NOGSTTEN (5.00, no GST)
//   line EMPTY  (button 2): no item buttons
//   line FRUIT  (button 3, pictures): APPLES (weighed), its picture stored
//                           in lower case as c:\vrd\pics\apples.jpg
//
// ScaleShop adds a scripted scale of a model on a pseudo-terminal, named by
// Scales.ini, with the company's checkout scale switched on.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "fakes/PtyPeer.h"
#include "fixture_shop.h"
#include "platform/IniFile.h"
#include "pos/TouchButtonTables.h"

#include <QDir>
#include <QImage>

namespace brindle::testing {

inline ShopOptions buttonOptions(Values extra = {})
{
    ShopOptions o;
    o.settings = {{"MARKUP", 1.0}};
    o.settings.insert(o.settings.end(), extra.begin(), extra.end());
    return o;
}

struct TouchShop : FixtureShop {
    explicit TouchShop(const ShopOptions& options = buttonOptions()) : FixtureShop(options)
    {
        for (const char* name : {"HospBtn.dbf", "HospBtnLnk.dbf"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
        addItem({{"MATCODE", "LOW"}, {"MATDESC", "Low item"}, {"MATPRICE", 1.0}, {"NOITEMS", 5.0}, {"ITEMWARN", 5.0}});
        addItem({{"MATCODE", "ENOUGH"}, {"MATDESC", "Enough"}, {"MATPRICE", 1.0}, {"NOITEMS", 6.0}, {"ITEMWARN", 5.0}});
        addItem({{"MATCODE", "MISC"}, {"MATDESC", "Miscellaneous"}, {"MATPRICE", 2.0}, {"NONSTOCK", 1}});
        addItem({{"MATCODE", "TEN"}, {"MATDESC", "Ten"}, {"MATPRICE", 5.00}, {"NOITEMS", 10.0}});
        addItem({{"MATCODE", "NOGSTTEN"}, {"MATDESC", "Ten"}, {"MATPRICE", 5.00}, {"STKGROUP", "EXEMPT"}});
        line("BAKERY", 1, "", 0);
        line("EMPTY", 2, "clYellow", 0);
        line("FRUIT", 3, "", 1);
        item("BAKERY", 0, "PLAIN");
        item("BAKERY", 1, "SPECIAL", "clRed");
        item("BAKERY", 2, "OLD");
        item("BAKERY", 3, "LOW");
        item("BAKERY", 4, "ENOUGH");
        item("BAKERY", 5, "MISC");
        item("BAKERY", 6, "TEN");
        item("BAKERY", 7, "NOGSTTEN");
        item("FRUIT", 0, "APPLES", "", "c:\\vrd\\pics\\apples.jpg");
        QDir().mkpath(programDir + "/Pics");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(programDir + "/Pics/Apples.JPG", "JPG");
    }
    void line(const char* stkLine, int id, const char* colour, int pics)
    {
        insert(pos::kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", stkLine}, {"BTNID", id},
                                       {"BTNCAPTION", QString(stkLine).toLower()}, {"MENUID", "0"},
                                       {"btncolor", colour}, {"HASPICS", pics}});
    }
    void item(const char* stkLine, int id, const char* matCode, const char* colour = "", const char* image = "")
    {
        insert(pos::kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", stkLine}, {"BTNID", id}, {"MATCODE", matCode},
                                  {"SHORTDESC", QString(matCode).toLower()}, {"button", colour},
                                  {"IMAGELOC", image}});
    }
};

struct ScaleShop : TouchShop {
    PtyPeer scale;
    explicit ScaleShop(const char* model, Values extra = {}) : TouchShop(buttonOptions(extra))
    {
        platform::IniFile ini(dataDir + "/Scales.ini");
        ini.writeString("ScaleSet", "Scale", model);
        ini.writeString("ScaleSet", "Name", scale.devicePath());
        data::Table t;
        t.open(dataDir, "JXCntrl.DBF");
        t.first();
        t.edit();
        t.field("USEMAT2").setValue(1);
        t.post();
    }
};

} // namespace brindle::testing
