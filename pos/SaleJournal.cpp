#include "pos/SaleJournal.h"

#include "data/DataError.h"
#include "data/FolderLock.h"
#include "data/PlanJournal.h"
#include "data/Table.h"
#include "payment/HeldRequest.h"
#include "platform/Dialogs.h"
#include "platform/LaneIdentity.h"
#include "pos/Money.h"
#include "pos/SaleColumns.h"
#include "pos/SaleCompletion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

#include <utility>

#include <sys/stat.h>

namespace brindle::pos {

FloatTotals FloatTotals::of(const TillFloat& f)
{
    return {f.totSales, f.totRefunds, f.totInTill, f.change, f.tendered, f.cashIn, f.cashOut};
}

void FloatTotals::applyTo(TillFloat& f) const
{
    f.totSales = totSales;
    f.totRefunds = totRefunds;
    f.totInTill = totInTill;
    f.change = change;
    f.tendered = tendered;
    f.cashIn = cashIn;
    f.cashOut = cashOut;
}

bool FloatTotals::sameAs(const FloatTotals& o) const
{
    using Money::cents;
    return cents(totSales) == cents(o.totSales) && cents(totRefunds) == cents(o.totRefunds)
        && cents(totInTill) == cents(o.totInTill) && cents(change) == cents(o.change)
        && cents(tendered) == cents(o.tendered) && cents(cashIn) == cents(o.cashIn)
        && cents(cashOut) == cents(o.cashOut);
}

namespace {

// The columns of each record in the journal, by the table's column names.
template <typename Record, typename Visit>
void visitFloat(Record& f, Visit visit)
{
    visit("TOTSALES", f.totSales);
    visit("TOTREFUNDS", f.totRefunds);
    visit("TOTINTILL", f.totInTill);
    visit("CHANGE", f.change);
    visit("TENDERED", f.tendered);
    visit("CASHIN", f.cashIn);
    visit("CASHOUT", f.cashOut);
}

// The payment row is kept whole, column by column, under the table's names.
struct JsonWriter {
    QJsonObject& o;
    void operator()(const char* name, double v) const { o.insert(QLatin1String(name), v); }
    void operator()(const char* name, const QString& v) const { o.insert(QLatin1String(name), v); }
    void operator()(const char* name, const QDate& v) const { o.insert(QLatin1String(name), v.toString(Qt::ISODate)); }
};

struct JsonReader {
    const QJsonObject& o;
    void operator()(const char* name, double& v) const { v = o.value(QLatin1String(name)).toDouble(); }
    void operator()(const char* name, QString& v) const { v = o.value(QLatin1String(name)).toString(); }
    void operator()(const char* name, QDate& v) const
    {
        v = QDate::fromString(o.value(QLatin1String(name)).toString(), Qt::ISODate);
    }
};

template <typename Record, typename Visit>
void visitHeaderAmounts(Record& s, Visit visit)
{
    visit("NETAMT", s.netAmt);
    visit("GSTAMT", s.gstAmt);
    visit("TENDERED", s.tendered);
    visit("CHANGE", s.change);
    visit("CASHOUT", s.cashOut);
    visit("CASHIN", s.cashIn);
}

QJsonObject floatJson(FloatTotals f)
{
    QJsonObject o;
    visitFloat(f, [&](const char* name, double& v) { o.insert(QLatin1String(name), v); });
    return o;
}

FloatTotals floatFromJson(const QJsonObject& o)
{
    FloatTotals f;
    visitFloat(f, [&](const char* name, double& v) { v = o.value(QLatin1String(name)).toDouble(); });
    return f;
}

QJsonObject toJson(StoredSale s, const QString& lane = {})
{
    QJsonObject payment;
    paymentColumns(s.payment, JsonWriter{payment});
    QJsonObject header;
    visitHeaderAmounts(s, [&](const char* name, double& v) { header.insert(QLatin1String(name), v); });
    header.insert("CASHIER", s.cashier);
    header.insert("SALETYPE", s.saleType);
    header.insert("TIMESTR", s.timeStr);
    header.insert("DATESTR", s.dateStr);
    QJsonObject o;
    o.insert("coyCode", s.coyCode);
    o.insert("slipNo", s.slipNo);
    o.insert("floatRecNo", double(s.floatRecNo));
    o.insert("floatBefore", floatJson(s.floatBefore));
    o.insert("floatAfter", floatJson(s.floatAfter));
    o.insert("withPayment", s.withPayment);
    o.insert("payment", payment);
    o.insert("paymentsBefore", s.paymentsBefore);
    o.insert("header", header);
    if (s.headerBefore) {
        QJsonObject before;
        before.insert("SALETYPE", s.headerBefore->saleType);
        before.insert("TENDERED", s.headerBefore->tendered);
        before.insert("NETAMT", s.headerBefore->netAmt);
        before.insert("GSTAMT", s.headerBefore->gstAmt);
        o.insert("headerBefore", before);
    }
    if (s.tagged)
        o.insert("paymentTag", paymentTag(s));
    if (!lane.isEmpty()) {
        o.insert("lane", lane);
        o.insert("laneIdentity", lane);
    }
    return o;
}

StoredSale fromJson(const QJsonObject& o)
{
    StoredSale s;
    s.coyCode = o.value("coyCode").toInt();
    s.slipNo = o.value("slipNo").toDouble();
    s.floatRecNo = uint32_t(o.value("floatRecNo").toDouble());
    s.floatBefore = floatFromJson(o.value("floatBefore").toObject());
    s.floatAfter = floatFromJson(o.value("floatAfter").toObject());
    s.withPayment = o.value("withPayment").toBool();
    const QJsonObject payment = o.value("payment").toObject();
    paymentColumns(s.payment, JsonReader{payment});
    s.paymentsBefore = o.value("paymentsBefore").toInt();
    const QJsonObject header = o.value("header").toObject();
    visitHeaderAmounts(s, [&](const char* name, double& v) { v = header.value(QLatin1String(name)).toDouble(); });
    s.cashier = header.value("CASHIER").toString();
    s.saleType = header.value("SALETYPE").toString();
    s.timeStr = header.value("TIMESTR").toString();
    s.dateStr = header.value("DATESTR").toString();
    s.tagged = o.contains("paymentTag");
    if (o.contains("headerBefore")) {
        const QJsonObject before = o.value("headerBefore").toObject();
        s.headerBefore = StoredSale::HeaderBefore{before.value("SALETYPE").toString(),
                                                  before.value("TENDERED").toDouble(),
                                                  before.value("NETAMT").toDouble(), before.value("GSTAMT").toDouble()};
    }
    return s;
}

// A journal file as JSON; nullopt when there is none.
std::optional<QJsonObject> readJournalObject(const QString& path)
{
    // The builds before wrote the JSON alone.
    const std::optional<QByteArray> bytes =
        data::readJournalFile(path, {SaleJournal::kMark}, true, SaleJournal::kMaxBytes);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().contains("slipNo"))
        throw data::DataError("The journal of the sale is damaged: " + path.toStdString());
    return doc.object();
}

// A file of the data folder every lane reads (a paid-docket journal, a
// paying mark): none there is believed only while the folder itself is --
// a share gone away answers "no such file" for every name in it.
void checkFolderThere(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw data::DataError("The data folder " + folder.toStdString() + " cannot be reached");
}

std::optional<QJsonObject> readSharedJournal(const QString& path)
{
    std::optional<QJsonObject> o = readJournalObject(path);
    if (!o)
        checkFolderThere(path);
    return o;
}

// A paying mark is a few dozen bytes.
constexpr qint64 kPayingMarkMaxBytes = 64 * 1024;

std::optional<QJsonObject> readPayingMark(const QString& path)
{
    const std::optional<QByteArray> bytes =
        data::readJournalFile(path, {PayingMark::kMark}, false, kPayingMarkMaxBytes);
    if (!bytes) {
        checkFolderThere(path);
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject() || !doc.object().contains("lane"))
        throw data::DataError("The paying mark " + path.toStdString() + " is damaged");
    return doc.object();
}

// The identity a build before gave its lane beside its name: a hash of the
// machine's id (its name where there is none), the lane's folder with its
// links resolved and the folder's inode.  Marks and journals that build
// left carry it as "laneId".
QString formerLaneId(const QString& programDir)
{
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName().toUtf8();
    const QFileInfo folder(programDir);
    const QString path = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    struct stat st;
    const QByteArray inode =
        ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QByteArray::number(qulonglong(st.st_ino)) : QByteArray();
    return QString::fromLatin1(
        QCryptographicHash::hash(machine + '\n' + path.toUtf8() + '\n' + inode, QCryptographicHash::Sha1)
            .toHex()
            .left(16));
}

// Whether a paying mark or a journal is this lane's.  Marks and journals
// name their lane by its identity (platform/LaneIdentity.h, "laneIdentity"
// and "lane"), which no other lane has whatever it is called: a till
// installed from the same image, with the same host name and the program
// in the same folder, is another lane.  Only one a build before wrote is
// told by what that build wrote: its identity of the lane where it has one
// ("laneId"), else the lane's name alone ("lane", formerFloatLaneMark).
bool isLanesOwn(const QJsonObject& o, const QString& programDir)
{
    if (o.contains("laneIdentity"))
        return o.value("laneIdentity").toString() == platform::LaneIdentity::of(programDir);
    if (o.contains("laneId"))
        return o.value("laneId").toString() == formerLaneId(programDir);
    return o.value("lane").toString() == formerFloatLaneMark(programDir);
}

// Not this lane's, but bearing its name: another lane installed from the
// same image, or a copy of this lane's folder.
bool bearsLanesName(const QJsonObject& o, const QString& programDir)
{
    return !isLanesOwn(o, programDir)
           && (o.value("lane").toString() == formerFloatLaneMark(programDir)
               || o.value("laneName").toString() == laneDisplayName(programDir));
}

// The header holds the sale as storeSale writes it.
bool holdsSale(const DocketHeader& h, const StoredSale& sale)
{
    using Money::cents;
    return !sale.saleType.isEmpty() && h.saleType == sale.saleType && h.timeStr == sale.timeStr
        && h.dateStr == sale.dateStr && cents(h.tendered) == cents(sale.tendered)
        && cents(h.netAmt) == cents(sale.netAmt) && cents(h.change) == cents(sale.change);
}

// The header, its sale's tagged payment row written, was written by the
// sale (it holds every column the sale writes but the docket's total and
// GST) or changed since (its total or GST is not what the sale found).
bool movedOnSince(const DocketHeader& h, const StoredSale& sale)
{
    using Money::cents;
    const bool written = !sale.saleType.isEmpty() && h.saleType == sale.saleType && h.timeStr == sale.timeStr
                         && h.dateStr == sale.dateStr && h.cashier.trimmed() == sale.cashier.trimmed()
                         && cents(h.tendered) == cents(sale.tendered) && cents(h.change) == cents(sale.change)
                         && cents(h.cashOut) == cents(sale.cashOut) && cents(h.cashIn) == cents(sale.cashIn);
    return written
        || (sale.headerBefore
            && (cents(h.netAmt) != cents(sale.headerBefore->netAmt)
                || cents(h.gstAmt) != cents(sale.headerBefore->gstAmt)));
}

// A journal's failure, told to the operator the first time it is met.
void tellOnce(const QString& text)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(text))
            return;
        told.insert(text);
    }
    qWarning("%s", qPrintable(text));
    platform::dialogs().error(text);
}

