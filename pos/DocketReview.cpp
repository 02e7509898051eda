#include "pos/DocketReview.h"

#include "data/Table.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "pos/Money.h"
#include "pos/OpenDockets.h"
#include "pos/SaleJournal.h"
#include "shell/CashierTables.h"

#include <QSet>

namespace brindle::pos {

namespace {

const QString kClientsTable = QStringLiteral("Clients.DBF");

bool held(const DocketHeader& h) { return h.linkCode == DocketState::Held; }

} // namespace

bool reviewListHolds(ReviewFilter filter, const DocketHeader& h)
{
    if (held(h))
        return false;
    switch (filter) {
    case ReviewFilter::None:
        return h.netAmt != 0;
    case ReviewFilter::Interrupted:
        return h.netAmt != 0 && h.saleType.isEmpty();
    case ReviewFilter::Free:
        return h.saleType == SaleType::Free;
    case ReviewFilter::Loyalty:
        return h.saleType == kLoyaltySaleType;
    case ReviewFilter::PartPaid:
        return isPartPaidEftpos(h);
    }
    return false;
}

bool notFullyPaid(const DocketHeader& h, qint64 lineCashOutCents)
{
    if (h.saleType.isEmpty())
        return true;
    if (h.tendered == 0)
        return false;
    return owedCents(h, lineCashOutCents) >= 10;
}

bool notFullyPaid(const DocketHeader& h)
{
    return notFullyPaid(h, Money::cents(h.cashOut));
}

CustomerNames::CustomerNames(const QString& dataFolder, int coyCode)
{
    if (!data::tableExists(dataFolder, kClientsTable))
        return;
    data::Table t;
    t.open(dataFolder, kClientsTable);
    const QString coy = QString::number(coyCode);
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("COYCODE").asString().trimmed() != coy)
            continue;
        Customer c{t.field("CLICODE").asString(), t.field("FNAME").asString(), t.field("LNAME").asString()};
        if (!names_.contains(c.cliCode))
            names_.insert(c.cliCode, t.field("FULLNAME").asString());
        customers_.push_back(std::move(c));
    }
}

QString CustomerNames::fullName(const QString& cliCode) const
{
    return cliCode.isEmpty() ? QString() : names_.value(cliCode);
}

QString CustomerNames::find(const QString& first, const QString& last) const
{
    const QString f = first.trimmed().toUpper();
    const QString l = last.trimmed().toUpper();
    for (const Customer& c : customers_) {
        if (c.fname.toUpper() == f && (l.isEmpty() || c.lname.toUpper() == l))
            return c.cliCode;
    }
    return {};
}

DocketReview::DocketReview(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), customers_(dataFolder_, coyCode)
{
    data::Table t;
    t.open(dataFolder_, shell::kPasswordTable);
    for (t.first(); !t.eof(); t.next()) {
        const shell::CashierRow row = shell::readCashier(t);
        if (!cashiers_.contains(shell::userNumberValue(row.userNo)))
            cashiers_.insert(shell::userNumberValue(row.userNo), row.fname);
    }
}

DocketReview::~DocketReview() = default;

QString DocketReview::cashierName(const QString& cashier) const
{
    const int number = shell::userNumberValue(cashier);
    return number == 0 ? QString() : cashiers_.value(number);
}

void DocketReview::load(DocketList::Match match)
{
    auto list = std::make_unique<DocketList>(dataFolder_, coyCode_, std::move(match));
    list_ = std::move(list);
}

void DocketReview::DisplayTransactions()
{
    const ReviewFilter f = filter_;
    if (f == ReviewFilter::Interrupted) {
        // A docket another lane has open is being rung up there (and while
        // the marks cannot be read any docket may be); one paid on a lane
        // that stopped waits to be stored from its journal.
        auto open = std::make_shared<OpenDockets>(dataFolder_);
        auto paid = std::make_shared<QSet<double>>();
        for (const WaitingDocket& d : paidDocketsWaiting(dataFolder_)) {
            if (d.coyCode == coyCode_)
                paid->insert(d.slipNo);
        }
        load([f, open, paid](const DocketHeader& h) {
            return reviewListHolds(f, h) && !paid->contains(h.slipNo)
                && open->openElsewhere(h.slipNo, h.coyCode) == OpenDockets::Answer::No;
        });
        return;
    }
    if (f == ReviewFilter::PartPaid) {
        // The docket's own cash-out lines: a cash-out typed with a card paid
        // for no goods.
        auto records = std::make_shared<SaleRecords>(dataFolder_, coyCode_);
        load([records](const DocketHeader& h) {
            return !held(h) && isPartPaidEftpos(h, records->lineCashOutOf(h));
        });
        return;
    }
    load([f](const DocketHeader& h) { return reviewListHolds(f, h); });
}

