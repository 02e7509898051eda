#include "customers/CustomerRows.h"

#include "customers/CustomerTables.h"
#include "data/Table.h"


namespace brindle::customers {

using data::Table;

struct CustomerRows::Tables {
    Table clients;
    Table cliwip;
};

CustomerRows::CustomerRows(QString dataDir, int coyCode)
    : dataDir_(std::move(dataDir)), coyCode_(coyCode), tables_(std::make_unique<Tables>())
{
    tables_->clients.open(dataDir_, kClientsTable);
    tables_->cliwip.open(dataDir_, kCliwipTable);
}

CustomerRows::~CustomerRows() = default;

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
    return m;
}

void CustomerRows::invalidate()
{
    readAt_.reset();
}

const std::vector<CustomerRow>& CustomerRows::current()
{
    const Marks now = marks();
    const bool grewOnly = readAt_ && now.clients && now.cliwip && now.clients == readAt_->clients
        && now.cliwip == readAt_->cliwip && now.clientsCount >= readAt_->clientsCount
        && now.cliwipCount >= readAt_->cliwipCount;
    if (!grewOnly) {
        read();
    } else if (!(now == *readAt_)) {
        readRange(readAt_->clientsCount + 1, now.clientsCount, readAt_->cliwipCount + 1, now.cliwipCount);
    }
    readAt_ = now;
    return rows_;
}

void CustomerRows::read()
{
    ++reads_;
    rows_.clear();
    byKey_.clear();
    readRange(1, tables_->clients.recordCount(), 1, tables_->cliwip.recordCount());
}

void CustomerRows::readRange(uint32_t from, uint32_t to, uint32_t wipFrom, uint32_t wipTo)
{
    const QString coy = QString::number(coyCode_);
    Table& c = tables_->clients;
    c.setOrder({});
    const int cCoy = c.fieldIndex(QStringLiteral("COYCODE"));
    const int cCode = c.fieldIndex(QStringLiteral("CLICODE"));
    const int cKey = c.fieldIndex(QStringLiteral("CLIENTCOY"));
    const int cF = c.fieldIndex(QStringLiteral("FNAME"));
    const int cL = c.fieldIndex(QStringLiteral("LNAME"));
    const int cFull = c.fieldIndex(QStringLiteral("FULLNAME"));
    const int cPhoto = c.fieldIndex(QStringLiteral("PHOTOLOC"));
    const int cBill = c.fieldIndex(QStringLiteral("CANBILL"));
    // The company is compared in the record's bytes, so the rows of other
    // companies cost no text conversion.
    const data::FieldDesc& coyField = c.structure().fields[size_t(cCoy)];
    const QByteArray coyBytes = coy.toLatin1();
    auto ofCompany = [&] {
        const char* p = reinterpret_cast<const char*>(c.recordData()) + coyField.offset;
        int b = 0, e = coyField.length;
        while (b < e && p[b] == ' ')
            ++b;
        while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0'))
            --e;
        return QByteArrayView(p + b, e - b) == coyBytes;
    };
    if (from == 1)
        byKey_.reserve(qsizetype(to));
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
        if (coyField.type == data::FieldType::Character ? ofCompany()
                                                        : c.field(cCoy).asString().trimmed() == coy) {
            CustomerRow row;
            row.cliCode = c.field(cCode).asString();
            row.clientCoy = c.field(cKey).asString().trimmed();
            row.fName = c.field(cF).asString();
            row.lName = c.field(cL).asString();
            row.fullName = c.field(cFull).asString();
            row.photoLoc = c.field(cPhoto).asString();
            row.canBill = int(c.field(cBill).asInteger());
            if (!byKey_.contains(row.clientCoy))
            byKey_.insert(row.clientCoy, rows_.size());
            rows_.push_back(std::move(row));
        }
        if (walk) {
            c.next();
            if (c.eof())
                break;
        }
    }
    if (rows_.empty())
        return;
    Table& w = tables_->cliwip;
    w.setOrder({});
    const int wKey = w.fieldIndex(QStringLiteral("CLIENTCOY"));
    const int wAddr = w.fieldIndex(QStringLiteral("POSTADDR1"));
    const int wPhone = w.fieldIndex(QStringLiteral("PHONENUM"));
    const int wMail = w.fieldIndex(QStringLiteral("EMAILID"));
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
        const auto it = byKey_.constFind(w.field(wKey).asString().trimmed());
        if (it != byKey_.cend() && !rows_[*it].hasDetails) {   // the first details row of a key counts
            CustomerRow& row = rows_[*it];
            row.hasDetails = true;
            row.postAddr1 = w.field(wAddr).asString();
            row.phoneNum = w.field(wPhone).asString();
            row.emailId = w.field(wMail).asString();
        }
        if (wipWalk) {
            w.next();
            if (w.eof())
                break;
        }
    }
}

} // namespace brindle::customers