const QString kPaidDocketPrefix = QStringLiteral("PaidDocket-");
const QString kPayingPrefix = QStringLiteral("PayingDocket-");
const QString kPaidDocketSuffix = QStringLiteral(".json");

// The dockets of the files prefix<docket>-<company>.json in the folder.
std::vector<WaitingDocket> docketsOfFiles(const QString& dataFolder, const QString& prefix)
{
    std::vector<WaitingDocket> found;
    const QStringList names = QDir(dataFolder).entryList({prefix + QLatin1Char('*') + kPaidDocketSuffix}, QDir::Files);
    for (const QString& name : names) {
        const QStringList key =
            name.mid(prefix.size(), name.size() - prefix.size() - kPaidDocketSuffix.size()).split(QLatin1Char('-'));
        bool slipOk = false, coyOk = false;
        WaitingDocket d;
        if (key.size() == 2) {
            d.slipNo = key[0].toDouble(&slipOk);
            d.coyCode = key[1].toInt(&coyOk);
        }
        if (slipOk && coyOk)
            found.push_back(d);
    }
    return found;
}

// Removes the docket's paying mark while it names lane (none when lane is
// empty: a journal of a build before names none).  data::DataError when the
// mark cannot be read or removed.
void removePayingMarkOf(const QString& dataFolder, int coyCode, double slipNo, const QString& lane)
{
    if (lane.isEmpty())
        return;
    const QString paying = payingMarkPath(dataFolder, coyCode, slipNo);
    if (const std::optional<QJsonObject> mark = readPayingMark(paying); mark && mark->value("lane").toString() == lane)
        data::removeJournalFile(paying, false);
}

} // namespace

