/*
 * Gives the stock screens the shop's modes and the current item. The modes are all off until
 * readModes has run, and modes() then repeats its last result without reading the tables. Item
 * reads and writes pass the current key to the records object, so a changed key takes effect at
 * the next call.
 */
#include "stock/StockContext.h"

#include "data/Table.h"
#include "shell/Settings.h"
#include "stock/StockControlCounter.h"
#include "stock/StockRecords.h"

namespace brindle::stock {

namespace {

bool bookShop(const QString& dataFolder, int coyCode)
{
    if (!data::tableExists(dataFolder, kStockControlTable))
        return false;
    data::Table t;
    t.open(dataFolder, kStockControlTable);
    t.setOrder(QStringLiteral("COYCODE"));
    return t.seek({coyCode}) && t.hasField(QStringLiteral("BOOKLIST"))
        && flagOn(t.field(QStringLiteral("BOOKLIST")).asInteger());
}

} // namespace

StockContext::StockContext(QString dataFolder, const StockHubRequest& request)
    : iAccess(request.iAccessLevel), dataFolder_(std::move(dataFolder)), request_(request),
      records_(std::make_unique<StockRecords>(dataFolder_))
{
}

// Defined here, where StockRecords is complete, because the unique_ptr must be able to delete it.
StockContext::~StockContext() = default;

const StockModes& StockContext::readModes()
{
    // Filled apart and stored at the end, so a read that throws leaves the earlier modes in place.
    StockModes m;
    m.bHasBooks = bookShop(dataFolder_, coyCode());
    const std::optional<shell::PosSettings> settings = shell::readFirstSettingsRow(dataFolder_);
    m.settingsPresent = data::tableExists(dataFolder_, shell::kSettingsTable);
    if (!m.bHasBooks && settings) {
        m.bClothing = flagOn(settings->clothing);
        m.hasOptions = flagOn(settings->hasOptions);
    }
    modes_ = m;
    return modes_;
}

std::optional<StockItem> StockContext::currentItem() const
{
    return records_->item(currentKey_);
}

StockItem StockContext::updateCurrentItem(const std::function<void(data::Table&)>& change)
{
    return records_->updateItem(currentKey_, change);
}

} // namespace brindle::stock
