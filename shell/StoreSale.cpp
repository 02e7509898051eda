/*
 * Moves the store sale between the settings row and the dialog's values. The activation step only
 * converts a row that was already read, while accepting runs the checks in turn, stops at the
 * first refusal and passes the parsed percent on to the write. The write opens its own table for
 * each save and turns a data::DataError into false, which the caller reports as a failed save.
 */
#include "shell/StoreSale.h"

#include "data/Table.h"
#include "platform/TypedNumber.h"
#include "shell/CompanyMaintenance.h"
#include "shell/Settings.h"

namespace brindle::shell {

namespace {

const QStringList kStoreSaleColumns = {"STORESALE", "SALESTART", "SALESTOP", "SALEPERC", "SALEDESC"};

// A failed write does not come through here, since its reason is the closing message itself and
// would be listed twice.
StoreSaleOutcome storeSaleRefused(StoreSaleResult result, const QString& why)
{
    return {result, {why, kStoreSaleSaveFailed}};
}

} // namespace

StoreSaleSettings::StoreSaleSettings(const QString& dataFolder, int coyCode) : dataFolder_(dataFolder), coyCode_(coyCode) {}

StoreSaleValues StoreSaleSettings::activation(const PosSettings& row, const QDate& today)
{
    StoreSaleValues v;
    v.on = row.storeSale == 1;
    // Each day falls back separately: with a stored start of 1 March, no stop and today 10 May,
    // the dialog shows 1 March to 17 May.
    v.start = row.saleStart.isValid() ? row.saleStart : today;
    v.stop = row.saleStop.isValid() ? row.saleStop : today.addDays(7);
    v.percent = QString::number(row.salePerc, 'f', 2);
    v.description = row.saleDesc;
    return v;
}

StoreSaleOutcome StoreSaleSettings::accept(const StoreSaleValues& v)
{
    // An invalid QDate sorts before valid ones, so a missing start would pass the comparison
    // alone. Equal days pass as a one-day sale.
    if (!v.start.isValid() || !v.stop.isValid() || v.start > v.stop)
        return storeSaleRefused(StoreSaleResult::DatesOutOfOrder, kStoreSaleDatesOutOfOrder);
    if (v.percent.trimmed().isEmpty())
        return storeSaleRefused(StoreSaleResult::NoPercent, kStoreSaleNeedsPercent);
    const std::optional<double> percent = parsePercent(v.percent);
    if (!percent)
        return storeSaleRefused(StoreSaleResult::NotANumber, platform::notANumberMessage(v.percent));
    if (*percent == 0)
        return storeSaleRefused(StoreSaleResult::NoPercent, kStoreSaleNeedsPercent);
    // Below 0 would raise every price, above 100 make it negative.
    if (*percent < 0 || *percent > 100)
        return storeSaleRefused(StoreSaleResult::PercentOutOfRange, kStoreSalePercentRange);
    if (!write(v, *percent))
        return {StoreSaleResult::SaveFailed, {kStoreSaleSaveFailed}};
    return {};
}

bool StoreSaleSettings::write(const StoreSaleValues& v, double percent)
{
    data::Table t;
    try {
        t.open(dataFolder_, kSettingsTable);
        if (lockWait_ >= 0)
            t.setLockWait(lockWait_);
        const bool found = t.locate({QStringLiteral("COYCODE")}, {coyCode_});
        PosSettings row;
        if (found) {
            t.edit();
            row = readSettingsRow(t);
        } else {
            t.append();
            row.coyCode = coyCode_;
        }
        row.storeSale = v.on ? 1 : 0;
        row.saleStart = v.start;
        row.saleStop = v.stop;
        row.salePerc = percent;
        row.saleDesc = v.description;
        if (found) {
            writeSettingsColumns(t, row, kStoreSaleColumns);
            t.post();
            return true;
        }
        // A new row needs more than the sale columns, which do not include COYCODE, the key the
        // next save looks up.
        QStringList all;
        for (const SettingsColumn& c : settingsColumns())
            all << QLatin1String(c.name);
        writeSettingsColumns(t, row, all);
        if (t.postIfAbsent({QStringLiteral("COYCODE")}) == data::KeyedAppend::Found) {
            // Another lane added the company's row meanwhile: edit that one.
            t.edit();
            // Only the sale columns here: the other fields of row still hold defaults and would
            // overwrite the other lane's settings.
            writeSettingsColumns(t, row, kStoreSaleColumns);
            t.post();
        }
        return true;
    } catch (const data::DataError&) {
        // The open itself may have thrown, so cancel only runs on an open table with an edit or
        // append pending.
        if (t.isOpen() && t.state() != data::TableState::Browse)
            t.cancel();
        return false;
    }
}

} // namespace brindle::shell