QString paymentTag(const StoredSale& sale)
{
    using Money::cents;
    QByteArray id;
    const auto add = [&](const QString& text) { id += text.toUtf8() + '\n'; };
    const auto addCents = [&](double amount) { add(QString::number(cents(amount))); };
    add(docketKey(sale.slipNo, sale.coyCode));
    add(QString::number(sale.floatRecNo));
    for (double v : {sale.floatBefore.totSales, sale.floatBefore.totRefunds, sale.floatBefore.totInTill,
                     sale.floatBefore.change, sale.floatBefore.tendered, sale.floatBefore.cashIn,
                     sale.floatBefore.cashOut, sale.tendered, sale.change, sale.cashOut, sale.cashIn, sale.netAmt})
        addCents(v);
    add(QString::number(sale.paymentsBefore));
    add(sale.cashier);
    add(sale.saleType);
    add(sale.timeStr);
    add(sale.dateStr);
    add(sale.payment.recDate.toString(Qt::ISODate));
    // Ten characters of base 32: 50 bits of the hash.
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    const QByteArray hash = QCryptographicHash::hash(id, QCryptographicHash::Sha1);
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(hash[i]);
    QString tag;
    for (int i = 0; i < 10; ++i, bits >>= 5)
        tag += QLatin1Char(digits[bits & 31]);
    return tag;
}

bool samePayment(const StoredSale& a, StoredSale b)
{
    b.timeStr = a.timeStr;
    b.dateStr = a.dateStr;
    b.payment.recDate = a.payment.recDate;
    return a.tagged == b.tagged && a.withPayment == b.withPayment && paymentTag(a) == paymentTag(b);
}

QString paidDocketPath(const QString& dataFolder, int coyCode, double slipNo)
{
    return QDir(dataFolder).filePath(kPaidDocketPrefix + docketKey(slipNo, coyCode) + kPaidDocketSuffix);
}

std::vector<WaitingDocket> paidDocketsWaiting(const QString& dataFolder)
{
    return docketsOfFiles(dataFolder, kPaidDocketPrefix);
}

