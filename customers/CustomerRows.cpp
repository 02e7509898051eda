#include "customers/CustomerRows.h"

#include "customers/CustomerTables.h"
#include "data/RecordHashes.h"
#include "data/Table.h"

#include <tuple>

namespace brindle::customers {

using data::Table;

// What the object has read: shared between objects made by
// keptAcrossObjects() for one folder and company.
struct CustomerRows::Kept {
    std::vector<CustomerRow> rows;
    QHash<QString, size_t> byKey;
    // Where each row came from: the row of each Clients.DBF record (-1 for
    // none), the Cliwip.DBF record of each row's details (0 for none) and
    // the row whose details each Cliwip.DBF record is (-1 for none).
    std::vector<int32_t> rowOfRecord;
    std::vector<uint32_t> detailsRecord;
    std::vector<int32_t> rowOfDetails;
    data::RecordHashes clientsSeen, cliwipSeen;
    std::optional<Marks> readAt;
    int reads = 0;
    int changes = 0;
};

struct CustomerRows::Tables {
    Table clients;
    Table cliwip;
    // Column positions, found once.
    int cCoy = -1, cCode = -1, cKey = -1, cF = -1, cL = -1, cFull = -1, cPhoto = -1, cBill = -1;
    int wKey = -1, wAddr = -1, wPhone = -1, wMail = -1;
};

CustomerRows::CustomerRows(QString dataDir, int coyCode)
    : CustomerRows(std::move(dataDir), coyCode, std::make_shared<Kept>())
{
}

CustomerRows::CustomerRows(QString dataDir, int coyCode, std::shared_ptr<Kept> kept)
    : dataDir_(std::move(dataDir)), coyCode_(coyCode), tables_(std::make_unique<Tables>()), kept_(std::move(kept))
{
    Tables& t = *tables_;
    t.clients.open(dataDir_, kClientsTable);
    t.cliwip.open(dataDir_, kCliwipTable);
    const auto column = [](const Table& table, const char* name) { return table.fieldIndex(QLatin1String(name)); };
    t.cCoy = column(t.clients, "COYCODE");
    t.cCode = column(t.clients, "CLICODE");
    t.cKey = column(t.clients, "CLIENTCOY");
    t.cF = column(t.clients, "FNAME");
    t.cL = column(t.clients, "LNAME");
    t.cFull = column(t.clients, "FULLNAME");
    t.cPhoto = column(t.clients, "PHOTOLOC");
    t.cBill = column(t.clients, "CANBILL");
    t.wKey = column(t.cliwip, "CLIENTCOY");
    t.wAddr = column(t.cliwip, "POSTADDR1");
    t.wPhone = column(t.cliwip, "PHONENUM");
    t.wMail = column(t.cliwip, "EMAILID");
}

CustomerRows::~CustomerRows() = default;

std::unique_ptr<CustomerRows> CustomerRows::keptAcrossObjects(const QString& dataDir, int coyCode)
{
    return std::unique_ptr<CustomerRows>(new CustomerRows(dataDir, coyCode, keptRowsOf<Kept>(dataDir, coyCode)));
}

int CustomerRows::reads() const
{
    return kept_->reads;
}

int CustomerRows::changes() const
{
    return kept_->changes;
}

CustomerRows::Marks CustomerRows::marks()
{
    // The marks before the counts: a change after reading them shows next time.
    Marks m;
    m.clients = tables_->clients.changeMark();
    m.cliwip = tables_->cliwip.changeMark();
    tables_->clients.refresh();
    tables_->cliwip.refresh();
    m.clientsCount = tables_->clients.recordCount();
    m.cliwipCount = tables_->cliwip.recordCount();
    std::tie(m.clientsDev, m.clientsIno) = data::tableFileIdentity(tables_->clients);
    std::tie(m.cliwipDev, m.cliwipIno) = data::tableFileIdentity(tables_->cliwip);
    return m;
}

void CustomerRows::invalidate()
{
    kept_->readAt.reset();
}

const std::vector<CustomerRow>& CustomerRows::current()
{
    Kept& k = *kept_;
    const Marks now = marks();
    const bool kept = k.readAt && k.readAt->sameFiles(now) && now.clients && now.cliwip
        && now.clientsCount >= k.readAt->clientsCount && now.cliwipCount >= k.readAt->cliwipCount;
    const bool changed = kept && (now.clients != k.readAt->clients || now.cliwip != k.readAt->cliwip);
    if (!kept || (changed && !readChanged())) {
        read();
    } else if (now.clientsCount != k.readAt->clientsCount || now.cliwipCount != k.readAt->cliwipCount) {
        readRange(k.readAt->clientsCount + 1, now.clientsCount, k.readAt->cliwipCount + 1, now.cliwipCount);
    }
    if (!(k.readAt && *k.readAt == now))
        ++k.changes;
    k.readAt = now;
    return k.rows;
}

void CustomerRows::read()
{
    Kept& k = *kept_;
    ++k.reads;
    k.rows.clear();
    k.byKey.clear();
    k.rowOfRecord.clear();
    k.detailsRecord.clear();
    k.rowOfDetails.clear();
    k.clientsSeen.clear();
    k.cliwipSeen.clear();
    readRange(1, tables_->clients.recordCount(), 1, tables_->cliwip.recordCount());
}

void CustomerRows::readHeader(CustomerRow& row) const
{
    const Tables& t = *tables_;
    const Table& c = t.clients;
    row.cliCode = c.field(t.cCode).asString();
    row.clientCoy = c.field(t.cKey).asString().trimmed();
    row.fName = c.field(t.cF).asString();
    row.lName = c.field(t.cL).asString();
    row.fullName = c.field(t.cFull).asString();
    row.photoLoc = c.field(t.cPhoto).asString();
    row.canBill = int(c.field(t.cBill).asInteger());
}

void CustomerRows::readDetails(CustomerRow& row) const
{
    const Tables& t = *tables_;
    const Table& w = t.cliwip;
    row.hasDetails = true;
    row.postAddr1 = w.field(t.wAddr).asString();
    row.phoneNum = w.field(t.wPhone).asString();
    row.emailId = w.field(t.wMail).asString();
}

void CustomerRows::readRange(uint32_t from, uint32_t to, uint32_t wipFrom, uint32_t wipTo)
{
    // The records are taken for change detection before they are decoded:
    // a change between the two then shows as a change next time.
    Kept& k = *kept_;
    Table& c = tables_->clients;
    Table& w = tables_->cliwip;
    k.clientsSeen.take(c, from, to);
    k.cliwipSeen.take(w, wipFrom, wipTo);
    k.rowOfRecord.resize(std::max<size_t>(k.rowOfRecord.size(), to), -1);
    k.rowOfDetails.resize(std::max<size_t>(k.rowOfDetails.size(), wipTo), -1);

    const QString coy = QString::number(coyCode_);
    c.setOrder({});
    // The company is compared in the record's bytes, so the rows of other
    // companies cost no text conversion.
    const data::FieldDesc& coyField = c.structure().fields[size_t(tables_->cCoy)];
    const QByteArray coyBytes = coy.toLatin1();
    auto ofCompany = [&] {
        if (coyField.type != data::FieldType::Character)
            return c.field(tables_->cCoy).asString().trimmed() == coy;
        const char* p = reinterpret_cast<const char*>(c.recordData()) + coyField.offset;
        int b = 0, e = coyField.length;
        while (b < e && p[b] == ' ')
            ++b;
        while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0'))
            --e;
        return QByteArrayView(p + b, e - b) == coyBytes;
    };
    if (from == 1)
        k.byKey.reserve(qsizetype(to));
    const size_t rowsBefore = k.rows.size();
    // A walk from the first record reads ahead in blocks; a few new records
    // are read one by one.
    const bool walk = from == 1;
    if (walk)
        c.first();
    for (uint32_t r = from; r <= to; ++r) {
        if (walk) {
            if (c.eof() || c.recNo() == 0)
                break;
        } else {
            c.goTo(r);
            if (c.isDeleted())
                continue;
        }
        if (ofCompany()) {
            CustomerRow row;
            readHeader(row);
            if (!k.byKey.contains(row.clientCoy))
                k.byKey.insert(row.clientCoy, k.rows.size());
            k.rowOfRecord[c.recNo() - 1] = int32_t(k.rows.size());
            k.rows.push_back(std::move(row));
            k.detailsRecord.push_back(0);
        }
        if (walk) {
            c.next();
            if (c.eof())
                break;
        }
    }
    if (k.rows.empty())
        return;
    // The details of customers added since the rows were read may stand in
    // any details record, not only in the ones added since: a details row
    // an add cut short left is taken over by the next add of its key, and
    // another lane's add may have written its details before the count of
    // the details records was read.  Those are looked for from the first
    // record, for the new rows only.
    const bool newRows = from > 1 && k.rows.size() > rowsBefore;
    const uint32_t newFrom = wipFrom;
    if (newRows)
        wipFrom = 1;
    w.setOrder({});
    const bool wipWalk = wipFrom == 1;
    if (wipWalk)
        w.first();
    for (uint32_t r = wipFrom; r <= wipTo; ++r) {
        if (wipWalk) {
            if (w.eof() || w.recNo() == 0)
                break;
        } else {
            w.goTo(r);
            if (w.isDeleted())
                continue;
        }
        const auto it = k.byKey.constFind(w.field(tables_->wKey).asString().trimmed());
        // Ahead of the records added since, only a new row takes details,
        // from a record no row has.
        const bool mayTake = it != k.byKey.cend()
                             && (w.recNo() >= newFrom || (*it >= rowsBefore && k.rowOfDetails[w.recNo() - 1] < 0));
        if (mayTake && !k.rows[*it].hasDetails) {   // the first details row of a key counts
            readDetails(k.rows[*it]);
            k.detailsRecord[*it] = w.recNo();
            k.rowOfDetails[w.recNo() - 1] = int32_t(*it);
        }
        if (wipWalk) {
            w.next();
            if (w.eof())
                break;
        }
    }
}

bool CustomerRows::readChanged()
{
    Kept& k = *kept_;
    Tables& t = *tables_;
    Table& c = t.clients;
    Table& w = t.cliwip;
    const std::vector<uint32_t> clients = k.clientsSeen.changedSince(c);
    const std::vector<uint32_t> details = k.cliwipSeen.changedSince(w);
    const QString coy = QString::number(coyCode_);
    c.setOrder({});
    w.setOrder({});
    for (const uint32_t r : clients) {
        c.goTo(r);
        const int32_t at = r <= k.rowOfRecord.size() ? k.rowOfRecord[r - 1] : -1;
        const bool shown = !c.isDeleted() && c.field(t.cCoy).asString().trimmed() == coy;
        if (at < 0) {
            if (shown)
                return false;   // a customer of the company where there was none
            continue;
        }
        if (!shown || c.field(t.cKey).asString().trimmed() != k.rows[size_t(at)].clientCoy)
            return false;   // deleted, moved or given another key
        readHeader(k.rows[size_t(at)]);
    }
    for (const uint32_t r : details) {
        w.goTo(r);
        const int32_t had = r <= k.rowOfDetails.size() ? k.rowOfDetails[r - 1] : -1;
        const QString key = w.field(t.wKey).asString().trimmed();
        if (had >= 0) {
            if (w.isDeleted() || key != k.rows[size_t(had)].clientCoy)
                return false;
            readDetails(k.rows[size_t(had)]);
            continue;
        }
        if (w.isDeleted())
            continue;
        // A details row that now belongs to a customer shown, ahead of the
        // one read for it (or where there was none).
        const auto it = k.byKey.constFind(key);
        if (it != k.byKey.cend() && (k.detailsRecord[*it] == 0 || k.detailsRecord[*it] > r))
            return false;
    }
    return true;
}

} // namespace brindle::customers
