#include "customers/CustomerRows.h"

#include "customers/CustomerTables.h"
#include "data/Table.h"

#include <unordered_map>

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
    if (!readAt_ || !(*readAt_ == now) || !now.clients || !now.cliwip) {
        read();
        readAt_ = now;
    }
    return rows_;
}

void CustomerRows::read()
{
    ++reads_;
    rows_.clear();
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
    std::unordered_map<QString, size_t> byKey;
    for (c.first(); !c.eof(); c.next()) {
        if (c.field(cCoy).asString().trimmed() != coy)
            continue;
        CustomerRow r;
        r.cliCode = c.field(cCode).asString();
        r.clientCoy = c.field(cKey).asString().trimmed();
        r.fName = c.field(cF).asString();
        r.lName = c.field(cL).asString();
        r.fullName = c.field(cFull).asString();
        r.photoLoc = c.field(cPhoto).asString();
        r.canBill = int(c.field(cBill).asInteger());
        byKey.emplace(r.clientCoy, rows_.size());
        rows_.push_back(std::move(r));
    }
    if (rows_.empty())
        return;
    Table& w = tables_->cliwip;
    w.setOrder({});
    const int wKey = w.fieldIndex(QStringLiteral("CLIENTCOY"));
    const int wAddr = w.fieldIndex(QStringLiteral("POSTADDR1"));
    const int wPhone = w.fieldIndex(QStringLiteral("PHONENUM"));
    const int wMail = w.fieldIndex(QStringLiteral("EMAILID"));
    for (w.first(); !w.eof(); w.next()) {
        const auto it = byKey.find(w.field(wKey).asString().trimmed());
        if (it == byKey.end())
            continue;
        CustomerRow& r = rows_[it->second];
        if (r.hasDetails)
            continue;   // the first details row of a key counts
        r.hasDetails = true;
        r.postAddr1 = w.field(wAddr).asString();
        r.phoneNum = w.field(wPhone).asString();
        r.emailId = w.field(wMail).asString();
    }
}

} // namespace brindle::customers