bool paidDocketStored(const SaleRecords& records, double slipNo)
{
    try {
        const std::optional<QJsonObject> o =
            readJournalObject(paidDocketPath(records.dataFolder(), records.coyCode(), slipNo));
        if (!o || !o->contains("paymentTag"))
            return false;
        const StoredSale sale = fromJson(*o);
        if (!sale.withPayment)
            return false;
        PaymentRow row = sale.payment;
        row.linkCode = paymentTag(sale);
        return hasTaggedPaymentRow(records, row, sale.paymentsBefore);
    } catch (const data::DataError&) {
        return false;
    }
}

QString payingMarkPath(const QString& dataFolder, int coyCode, double slipNo)
{
    return QDir(dataFolder).filePath(kPayingPrefix + docketKey(slipNo, coyCode) + kPaidDocketSuffix);
}

QString PaidDocketText::paidElsewhere(double slipNo)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo)
        + QStringLiteral(" was paid on another lane, which stopped before its sale was stored.  Its sale waits to be "
                         "stored from that lane's journal; until it is, the docket cannot be taken or paid on this "
                         "lane.");
}

QString PaidDocketText::ownSaleWaiting(double slipNo)
{
    return QStringLiteral("The sale of docket ") + docketNumberText(slipNo)
        + QStringLiteral(", paid before this lane stopped, could not be stored yet.  No payment is taken on this lane "
                         "until it is.");
}

QString PaidDocketText::notShared(double slipNo, const QString& reason)
{
    return QStringLiteral("The payment of docket ") + docketNumberText(slipNo)
        + QStringLiteral(" is kept in this lane's journal, but other lanes cannot be told it is paid: ") + reason;
}

QString PaidDocketText::notOnLane(double slipNo, const QString& reason)
{
    return QStringLiteral("The payment of docket ") + docketNumberText(slipNo)
        + QStringLiteral(" is kept in the data folder's journal, but this lane's own journal cannot be written: ")
        + reason;
}

QString PaidDocketText::cannotTell(double slipNo, const QString& reason)
{
    return QStringLiteral("Whether docket ") + docketNumberText(slipNo)
        + QStringLiteral(" was paid on another lane cannot be told, so it is not taken or paid on this lane: ")
        + reason;
}

QString PaidDocketText::maybePaidElsewhere(double slipNo, const QString& lane)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo) + QStringLiteral(" was being paid on lane ") + lane
        + QStringLiteral(", which stopped before its payment was settled: it may have been paid there.  Start the "
                         "program on that lane again -- it stores the sale if the docket was paid and frees the "
                         "docket if not.  Until then the docket cannot be taken or paid on this lane.");
}

QString PaidDocketText::paidOnNamesake(double slipNo, const QString& lane)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo) + QStringLiteral(" was being paid on a lane named ")
        + lane
        + QStringLiteral(" like this one, which is another lane all the same (a till installed from the same image, "
                         "or one this lane's folder was copied from or to).  It stopped before its payment was "
                         "settled: the docket may have been paid there.  Check that till and start the program on "
                         "it again -- it stores the sale if the docket was paid and frees the docket if not.  Until "
                         "then the docket cannot be taken or paid on this lane.");
}

QString PaidDocketText::cannotMarkPaying(double slipNo, const QString& reason)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo)
        + QStringLiteral(" cannot be paid now: the other lanes cannot be told it is being paid (") + reason
        + QStringLiteral(").  Try again once the data folder can be written.");
}

QString PaidDocketText::reversalQuestion(double slipNo, qint64 cents)
{
    return QStringLiteral("The card payment of $") + Money::textOfCents(cents)
        + QStringLiteral(" for docket ") + docketNumberText(slipNo)
        + QStringLiteral(" was being reversed when the lane stopped.\nCheck the terminal: was the reversal "
                         "approved?\n(Yes: the docket stays unpaid.  No: the card payment is stored.)");
}

QString PaidDocketText::reversedNotStored(double slipNo)
{
    return QStringLiteral("The card payment of docket ") + docketNumberText(slipNo)
        + QStringLiteral(" was reversed before the lane stopped: the docket stays unpaid.");
}

bool reversedBeforeTheStop(const QString& programDir, const StoredSale& sale)
{
    using payment::HeldRequest;
    const payment::HeldRequestFile ledger(programDir);
    const std::optional<HeldRequest> held = ledger.read();
    if (!held || held->damaged || held->kind != HeldRequest::Kind::Reversal
        || !held->forDocket(sale.coyCode, sale.slipNo))
        return false;
    if (held->result == HeldRequest::Result::None) {
        platform::dialogs().beep();
        const bool reversed = platform::dialogs().ask(PaidDocketText::reversalQuestion(sale.slipNo,
                                                                                       held->chargedCents()),
                                                      platform::MessageButtons::YesNo)
                              == platform::Answer::Yes;
        ledger.noteResult(reversed ? HeldRequest::Result::Approved : HeldRequest::Result::Declined, held->provider);
        return reversed;
    }
    return held->result == HeldRequest::Result::Approved;
}

