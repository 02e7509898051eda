/*
 * Builds the eight receipt layouts by copying and overriding. standard80 fills the base row,
 * standard58 and userDefined80 start from it, userDefined58 starts from standard58, and preview
 * turns a printed row into its preview. A value changed in one row therefore reaches the rows
 * derived from it unless they set their own. receiptVariant builds the table on first use and then
 * hands out references to its rows.
 */
#include "documents/ReceiptVariant.h"

#include <array>

namespace brindle::documents {

namespace {

using report::FontSpec;
using report::PageSetup;
using report::Paper;

FontSpec bold(double size)
{
    return FontSpec::arial(size, true);
}

// The four printed receipts, as designed.

ReceiptVariant standard80()
{
    // The base of the other rows. Fields not set here, such as messageHeight at 14.8, keep the
    // defaults of the struct.
    ReceiptVariant v;
    v.width = ReceiptWidth::Mm80;
    v.header = ReceiptHeader::Standard;
    v.formName = QStringLiteral("TQSalesSlipForm");
    v.page = PageSetup::of(Paper::Roll80);
    v.lookFile = QStringLiteral("Receipt80.ini");
    v.slipCaption = QStringLiteral("Transaction No.  ");
    // The cashier line stands last in the title band, so hiding it only shortens the band. The
    // title line ends at 38.9 + 5.0 = 43.9, within 46.0; the cashier line ends at 43.9 + 5.0 =
    // 48.9, within 50.5.
    v.titleHeightCashierHidden = 46.0;
    v.titleHeightCashierShown = 50.5;
    // These heights go with totalsTops and totalsRowHeight below. The tax row ends at 25.9 + 4.5 =
    // 30.4, within 36.0; the first card row ends at 36.5, within 40.0; the second ends at 42.6,
    // within 43.7. Move a row and the heights need checking too.
    v.totalsHeightNoCard = 36.0;
    v.totalsHeightOneCard = 40.0;
    v.totalsHeightDesigned = 43.7;
    v.enlargedCodePx = QSizeF(170, 48);
    v.designedLinePx = 55;
    v.centreLeft = 0;
    v.centreWidth = 72;  // centred about 36 mm from the paper's left edge
    v.logoBox = QSizeF(66.1, 10.8);
    v.nameTop = 13.2;
    v.phoneTop = 18.3;
    v.dateTop = 23.3;
    v.slipTop = 28.3;
    v.taxNumberTop = 33.9;
    v.titleTop = 38.9;
    v.cashierTop = 43.9;
    v.titleLineHeight = 5.0;
    v.textLeft = 4.0;
    v.amountRight = 70.1;
    v.lineCodeHeight = 4.0;
    // The positions carry the meaning: total, two tenders, change, tax, two cards. Keep seven
    // entries in this order.
    v.totalsTops = {1.6, 7.7, 13.8, 19.8, 25.9, 32.0, 38.1};
    v.totalsRowHeight = 4.5;
    const FontSpec ten = FontSpec::arial(10);
    // Filled by position in the member order of ReceiptFonts: name, title lines, title, line text,
    // line amount, totals, message. All are FontSpec, so reordering the members would compile and
    // quietly swap fonts.
    v.fonts = {bold(10), ten, ten, FontSpec::arial(8), ten, ten, ten};
    v.couponLabel = QStringLiteral("Coupon/Voucher ");
    v.eftposCouponLabel = QStringLiteral("Total EFTPOS/Voucher");
    v.unlistedSaleTypes = {QStringLiteral("CREDITCARD")};
    v.offlineCardLabel = QStringLiteral("Offln EFTPOS/Credit card.");
    // The two wordings differ only in their trailing spaces, which are part of the text.
    v.balanceWithSavings = QStringLiteral("Your card balance is ");
    v.balanceAlone = QStringLiteral("Your card balance is  ");
    return v;
}

ReceiptVariant standard58()
{
    // Narrows the 80 mm row. What is not set below carries over, among it centreLeft, the EFTPOS
    // coupon label, the offline card label and the balance wording.
    ReceiptVariant v = standard80();
    v.width = ReceiptWidth::Mm58;
    v.formName = QStringLiteral("TQSalesSlip60Form");
    v.page = PageSetup::of(Paper::Roll58);
    v.lookFile = QStringLiteral("Receipt60.ini");
    v.slipCaption = QStringLiteral("Receipt No.  ");
    v.titleHeightCashierHidden = 42.5;
    v.titleHeightCashierShown = 47.0;
    v.totalsHeightNoCard = 28.0;
    v.totalsHeightOneCard = 34.0;
    v.totalsHeightDesigned = 42.6;
    v.enlargedCodePx = QSizeF(115, 48);
    v.designedLinePx = 40;
    v.centreWidth = 48;  // centred on the 58 mm paper
    v.logoBox = QSizeF(40.0, 9.8);
    v.nameTop = 11.5;
    v.phoneTop = 16.5;
    v.dateTop = 21.0;
    v.slipTop = 25.5;
    v.taxNumberTop = 30.0;
    v.titleTop = 34.5;
    v.cashierTop = 40.0;
    v.titleLineHeight = 4.0;
    // Labels from 0 and amounts up to 48.0 use the full width of the centred box above.
    v.textLeft = 0;
    v.amountRight = 48.0;
    v.lineCodeHeight = 3.6;
    v.totalsTops = {1.0, 6.4, 11.8, 17.2, 22.6, 28.0, 33.4};
    v.totalsRowHeight = 4.0;
    const FontSpec six = FontSpec::arial(6), eight = FontSpec::arial(8);
    v.fonts = {bold(6), six, eight, eight, eight, eight, six};
    v.couponLabel = QStringLiteral("Coupon/voucher ");
    // Clears the CREDITCARD entry copied from standard80; leaving this out would keep it.
    v.unlistedSaleTypes = {};
    return v;
}

ReceiptVariant userDefined80()
{
    // Keeps the page, look file, totals rows and the two smaller totals heights of standard80.
    ReceiptVariant v = standard80();
    v.header = ReceiptHeader::UserDefined;
    v.formName = QStringLiteral("TQSalesUDSlipForm");
    v.headerFile = QStringLiteral("Receipt80.txt");
    v.notesFile = QStringLiteral("ReceiptNotes.txt");
    v.titleHeightCashierHidden = 49.0;
    v.titleHeightCashierShown = 53.5;
    v.totalsHeightDesigned = 40.5;
    v.enlargedCodePx = QSizeF(170, 38);
    v.designedLinePx = 39;
    v.logoBox = QSizeF(66.1, 9.8);
    v.nameTop = 12.0;
    // The header block takes the place of the phone line. At its designed height it ends at 16.5 +
    // 4.0 = 20.5, just above the date at 21.5.
    v.headerBlockTop = 16.5;
    v.headerBlockHeight = 4.0;
    v.dateTop = 21.5;
    v.slipTop = 26.0;
    v.taxNumberTop = 31.0;
    v.titleTop = 36.0;
    v.cashierTop = 41.0;
    const FontSpec eight = FontSpec::arial(8), ten = FontSpec::arial(10);
    v.fonts = {bold(8), eight, eight, eight, ten, ten, eight};
    v.couponLabel = QStringLiteral("Coupon/voucher ");
    v.unlistedSaleTypes = {};
    v.notesBlock = true;
    return v;
}

ReceiptVariant userDefined58()
{
    // Starts from the 58 mm row and not from userDefined80, so the header kind, both file names
    // and notesBlock have to be set again here. Fonts, totals rows and the empty sale-type list
    // come from standard58.
    ReceiptVariant v = standard58();
    v.header = ReceiptHeader::UserDefined;
    v.formName = QStringLiteral("TQSalesUDSlip60Form");
    v.headerFile = QStringLiteral("Receipt60.txt");
    v.notesFile = QStringLiteral("ReceiptNotes60.txt");
    v.slipCaption = QStringLiteral("Transaction No.  ");
    v.titleHeightCashierHidden = 45.0;
    v.titleHeightCashierShown = 48.5;
    v.totalsHeightDesigned = 42.3;
    v.enlargedCodePx = QSizeF(115, 40);
    v.logoBox = QSizeF(40.5, 9.8);
    v.nameTop = 11.5;
    v.headerBlockTop = 15.5;
    v.headerBlockHeight = 3.0;
    v.dateTop = 20.0;
    v.slipTop = 24.0;
    v.taxNumberTop = 28.0;
    v.titleTop = 32.5;
    v.cashierTop = 37.5;
    v.couponLabel = QStringLiteral("Coupon/voucher");
    v.balanceWithSavings = QStringLiteral("Your sales points balance is:");
    v.balanceAlone = QStringLiteral("Your sales points balance is: ");
    v.notesBlock = true;
    return v;
}

// The previews: each starts from its printed twin and changes only what
// differs.
ReceiptVariant preview(ReceiptVariant v)
{
    // v is a copy, so the printed row stays as it is. The settings shared by the previews come
    // first, because a branch below may replace them.
    v.use = ReceiptUse::Preview;
    v.printsSaleText = true;
    v.cashOutCode = CashOutCode::EmptyByCode;
    v.couponLabel = QStringLiteral("Coupon/voucher");
    const QStringList qCardAndFarmers = {QStringLiteral("Cash/Q-Card"), QStringLiteral("Q-Card"),
                                         QStringLiteral("Cash/Farmers"), QStringLiteral("Farmers")};
    // The order of the tests matters: the second branch is reached only by the 58 mm standard
    // form, the third only by the 80 mm user-defined one, and the last is 58 mm user-defined.
    if (v.width == ReceiptWidth::Mm80 && v.header == ReceiptHeader::Standard) {
        v.formName = QStringLiteral("TSalesSlipForm");
        const FontSpec eight = FontSpec::arial(8);
        // Only these three fonts drop from 10 to 8; the others stay as printed.
        v.fonts.name = bold(8);
        v.fonts.titleLines = eight;
        v.fonts.title = eight;
        v.enlargedCodePx = QSizeF(163, 48);
        v.logoNeedsNameStyle = true;
        v.offlineCardLabel = QStringLiteral("Offln. EFTPOS/Credit card.");
        // Replaces the inherited list, so CREDITCARD is no longer in it: Cash/Visa plus the four
        // shared types makes five.
        v.unlistedSaleTypes = QStringList{QStringLiteral("Cash/Visa")} + qCardAndFarmers;
        v.messageHeight = 20.6;
    } else if (v.header == ReceiptHeader::Standard) {
        v.formName = QStringLiteral("TSalesSlip60Form");
        v.slipCaption = QStringLiteral("Transaction No.  ");
        v.titleHeightCashierHidden = 41.0;
        v.titleHeightCashierShown = 45.5;
        v.totalsHeightOneCard = 32.0;
        v.offlineCardLabel = QStringLiteral("Offlne EFTPOS/Credit card.");
        v.unlistedSaleTypes = QStringList{QStringLiteral("CREDITCARD")} + qCardAndFarmers;
        v.messageHeight = 20.4;
    } else if (v.width == ReceiptWidth::Mm80) {
        v.formName = QStringLiteral("TSalesUDSlipForm");
        v.titleHeightCashierHidden = 55.0;
        v.titleHeightCashierShown = 59.5;
        v.enlargedCodePx = QSizeF(170, 41);
        v.balanceAlone = QStringLiteral("Your card balance is: ");
        v.unlistedSaleTypes = {QStringLiteral("CREDITCARD")};
        // Overrides the EmptyByCode set above for this form alone.
        v.cashOutCode = CashOutCode::EmptyByText;
    } else {
        v.formName = QStringLiteral("TSalesUDSlip60Form");
        v.titleHeightCashierHidden = 43.0;
        v.titleHeightCashierShown = 45.5;
        v.totalsHeightOneCard = 32.0;
        v.balanceWithSavings = QStringLiteral("Your card balance is ");
        v.balanceAlone = QStringLiteral("Your card balance is  ");
        v.offlineCardLabel = QStringLiteral("Offln EFTPOS");
        v.unlistedSaleTypes = {QStringLiteral("CREDITCARD")};
        v.eftposCouponLabel = QStringLiteral("EFTPOS/Voucher");
    }
    return v;
}

}  // namespace

const ReceiptVariant& receiptVariant(ReceiptWidth width, ReceiptHeader header, ReceiptUse use)
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference.
    static const std::array<ReceiptVariant, 8> table = [] {
        const ReceiptVariant printed[] = {standard80(), standard58(), userDefined80(), userDefined58()};
        std::array<ReceiptVariant, 8> all;
        // Printed rows take places 0 to 3 and each preview stands four places after its twin. The
        // order of printed[] has to agree with the index sum below.
        for (int i = 0; i < 4; ++i) {
            all[i] = printed[i];
            all[i + 4] = preview(printed[i]);
        }
        return all;
    }();
    // Width adds 1, header 2 and use 4. A 58 mm user-defined preview gives 1 + 2 + 4 = 7, the
    // preview of userDefined58.
    const int index = (width == ReceiptWidth::Mm58 ? 1 : 0) + (header == ReceiptHeader::UserDefined ? 2 : 0) +
                      (use == ReceiptUse::Preview ? 4 : 0);
    return table[index];
}

}  // namespace brindle::documents
