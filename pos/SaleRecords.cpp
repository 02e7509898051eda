#include "pos/SaleRecords.h"

#include "data/Table.h"
#include "data/TextValues.h"
#include "pos/Money.h"

namespace brindle::pos {

using data::Table;

bool LineCode::standsForNoItem(const QString& matCode)
{
    return matCode == CashOut || matCode == Expense || matCode == Layby || matCode == Voucher;
}

QString lineOrderCode(const QString& itemLinkCode)
{
    const QString code = itemLinkCode.trimmed();
    if (code == OrderCode::Never || code == OrderCode::Kitchen)
        return code;
    return {};
}

QString lineSecondLanguageText(const QString& itemFdesc)
{
    return itemFdesc.left(25);
}

QString docketNumberText(double slipNo)
{
    return data::doubleText(slipNo);
}

QString docketKey(double slipNo, int coyCode)
{
    return docketNumberText(slipNo) + QLatin1Char('-') + QString::number(coyCode);
}

DocketHeader DocketHeader::opened(int coyCode, double slipNo, const QString& cashier, const QDate& today)
{
    DocketHeader h;
    h.coyCode = coyCode;
    h.slipNo = slipNo;
    h.slipCoy = docketKey(slipNo, coyCode);
    h.slipDate = today;
    h.cashier = cashier;
    return h;
}

PaymentRow PaymentRow::forDocket(int coyCode, double slipNo, const QDate& paid)
{
    PaymentRow p;
    p.coyCode = QString::number(coyCode);
    p.receiptNo = docketNumberText(slipNo);
    p.recDate = paid;
    return p;
}

namespace {

QString text(const Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? t.field(QLatin1String(name)).asString() : QString();
}
double number(const Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? t.field(QLatin1String(name)).asFloat() : 0.0;
}
qint64 integer(const Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? t.field(QLatin1String(name)).asInteger() : 0;
}
QDate date(const Table& t, const char* name)
{
    return t.field(QLatin1String(name)).asDate();
}

// Columns the start-up upgrade adds are written only where the table has them.
void setText(Table& t, const char* name, const QString& v)
{
    if (t.hasField(QLatin1String(name)))
        t.field(QLatin1String(name)).setString(v);
}
void setNumber(Table& t, const char* name, double v)
{
    if (t.hasField(QLatin1String(name)))
        t.field(QLatin1String(name)).setFloat(v);
}
void setInteger(Table& t, const char* name, qint64 v)
{
    t.field(QLatin1String(name)).setInteger(v);
}
void setDate(Table& t, const char* name, const QDate& v)
{
    t.field(QLatin1String(name)).setDate(v);
}

// Appends one row written by fill, cancelling it when anything fails.
template <typename Fill>
void appendRow(Table& t, Fill fill)
{
    t.append();
    try {
        fill(t);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

template <typename Fill>
void editRow(Table& t, Fill fill)
{
    t.edit();
    try {
        fill(t);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

qint64 wholeDollars(double amount)
{
    const qint64 c = Money::cents(amount);
    return (c < 0 ? c - 50 : c + 50) / 100;
}

} // namespace

DocketHeader readDocketHeader(const Table& t)
{
    DocketHeader h;
    h.coyCode = int(integer(t, "COYCODE"));
    h.linkCode = text(t, "LINKCODE");
    h.slipNo = number(t, "SLIPNO");
    h.slipCoy = text(t, "SLIPCOY");
    h.slipDate = date(t, "SLIPDATE");
    h.netAmt = number(t, "NETAMT");
    h.gstAmt = number(t, "GSTAMT");
    h.cliCode = text(t, "CLICODE");
    h.saleType = text(t, "SALETYPE");
    h.tendered = number(t, "TENDERED");
    h.change = number(t, "CHANGE");
    h.cashier = text(t, "CASHIER");
    h.cashOut = number(t, "CASHOUT");
    h.cashIn = number(t, "CASHIN");
    h.banked = int(integer(t, "BANKED"));
    h.customer = text(t, "CUSTOMER");
    h.timeStr = text(t, "TIMESTR");
    h.dateStr = text(t, "DATESTR");
    return h;
}

void writeDocketHeader(Table& t, const DocketHeader& h)
{
    setInteger(t, "COYCODE", h.coyCode);
    setText(t, "LINKCODE", h.linkCode);
    setNumber(t, "SLIPNO", h.slipNo);
    setText(t, "SLIPCOY", h.slipCoy);
    setDate(t, "SLIPDATE", h.slipDate);
    setNumber(t, "NETAMT", h.netAmt);
    setNumber(t, "GSTAMT", h.gstAmt);
    setText(t, "CLICODE", h.cliCode);
    setText(t, "SALETYPE", h.saleType);
    setNumber(t, "TENDERED", h.tendered);
    setNumber(t, "CHANGE", h.change);
    setText(t, "CASHIER", h.cashier);
    setNumber(t, "CASHOUT", h.cashOut);
    setNumber(t, "CASHIN", h.cashIn);
    setInteger(t, "BANKED", h.banked);
    setText(t, "CUSTOMER", h.customer);
    setText(t, "TIMESTR", h.timeStr);
    setText(t, "DATESTR", h.dateStr);
}

DocketLine readDocketLine(const Table& t)
{
    DocketLine l;
    l.coyCode = int(integer(t, "COYCODE"));
    l.linkCode = text(t, "LINKCODE");
    l.slipCoy = text(t, "SLIPCOY");
    l.slipNo = int(integer(t, "SLIPNO"));
    l.matCode = text(t, "MATCODE");
    l.saleDesc = text(t, "SALEDESC");
    l.netPrice = number(t, "NETPRICE");
    l.gstAmt = number(t, "GSTAMT");
    l.noItems = number(t, "NOITEMS");
    l.saleDate = date(t, "SALEDATE");
    l.cliCode = text(t, "CLICODE");
    l.cashOut = number(t, "CASHOUT");
    l.unitPrice = number(t, "UNITPRICE");
    l.discount = number(t, "DISCOUNT");
    l.timeStr = text(t, "TIMESTR");
    l.tranCount = integer(t, "TRANCOUNT");
    l.packId = text(t, "PACKID");
    l.packItems = number(t, "PACKITEMS");
    l.fdesc = text(t, "fdesc");
    l.lineRecpt = text(t, "linerecpt");
    l.prnGrp = text(t, "prngrp");
    return l;
}

void writeDocketLine(Table& t, const DocketLine& l)
{
    setInteger(t, "COYCODE", l.coyCode);
    setText(t, "LINKCODE", l.linkCode);
    setText(t, "SLIPCOY", l.slipCoy);
    setInteger(t, "SLIPNO", l.slipNo);
    setText(t, "MATCODE", l.matCode);
    setText(t, "SALEDESC", l.saleDesc);
    setNumber(t, "NETPRICE", l.netPrice);
    setNumber(t, "GSTAMT", l.gstAmt);
    setNumber(t, "NOITEMS", l.noItems);
    setDate(t, "SALEDATE", l.saleDate);
    setText(t, "CLICODE", l.cliCode);
    setNumber(t, "CASHOUT", l.cashOut);
    setNumber(t, "UNITPRICE", l.unitPrice);
    setNumber(t, "DISCOUNT", l.discount);
    setText(t, "TIMESTR", l.timeStr);
    setText(t, "PACKID", l.packId);
    setNumber(t, "PACKITEMS", l.packItems);
    setText(t, "fdesc", lineSecondLanguageText(l.fdesc));
    setText(t, "linerecpt", l.lineRecpt);
    setText(t, "prngrp", l.prnGrp);
}

PaymentRow readPaymentRow(const Table& t)
{
    PaymentRow p;
    p.coyCode = text(t, "COYCODE");
    p.cash = number(t, "CASH");
    p.eftpos = number(t, "EFTPOS");
    p.cashOut = number(t, "CASHOUT");
    p.coupon = number(t, "COUPON");
    p.receiptNo = text(t, "RECEIPTNO");
    p.recDate = date(t, "RECDATE");
    p.cc1 = number(t, "CC1");
    p.cc2 = number(t, "CC2");
    p.cc3 = number(t, "CC3");
    p.cc1Name = text(t, "CC1NAME");
    p.cc2Name = text(t, "CC2NAME");
    p.cc3Name = text(t, "CC3NAME");
    p.cheque = number(t, "CHEQUE");
    p.travCheque = number(t, "TRAVCHEQUE");
    p.invoice = number(t, "INVOICE");
    p.credNote = number(t, "CREDNOTE");
    p.redemption = number(t, "REDEMPTION");
    return p;
}

void writePaymentRow(Table& t, const PaymentRow& p)
{
    setText(t, "COYCODE", p.coyCode);
    setInteger(t, "BANKED", 0);
    setNumber(t, "CASH", p.cash);
    setNumber(t, "EFTPOS", p.eftpos);
    setNumber(t, "CASHOUT", p.cashOut);
    setNumber(t, "COUPON", p.coupon);
    setText(t, "RECEIPTNO", p.receiptNo);
    setDate(t, "RECDATE", p.recDate);
    setNumber(t, "CC1", p.cc1);
    setNumber(t, "CC2", p.cc2);
    setNumber(t, "CC3", p.cc3);
    setText(t, "CC1NAME", p.cc1Name);
    setText(t, "CC2NAME", p.cc2Name);
    setText(t, "CC3NAME", p.cc3Name);
    setNumber(t, "CHEQUE", p.cheque);
    setNumber(t, "TRAVCHEQUE", p.travCheque);
    setNumber(t, "INVOICE", p.invoice);
    setNumber(t, "CREDNOTE", p.credNote);
    setNumber(t, "REDEMPTION", p.redemption);
}

TillFloat readTillFloat(const Table& t)
{
    TillFloat f;
    f.recNo = t.recNo();
    f.coyCode = int(integer(t, "COYCODE"));
    f.cashier = text(t, "CASHIER");
    f.cashFloat = number(t, "CASHFLOAT");
    f.cashIn = number(t, "CASHIN");
    f.cashOut = number(t, "CASHOUT");
    f.floatDate = date(t, "FLOATDATE");
    f.totSales = number(t, "TOTSALES");
    f.totRefunds = number(t, "TOTREFUNDS");
    f.totInTill = number(t, "TOTINTILL");
    f.deposited = int(integer(t, "DEPOSITED"));
    f.change = number(t, "CHANGE");
    f.tendered = number(t, "TENDERED");
    return f;
}

void writeTillFloat(Table& t, const TillFloat& f)
{
    setInteger(t, "COYCODE", f.coyCode);
    setText(t, "CASHIER", f.cashier);
    setNumber(t, "CASHFLOAT", f.cashFloat);
    setNumber(t, "CASHIN", f.cashIn);
    setNumber(t, "CASHOUT", f.cashOut);
    setDate(t, "FLOATDATE", f.floatDate);
    setNumber(t, "TOTSALES", f.totSales);
    setNumber(t, "TOTREFUNDS", f.totRefunds);
    setNumber(t, "TOTINTILL", f.totInTill);
    setInteger(t, "DEPOSITED", f.deposited);
    setNumber(t, "CHANGE", f.change);
    setNumber(t, "TENDERED", f.tendered);
}

SaleRecords::SaleRecords(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

uint32_t SaleRecords::counterRow(Table& control)
{
    if (control.locate({QStringLiteral("COYCODE")}, {coyCode_}))
        return control.recNo();
    appendRow(control, [&](Table& t) {
        setInteger(t, "COYCODE", coyCode_);
        setNumber(t, "LASTSLIPNO", 0);
    });
    // Another lane may have added one at the same moment: the first row wins.
    control.refresh();
    control.first();
    if (!control.locate({QStringLiteral("COYCODE")}, {coyCode_}))
        throw data::DataError("The stock-control record of company " + std::to_string(coyCode_)
                              + " could not be made.");
    return control.recNo();
}

double SaleRecords::provisionalDocketNumber() const
{
    Table control;
    control.open(dataFolder_, kStockControlTable);
    const bool found = control.locate({QStringLiteral("COYCODE")}, {coyCode_});
    return (found ? control.field("LASTSLIPNO").asFloat() : 0.0) + 1;
}

double SaleRecords::takeDocketNumber()
{
    Table control;
    control.open(dataFolder_, kStockControlTable);
    return control.incrementCounter(QStringLiteral("LASTSLIPNO"), counterRow(control));
}

void SaleRecords::appendHeader(const DocketHeader& header)
{
    Table t;
    t.open(dataFolder_, kDocketHeaderTable);
    appendRow(t, [&](Table& row) { writeDocketHeader(row, header); });
}

namespace {

bool seekHeader(Table& t, const QString& key)
{
    t.setOrder(QStringLiteral("SLIPCOY"));
    return t.seek({key});
}

} // namespace

std::optional<DocketHeader> SaleRecords::header(double slipNo) const
{
    Table t;
    t.open(dataFolder_, kDocketHeaderTable);
    if (!seekHeader(t, docketKey(slipNo, coyCode_)))
        return std::nullopt;
    return readDocketHeader(t);
}

bool SaleRecords::setHeaderTotal(double slipNo, double netAmt, double gstAmt)
{
    Table t;
    t.open(dataFolder_, kDocketHeaderTable);
    if (!seekHeader(t, docketKey(slipNo, coyCode_)))
        return false;
    editRow(t, [&](Table& row) {
        setNumber(row, "NETAMT", netAmt);
        setNumber(row, "GSTAMT", gstAmt);
    });
    return true;
}

bool SaleRecords::deleteHeaderIfEmpty(double slipNo)
{
    if (!lines(slipNo).empty())
        return false;
    Table t;
    t.open(dataFolder_, kDocketHeaderTable);
    if (!seekHeader(t, docketKey(slipNo, coyCode_)) || t.field("NETAMT").asFloat() != 0)
        return false;
    t.deleteRecord();
    return true;
}

std::vector<DocketLine> SaleRecords::lines(double slipNo) const
{
    std::vector<DocketLine> out;
    Table t;
    t.open(dataFolder_, kDocketLineTable);
    const QString key = docketKey(slipNo, coyCode_);
    t.setOrder(QStringLiteral("SLIPCOY"));
    if (!t.seek({key}))
        return out;
    for (; !t.eof() && t.field("SLIPCOY").asString() == key; t.next())
        out.push_back(readDocketLine(t));
    return out;
}

DocketLine SaleRecords::appendLine(const DocketLine& line)
{
    Table t;
    t.open(dataFolder_, kDocketLineTable);
    appendRow(t, [&](Table& row) { writeDocketLine(row, line); });
    return readDocketLine(t);
}

void SaleRecords::appendPayment(const PaymentRow& payment)
{
    Table t;
    t.open(dataFolder_, kPaymentTable);
    appendRow(t, [&](Table& row) { writePaymentRow(row, payment); });
}

namespace {

std::optional<TillFloat> lastFloatOf(Table& t, int coyCode, const QDate& today)
{
    std::optional<TillFloat> current;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("COYCODE").asInteger() == coyCode && t.field("FLOATDATE").asDate() == today
            && t.field("DEPOSITED").asInteger() != 1)
            current = readTillFloat(t);
    }
    return current;
}

TillFloat newFloat(int coyCode, const QString& cashier, double floatAmt, const QDate& today)
{
    TillFloat f;
    f.coyCode = coyCode;
    f.cashier = cashier;
    f.cashFloat = floatAmt;
    f.totInTill = floatAmt;
    f.floatDate = today;
    return f;
}

} // namespace

std::optional<TillFloat> SaleRecords::currentFloat(const QDate& today) const
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    return lastFloatOf(t, coyCode_, today);
}

TillFloat SaleRecords::openFloat(const QString& cashier, double floatAmt, const QDate& today)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    TillFloat f = newFloat(coyCode_, cashier, floatAmt, today);
    appendRow(t, [&](Table& row) { writeTillFloat(row, f); });
    f.recNo = t.recNo();
    return f;
}

TillFloat SaleRecords::reuseOrOpenFloat(const QString& cashier, double floatAmt, const QDate& today)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    std::optional<TillFloat> current = lastFloatOf(t, coyCode_, today);
    if (!current)
        return openFloat(cashier, floatAmt, today);
    t.goTo(current->recNo);
    editRow(t, [&](Table& row) {
        setText(row, "CASHIER", cashier);
        setNumber(row, "CASHFLOAT", floatAmt);
        setInteger(row, "COYCODE", coyCode_);
    });
    return readTillFloat(t);
}

void SaleRecords::closeFloat(uint32_t recNo)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    if (recNo == 0 || recNo > t.recordCount())
        return;
    t.goTo(recNo);
    if (t.isDeleted())
        return;
    if (t.field("TOTSALES").asFloat() != 0 || t.field("TOTREFUNDS").asFloat() != 0)
        editRow(t, [](Table& row) { setNumber(row, "CASHFLOAT", 0); });
    else
        t.deleteRecord();
}

int SaleRecords::interruptedDockets() const
{
    Table t;
    t.open(dataFolder_, kDocketHeaderTable);
    int count = 0;
    for (t.first(); !t.eof(); t.next()) {
        const DocketHeader h = readDocketHeader(t);
        if (h.coyCode == coyCode_ && h.linkCode != DocketState::Held && h.saleType.isEmpty()
            && h.netAmt != 0 && h.tendered == 0)
            ++count;
    }
    return count;
}

int SaleRecords::partPaidEftposDockets() const
{
    Table t;
    t.open(dataFolder_, kDocketHeaderTable);
    int count = 0;
    for (t.first(); !t.eof(); t.next()) {
        const DocketHeader h = readDocketHeader(t);
        if (h.coyCode == coyCode_ && h.linkCode != DocketState::Held && h.saleType == SaleType::Eftpos
            && h.netAmt != 0 && h.tendered != 0 && wholeDollars(h.netAmt) > wholeDollars(h.tendered))
            ++count;
    }
    return count;
}

} // namespace brindle::pos