QString paidElsewhereRefusal(const QString& dataFolder, const QString& programDir, int coyCode, double slipNo)
{
    try {
        const std::optional<QJsonObject> waiting = readSharedJournal(paidDocketPath(dataFolder, coyCode, slipNo));
        if (waiting && !isLanesOwn(*waiting, programDir))
            return PaidDocketText::paidElsewhere(slipNo);
        const std::optional<QJsonObject> paying = readPayingMark(payingMarkPath(dataFolder, coyCode, slipNo));
        if (paying && bearsLanesName(*paying, programDir))
            return PaidDocketText::paidOnNamesake(slipNo, paying->value("laneName").toString());
        if (paying && !isLanesOwn(*paying, programDir))
            return PaidDocketText::maybePaidElsewhere(slipNo, paying->value("laneName").toString());
    } catch (const data::DataError& e) {
        return PaidDocketText::cannotTell(slipNo, QString::fromStdString(e.what()));
    }
    return {};
}

PayingMark::PayingMark(QString dataFolder, QString programDir, int coyCode, double slipNo)
    : dataFolder_(std::move(dataFolder)), programDir_(std::move(programDir)), coyCode_(coyCode), slipNo_(slipNo)
{
}

void PayingMark::set()
{
    const QString path = payingMarkPath(dataFolder_, coyCode_, slipNo_);
    // Builds before read "lane" as the lane's name: the identity there is
    // no name of theirs, so none of them takes the mark for its own.
    const QString lane = platform::LaneIdentity::of(programDir_);
    QJsonObject o;
    o.insert("coyCode", coyCode_);
    o.insert("slipNo", slipNo_);
    o.insert("lane", lane);
    o.insert("laneIdentity", lane);
    o.insert("laneName", laneDisplayName(programDir_));
    data::writeJournalFile(path, kMark, QJsonDocument(o).toJson(QJsonDocument::Compact));
    // Read back: a share that takes a write it then loses tells no lane.
    const std::optional<QJsonObject> back = readPayingMark(path);
    if (!back || back->value("laneIdentity").toString() != lane)
        throw data::DataError("The paying mark " + path.toStdString() + " was not kept");
}

void PayingMark::settle()
{
    if (laneHoldsPaymentOf(dataFolder_, programDir_, coyCode_, slipNo_))
        return;
    const QString path = payingMarkPath(dataFolder_, coyCode_, slipNo_);
    try {
        const std::optional<QJsonObject> o = readPayingMark(path);
        if (o && isLanesOwn(*o, programDir_))
            data::removeJournalFile(path, false);
    } catch (const data::DataError&) {
        // Unreadable: left to whoever reads it next (the lane's start).
    }
}

bool laneHoldsPaymentOf(const QString& dataFolder, const QString& programDir, int coyCode, double slipNo)
{
    try {
        const std::optional<QJsonObject> own = readJournalObject(QDir(programDir).filePath(SaleJournal::kFileName));
        if (own && own->value("coyCode").toInt() == coyCode
            && qRound64(own->value("slipNo").toDouble()) == qRound64(slipNo))
            return true;
    } catch (const data::DataError&) {
        return true;
    }
    QString error;
    const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(programDir).read(&error);
    if (!held)
        return false;
    if (held->damaged)
        return true;
    if (held->kind == payment::HeldRequest::Kind::Reversal || !held->forDocket(coyCode, slipNo))
        return false;
    if (held->saleTag.isEmpty())
        return true;
    // A sale noted in the ledger is noted before its journal is written: a
    // lane stopped between the two, or one that could write neither journal
    // at the approval, holds an approval that nothing else does.  The
    // docket may be paid while no journal or payment row holds the sale.
    try {
        return !saleTaggedStoredOrJournalled(SaleRecords(dataFolder, coyCode), programDir, slipNo, held->saleTag);
    } catch (const data::DataError&) {
        return true;
    }
}

void sweepPayingMarks(const QString& dataFolder, const QString& programDir)
{
    for (const WaitingDocket& d : docketsOfFiles(dataFolder, kPayingPrefix))
        PayingMark(dataFolder, programDir, d.coyCode, d.slipNo).settle();
    // A lane stopped in the middle of writing a mark or a paid docket's
    // journal leaves its new file beside the name; nothing reads it.
    data::removeLeftJournalParts(dataFolder, kPayingPrefix);
    data::removeLeftJournalParts(dataFolder, kPaidDocketPrefix);
}

SaleJournal::SaleJournal(QString programDir, QString dataFolder)
    : path_(QDir(programDir).filePath(kFileName)), dataFolder_(std::move(dataFolder)),
      programDir_(std::move(programDir))
{
}

SaleJournal::SaleJournal(QString programDir, QString dataFolder, const StoredSale& journalled)
    : SaleJournal(std::move(programDir), std::move(dataFolder))
{
    sale_ = journalled;
}