void DocketReview::setFilter(ReviewFilter filter)
{
    filter_ = filter;
    DisplayTransactions();
}

void DocketReview::searchDate(const QString& text)
{
    if (text.isEmpty()) {
        DisplayTransactions();
        return;
    }
    // The typed text is matched as it stands: "%" and "_" are no wildcards.
    load([text](const DocketHeader& h) {
        return reviewListHolds(ReviewFilter::None, h) && h.dateStr.contains(text, Qt::CaseInsensitive);
    });
}

void DocketReview::searchTime(const QString& shown)
{
    QString typed = shown.trimmed().section(QLatin1Char(' '), 0, 0);
    while (typed.endsWith(QLatin1Char(':')))
        typed.chop(1);
    if (typed.isEmpty()) {
        DisplayTransactions();
        return;
    }
    load([typed](const DocketHeader& h) {
        return reviewListHolds(ReviewFilter::None, h) && h.timeStr.contains(typed, Qt::CaseInsensitive);
    });
}

bool DocketReview::searchCustomer(const QString& first, const QString& last)
{
    if (first.isEmpty())
        return false;
    const QString cliCode = customers_.find(first, last);
    if (cliCode.isEmpty())
        return false;
    auto list = std::make_unique<DocketList>(dataFolder_, coyCode_,
                                             [cliCode](const DocketHeader& h) { return h.cliCode == cliCode; });
    list->fetch(1);
    if (list->rows().empty())
        DisplayTransactions();
    else
        list_ = std::move(list);
    return true;
}

namespace {

bool docketExists(const QString& dataFolder, int coyCode, const QString& typed, double& slipNo)
{
    const platform::TypedNumber n = platform::readTypedNumber(typed, platform::NumberRange::notNegative().places(0));
    if (!n.ok())
        return false;
    slipNo = *n.value;
    data::Table t;
    t.open(dataFolder, kDocketHeaderTable);
    t.setOrder(QStringLiteral("SLIPNO"));
    if (!t.seek({slipNo}))
        return false;
    for (; !t.eof() && t.field("SLIPNO").asFloat() == slipNo; t.next()) {
        if (t.field("COYCODE").asInteger() == coyCode)
            return true;
    }
    return false;
}

} // namespace

std::optional<int> findDocketRow(const QString& dataFolder, int coyCode, DocketList& list, const QString& typed)
{
    double slipNo = 0;
    if (typed.isEmpty() || !docketExists(dataFolder, coyCode, typed, slipNo))
        return std::nullopt;
    const int row = list.indexOf(slipNo);
    return row < 0 ? std::nullopt : std::optional<int>(row);
}

std::optional<int> DocketReview::findSlip(const QString& typed)
{
    return list_ ? findDocketRow(dataFolder_, coyCode_, *list_, typed) : std::nullopt;
}

namespace {

ReviewChoice choiceOf(const DocketHeader& h)
{
    return {h.slipCoy, docketNumberText(h.slipNo), notFullyPaid(h)};
}

} // namespace

std::optional<ReviewChoice> DocketReview::choose(const DocketHeader& h)
{
    if (h.netAmt == 0) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(ReviewText::ActiveDocket);
        return std::nullopt;
    }
    return choiceOf(h);
}

std::optional<ReviewChoice> DocketReview::chooseByKey(const DocketHeader& h)
{
    if (h.netAmt == 0) {
        platform::dialogs().showMessage(ReviewText::BeingProcessed);
        return std::nullopt;
    }
    return choiceOf(h);
}

} // namespace brindle::pos
