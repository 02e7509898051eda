#include "shell/CompanyMaintenance.h"
#include "shell/CompanyControl.h"

#include "platform/TypedNumber.h"

#include <algorithm>
#include <cmath>

namespace brindle::shell {

std::optional<double> parsePercent(const QString& text)
{
    // The one reader of typed numbers: no "inf", "nan" or exponent.
    return platform::readTypedNumber(text).value;
}

CompanyFormValues CompanyFormValues::from(const CompanyRecord& r)
{
    CompanyFormValues v;
    v.busName = r.busName;
    v.coyDesc = r.coyDesc;
    v.address1 = r.address1;
    v.address2 = r.address2;
    v.address3 = r.address3;
    v.sigName = r.sigName;
    v.phoneNo = r.phoneNo;
    v.faxNo = r.faxNo;
    v.recAuto = r.recAuto;
    v.useMat2 = r.useMat2;
    v.useTable1 = r.useTable1;
    v.gstRegistered = r.gstEnabled;
    v.gstPercent = QString::number(r.gstPercent, 'g', 15);
    v.gstPeriod = std::clamp(r.gstPeriod, 1, 12);
    v.gstNumber = r.gstNumber;
    v.gstType = r.gstType;
    return v;
}

CompanyMaintenance::CompanyMaintenance(QString dataDir) : dataDir_(std::move(dataDir)) {}

void CompanyMaintenance::open()
{
    table_.open(dataDir_, kCompanyTable, data::OpenMode::Shared);
    reload(0);
    mode_ = rows_.empty() ? CompanyFormMode::Adding : CompanyFormMode::Viewing;
}

void CompanyMaintenance::close()
{
    table_.close();
    rows_.clear();
    pos_ = -1;
}

bool CompanyMaintenance::scaleSwitchShown() const
{
    return data::tableExists(dataDir_, QStringLiteral("WZGlobal.dbf"));
}

bool CompanyMaintenance::stockPricesSwitchShown() const
{
    return !data::tableExists(dataDir_, QStringLiteral("Receipt.dbf"));
}

// Re-reads the rows (with those other lanes added) in company-number order
// and stays on keepRecno when it is still there, else on the first row.
void CompanyMaintenance::reload(uint32_t keepRecno)
{
    table_.refresh();
    std::vector<std::pair<qint64, uint32_t>> keyed;
    for (table_.first(); !table_.eof(); table_.next())
        keyed.emplace_back(table_.field("COYCODE").asInteger(), table_.recNo());
    std::sort(keyed.begin(), keyed.end());
    rows_.clear();
    qint64 highest = 0;
    pos_ = keyed.empty() ? -1 : 0;
    for (const auto& [coy, recno] : keyed) {
        if (recno == keepRecno)
            pos_ = int(rows_.size());
        rows_.push_back(recno);
        highest = std::max(highest, coy);
    }
    iCoyNo_ = int(highest + 1);
}

std::optional<CompanyRecord> CompanyMaintenance::current()
{
    if (pos_ < 0 || !table_.isOpen())
        return std::nullopt;
    table_.goTo(rows_[size_t(pos_)]);
    return readCompanyRecord(table_);
}

void CompanyMaintenance::first()
{
    if (mode_ == CompanyFormMode::Viewing && !rows_.empty())
        pos_ = 0;
}

void CompanyMaintenance::prior()
{
    if (mode_ == CompanyFormMode::Viewing && pos_ > 0)
        --pos_;
}

void CompanyMaintenance::next()
{
    if (mode_ == CompanyFormMode::Viewing && pos_ >= 0 && pos_ + 1 < rowCount())
        ++pos_;
}

void CompanyMaintenance::last()
{
    if (mode_ == CompanyFormMode::Viewing && !rows_.empty())
        pos_ = rowCount() - 1;
}

void CompanyMaintenance::startEdit()
{
    if (mode_ != CompanyFormMode::Viewing)
        return;
    mode_ = rows_.empty() ? CompanyFormMode::Adding : CompanyFormMode::Editing;
}

void CompanyMaintenance::cancel()
{
    mode_ = CompanyFormMode::Viewing;
    // Shows the rows as they now stand (a row deleted meanwhile drops out).
    if (table_.isOpen())
        reload(pos_ < 0 ? 0 : rows_[size_t(pos_)]);
}

void CompanyMaintenance::write(const CompanyFormValues& v)
{
    // Text longer than its column is refused by the field (the boxes take
    // no more than their columns hold), never cut.
    table_.field("BUSNAME").setString(v.busName);
    table_.field("COYDESC").setString(v.coyDesc);
    table_.field("ADDRESS1").setString(v.address1);
    table_.field("ADDRESS2").setString(v.address2);
    table_.field("ADDRESS3").setString(v.address3);
    table_.field("SIGNAME").setString(v.sigName);
    table_.field("PHONENO").setString(v.phoneNo);
    table_.field("FAXNO").setString(v.faxNo);
    // The customer-code counter (SCHEDTABNO), the bookings and automatic
    // customer-code switches (USEMAT1, USETABLE2) and the invoice counter
    // (LASTINV) belong to other screens and stay as stored.
    if (scaleSwitchShown())
        table_.field("USEMAT2").setInteger(v.useMat2 ? 1 : 0);
    table_.field("RECAUTO").setInteger(v.recAuto ? 1 : 0);
    if (stockPricesSwitchShown())
        table_.field("USETABLE1").setInteger(v.useTable1 ? 1 : 0);
    if (v.gstRegistered) {
        table_.field("GSTENABLED").setInteger(1);
        table_.field("GSTNUMBER").setString(v.gstNumber);
        table_.field("GSTPERCENT").setFloat(*parsePercent(v.gstPercent));
        table_.field("GSTPERIOD").setInteger(std::clamp(v.gstPeriod, 1, 12));
    } else {
        // Number, percent and period stay as stored for a later
        // re-registration.
        table_.field("GSTENABLED").setInteger(0);
    }
    if (!v.gstType.isEmpty())
        table_.field("GSTTYPE").setString(v.gstType);
    table_.field("GSTEXCL").setInteger(0);
    table_.field("COUNTRY").setString(QStringLiteral("NZ"));
}

CompanySaveResult CompanyMaintenance::save(const CompanyFormValues& values)
{
    if (mode_ == CompanyFormMode::Viewing)
        return CompanySaveResult::NotAllowed;
    if (values.gstRegistered) {
        if (values.gstPercent.trimmed().isEmpty())
            return CompanySaveResult::NeedsTaxPercent;
        const auto percent = parsePercent(values.gstPercent);
        if (!percent)
            return CompanySaveResult::NotANumber;
        if (!(*percent > 0))
            return CompanySaveResult::NeedsTaxPercent;
    }
    lastError_.clear();
    if (!table_.isOpen()) {
        lastError_ = QStringLiteral("The company table is not open.");
        return CompanySaveResult::Failed;
    }
    try {
        if (mode_ == CompanyFormMode::Adding) {
            reload(0);   // the number follows rows other lanes added meanwhile
            table_.append();
            table_.field("COYCODE").setInteger(iCoyNo_);
            table_.field("BUSCODE").setString(QString());
            table_.field("LSTTRANNO").setFloat(0);
        } else {
            table_.goTo(rows_[size_t(pos_)]);
            table_.edit();   // refuses a row another lane deleted meanwhile
        }
        write(values);
        table_.post();
    } catch (const data::DataError& e) {
        lastError_ = QString::fromStdString(e.what());
        try {
            table_.cancel();
        } catch (const data::DataError&) {
        }
        return CompanySaveResult::Failed;
    }
    const uint32_t saved = table_.recNo();
    mode_ = CompanyFormMode::Viewing;
    reload(saved);
    return CompanySaveResult::Saved;
}

CompanyDeleteResult CompanyMaintenance::deleteCurrent()
{
    if (mode_ != CompanyFormMode::Viewing || pos_ < 0)
        return CompanyDeleteResult::NoRow;
    const auto row = current();
    if (!row)
        return CompanyDeleteResult::NoRow;
    const CompanyControl control(dataDir_);
    try {
        if (control.hasDepartments(row->coyCode) || control.hasLedgerAccounts(row->coyCode))
            return CompanyDeleteResult::InUse;
        table_.goTo(rows_[size_t(pos_)]);
        table_.deleteRecord();
    } catch (const data::DataError& e) {
        lastError_ = QString::fromStdString(e.what());
        return CompanyDeleteResult::Failed;
    }
    // The row after the deleted one becomes current, or the new last row.
    const int was = pos_;
    reload(0);
    pos_ = rows_.empty() ? -1 : std::min(was, rowCount() - 1);
    return CompanyDeleteResult::Deleted;
}

} // namespace brindle::shell