void SaleJournal::write(const StoredSale& sale)
{
    // Each written beside the journal, synced and renamed over it: a kill
    // leaves either the old journal or the new one whole.  The lane's own
    // first: once the money is taken the sale is on this lane's disk,
    // whatever the data folder does (away, not writable, a file planted
    // under the paid-docket journal's name).  Nor does a lane's journal
    // that cannot be written (its folder full, a folder under its name)
    // keep the sale from the data folder's.
    // The lane's journal names the lane that wrote it: started again under
    // another name, the lane still knows its paying mark of the docket
    // (completeInterruptedSale).
    const QString lane = platform::LaneIdentity::of(programDir_);
    std::optional<data::DataError> ownFailed;
    try {
        data::writeJournalFile(path_, kMark, QJsonDocument(toJson(sale, lane)).toJson(QJsonDocument::Compact));
    } catch (const data::DataError& e) {
        ownFailed = e;
    }
    sharedProblem_.clear();
    if (dataFolder_.isEmpty()) {
        if (ownFailed)
            throw *ownFailed;
        sale_ = sale;
        return;
    }
    const QString shared = paidDocketPath(dataFolder_, sale.coyCode, sale.slipNo);
    try {
        if (const std::optional<QJsonObject> waiting = readSharedJournal(shared);
            waiting && !isLanesOwn(*waiting, programDir_))
            throw data::DataError(PaidDocketText::paidElsewhere(sale.slipNo).toStdString());
        data::writeJournalFile(shared, kMark, QJsonDocument(toJson(sale, lane)).toJson(QJsonDocument::Compact));
    } catch (const data::DataError& e) {
        // Neither journal holds the sale: nothing of it is written.
        if (ownFailed)
            throw *ownFailed;
        // Said once; the sale is stored from this lane's journal (storeSale
        // refuses it while the folder's journal cannot be told apart).
        sale_ = sale;
        sharedProblem_ = PaidDocketText::notShared(sale.slipNo, QString::fromStdString(e.what()));
        tellOnce(sharedProblem_);
        return;
    }
    sale_ = sale;
    if (ownFailed)
        tellOnce(PaidDocketText::notOnLane(sale.slipNo, QString::fromStdString(ownFailed->what())));
}

std::optional<StoredSale> SaleJournal::read() const
{
    const std::optional<QJsonObject> o = readJournalObject(path_);
    if (!o)
        return std::nullopt;
    sale_ = fromJson(*o);
    return sale_;
}

void SaleJournal::clear()
{
    if (!dataFolder_.isEmpty()) {
        try {
            if (!sale_)
                read();
            // The paid-docket journal goes only while it is this sale's.
            if (sale_) {
                const QString shared = paidDocketPath(dataFolder_, sale_->coyCode, sale_->slipNo);
                const std::optional<QJsonObject> waiting = readJournalObject(shared);
                if (waiting && waiting->value("paymentTag").toString() == paymentTag(*sale_))
                    data::removeJournalFile(shared, false);
            }
        } catch (const data::DataError&) {
            // A damaged journal is left for whoever reads it next.
        }
    }
    data::removeJournalFile(path_, false);
    sale_.reset();
}

void SaleJournal::withdraw()
{
    std::optional<StoredSale> sale;
    try {
        sale = sale_ ? sale_ : read();
    } catch (const data::DataError&) {
        // A damaged journal is no sale to withdraw: left for the start.
        return;
    }
    if (sale && !dataFolder_.isEmpty()) {
        const QString shared = paidDocketPath(dataFolder_, sale->coyCode, sale->slipNo);
        try {
            // Read as every lane reads it: a folder away is "cannot tell",
            // never "none".
            const std::optional<QJsonObject> waiting = readSharedJournal(shared);
            if (waiting && waiting->value("paymentTag").toString() == paymentTag(*sale))
                data::removeJournalFile(shared, false);
        } catch (const data::DataError&) {
            // Left in the data folder: noted on the lane before its own
            // journal goes, so that no start takes the folder's journal for
            // a sale paid.
            QJsonObject o;
            o.insert("coyCode", sale->coyCode);
            o.insert("slipNo", sale->slipNo);
            o.insert("paymentTag", paymentTag(*sale));
            try {
                data::writeJournalFile(QDir(programDir_).filePath(kWithdrawnName), kMark,
                                       QJsonDocument(o).toJson(QJsonDocument::Compact));
            } catch (const data::DataError& e) {
                tellOnce(QString::fromStdString(e.what()));
            }
        }
    }
    data::removeJournalFile(path_, false);
    sale_.reset();
}

void unstampWithdrawnSale(SaleRecords& records, const StoredSale& sale)
{
    if (!records.header(sale.slipNo))
        return;
    PaymentRow row = sale.payment;
    row.linkCode = paymentTag(sale);
    if (sale.tagged && hasTaggedPaymentRow(records, row, sale.paymentsBefore))
        return;
    editDocketHeader(records, sale.slipNo, [&](DocketHeader& h) {
        if (sale.headerBefore) {
            h.saleType = sale.headerBefore->saleType;
            h.tendered = sale.headerBefore->tendered;
        } else if (sale.paymentsBefore == 0 && h.saleType == sale.saleType
                   && Money::cents(h.tendered) == Money::cents(sale.tendered)) {
            // A journal of a build before keeps no header from before the
            // stamp: a docket with no payment before this one had none.
            h.saleType.clear();
            h.tendered = 0;
        }
    });
}

bool SaleJournal::markReversing()
{
    if (dataFolder_.isEmpty())
        return true;
    try {
        const std::optional<StoredSale> sale = sale_ ? sale_ : read();
        if (!sale)
            return true;
        const QString shared = paidDocketPath(dataFolder_, sale->coyCode, sale->slipNo);
        // Read as every lane reads it: a folder away is "cannot tell",
        // never "none".
        std::optional<QJsonObject> waiting = readSharedJournal(shared);
        if (!waiting || waiting->value("paymentTag").toString() != paymentTag(*sale))
            return true;
        waiting->insert("reversing", true);
        data::writeJournalFile(shared, kMark, QJsonDocument(*waiting).toJson(QJsonDocument::Compact));
        return true;
    } catch (const data::DataError&) {
        // Unmarked, another lane would store the sale as paid while its
        // card is paid back.
        return false;
    }
}

bool settleWithdrawnSale(const QString& programDir, const QString& dataFolder)
{
    const QString note = QDir(programDir).filePath(SaleJournal::kWithdrawnName);
    const std::optional<QJsonObject> o = readJournalObject(note);
    if (!o)
        return true;
    const int coyCode = o->value("coyCode").toInt();
    const double slipNo = o->value("slipNo").toDouble();
    const QString tag = o->value("paymentTag").toString();
    const QString shared = paidDocketPath(dataFolder, coyCode, slipNo);
    if (const std::optional<QJsonObject> waiting = readSharedJournal(shared);
        waiting && waiting->value("paymentTag").toString() == tag)
        data::removeJournalFile(shared, false);
    // A stop between the note and the removal of the lane's journal leaves
    // that journal too: it holds no sale paid.
    const QString own = QDir(programDir).filePath(SaleJournal::kFileName);
    try {
        if (const std::optional<QJsonObject> left = readJournalObject(own);
            left && left->value("paymentTag").toString() == tag)
            data::removeJournalFile(own, false);
    } catch (const data::DataError&) {
        // A damaged journal is left to the start's own reading of it.
    }
    data::removeJournalFile(note, true);
    return true;
}

void storeSale(SaleRecords& records, const StoredSale& sale, const std::function<void()>& afterWrite)
{
    // A save or restore of the data folder waits until the last write.
    const data::FolderLock storing(records.dataFolder(), data::FolderLock::Mode::Shared,
                                   data::FolderLock::kLaneWaitMs);
    const auto written = [&] {
        if (afterWrite)
            afterWrite();
    };
    // The tables written after the float row are asked first: one that
    // cannot take its write refuses the sale before the float is counted.
    records.checkTablesBeforeWrite({kPaymentTable, kDocketHeaderTable, kDocketLineTable});
    // A docket paid on another lane is stored from that lane's journal,
    // never by a second payment.
    if (sale.tagged) {
        const QString shared = paidDocketPath(records.dataFolder(), sale.coyCode, sale.slipNo);
        const std::optional<QJsonObject> waiting = readSharedJournal(shared);
        if (waiting && waiting->value("paymentTag").toString() != paymentTag(sale))
            throw data::DataError(PaidDocketText::paidElsewhere(sale.slipNo).toStdString());
    }
    // The header is written last: one that already holds this sale was
    // stored whole before (by this lane before it stopped, or by a lane that
    // completed its journal), and nothing is counted again.  The tender
    // screen stamps the header's sale type and tendered amount before the
    // sale is stored, so a header alone can look stored: for a sale whose
    // payment row carries its tag, that row (written before the header) must
    // be there too.
    PaymentRow ownRow = sale.payment;
    if (sale.tagged)
        ownRow.linkCode = paymentTag(sale);
    //
    // A sale whose tagged row is followed by another payment of the docket
    // was stored whole and the docket has moved on (another lane stored it
    // from the paid-docket journal, then took the rest): a late journal of
    // it -- the dead lane's own, at its restart -- changes nothing, and
    // never takes the header back to this payment's figures.
    //
    // So too once the docket moved on in any other way after the sale was
    // stored whole (a line voided, a discount, a price changed: any command
    // that writes the header): with its tagged row written, a header that
    // carries this sale's time and day was written by it, and one whose
    // total differs from the sale's was changed since -- nothing else
    // writes a docket between its payment and its storing, for no lane
    // takes a docket whose paid-docket journal or paying mark stands.
    const bool ownRowThere =
        sale.withPayment && sale.tagged && hasTaggedPaymentRow(records, ownRow, sale.paymentsBefore);
    if (ownRowThere && paymentRowCount(records, sale.slipNo) > sale.paymentsBefore + 1) {
        records.flushSale();
        return;
    }
    if (const std::optional<DocketHeader> h = records.header(sale.slipNo);
        h && ((holdsSale(*h, sale) && (!sale.withPayment || !sale.tagged || ownRowThere))
              || (ownRowThere && movedOnSince(*h, sale)))) {
        records.flushSale();
        return;
    }
    if (sale.floatRecNo != 0) {
        editTillFloat(records, sale.floatRecNo, [&](TillFloat& f) {
            const FloatTotals now = FloatTotals::of(f);
            if (now.sameAs(sale.floatAfter))
                return;
            if (!now.sameAs(sale.floatBefore))
                throw data::DataError("JXFloat: the till float row changed while docket "
                                      + docketNumberText(sale.slipNo).toStdString()
                                      + " was being stored; its totals were left as they are");
            sale.floatAfter.applyTo(f);
        });
    }
    written();
    if (sale.withPayment)
        appendPaymentOnce(records, ownRow, sale.paymentsBefore);
    written();
    // The day the sale is paid is the day its money belongs to, for every
    // figure of end of day: the docket's lines and header take the date of
    // its payment row (a docket held overnight, or started before midnight,
    // was opened on an earlier day).  The float row is of that day too
    // (SaleRecords::payingFloat).
    const QDate paid = sale.payment.recDate;
    if (paid.isValid())
        records.dateLines(sale.slipNo, paid);
    editDocketHeader(records, sale.slipNo, [&](DocketHeader& h) {
        if (paid.isValid())
            h.slipDate = paid;
        // A paid docket is held no longer, however it was paid.
        if (h.linkCode.trimmed() == DocketState::Held)
            h.linkCode.clear();
        h.cashier = sale.cashier;
        h.netAmt = sale.netAmt;
        h.gstAmt = sale.gstAmt;
        h.tendered = sale.tendered;
        h.change = sale.change;
        h.cashOut = sale.cashOut;
        h.cashIn = sale.cashIn;
        h.saleType = sale.saleType;
        h.timeStr = sale.timeStr;
        h.dateStr = sale.dateStr;
    });
    written();
    records.flushSale();
    written();
}

void journalCardApproval(SaleJournal& journal, const QString& programDir, const StoredSale& sale)
{
    if (!payment::HeldRequestFile(programDir).noteSale(sale.coyCode, sale.slipNo, paymentTag(sale)))
        throw data::DataError("The card request's record could not be written in " + programDir.toStdString());
    journal.write(sale);
}

bool saleTaggedStoredOrJournalled(const SaleRecords& records, const QString& programDir, double slipNo,
                                  const QString& tag)
{
    if (tag.trimmed().isEmpty())
        return false;
    const auto holds = [&](const QString& path) {
        try {
            const std::optional<QJsonObject> o = readJournalObject(path);
            return o && qRound64(o->value("slipNo").toDouble()) == qRound64(slipNo)
                   && o->value("paymentTag").toString() == tag;
        } catch (const data::DataError&) {
            return false;
        }
    };
    if (holds(QDir(programDir).filePath(SaleJournal::kFileName))
        || holds(paidDocketPath(records.dataFolder(), records.coyCode(), slipNo)))
        return true;
    PaymentRow row = PaymentRow::forDocket(records.coyCode(), slipNo, {});
    row.linkCode = tag;
    return hasTaggedPaymentRow(records, row);
}

bool completePaidDocket(SaleRecords& records, double slipNo)
{
    const QString shared = paidDocketPath(records.dataFolder(), records.coyCode(), slipNo);
    const std::optional<QJsonObject> o = readJournalObject(shared);
    if (!o)
        return false;
    // A sale whose card was being reversed when its lane stopped is the
    // paying lane's to settle (it asks the terminal or the cashier first):
    // left, and the docket with it (paidElsewhereRefusal).
    if (o->value("reversing").toBool())
        return false;
    const StoredSale sale = fromJson(*o);
    storeSale(records, sale);
    // The paying lane's mark goes with its journal (the mark first: a kill
    // between the two leaves the journal, completed again to no effect).
    removePayingMarkOf(records.dataFolder(), records.coyCode(), slipNo, o->value("lane").toString());
    data::removeJournalFile(shared, false);
    qWarning("Docket %s of company %d had been paid on lane %s, which stopped before its sale was stored; its "
             "storing was completed.", qPrintable(docketNumberText(slipNo)), sale.coyCode,
             qPrintable(o->value("lane").toString()));
    return true;
}

std::optional<double> completeInterruptedSale(SaleRecords& records, SaleJournal& journal)
{
    const std::optional<StoredSale> sale = journal.read();
    if (!sale)
        return std::nullopt;
    storeSale(records, *sale);
    // The sale is stored: the paying mark of the lane that journalled it goes
    // too, though the lane started again under another name (its machine
    // renamed, its folder reached by another path) and no longer knows the
    // mark for its own.  A mark that cannot be read or removed is left, as
    // sweepPayingMarks leaves it; the journal goes all the same.
    if (const std::optional<QJsonObject> own = readJournalObject(journal.path())) {
        try {
            removePayingMarkOf(records.dataFolder(), sale->coyCode, sale->slipNo, own->value("lane").toString());
        } catch (const data::DataError&) {
        }
    }
    journal.clear();
    qWarning("Docket %s of company %d had been paid but not yet stored when the lane stopped; its storing was "
             "completed.", qPrintable(docketNumberText(sale->slipNo)), sale->coyCode);
    return sale->slipNo;
}

} // namespace brindle::pos
