#include "purchasing/PurchasingPickers.h"

#include "data/Table.h"
#include "platform/Dialogs.h"
#include "shell/forms/MainMenu.h"
#include "stock/StockRecords.h"

namespace brindle::purchasing {

namespace {

class UnbuiltPickers : public PurchasingPickers {
public:
    std::optional<QString> pickSupplier(int, bool, QWidget*) override
    {
        return notBuilt(QStringLiteral("The supplier list"));
    }
    std::optional<QString> pickItem(ItemPicker, int, bool, QWidget*) override
    {
        return notBuilt(QStringLiteral("The item picker"));
    }
    std::optional<QString> pickStockLine(int, QWidget*) override
    {
        return notBuilt(QStringLiteral("The stock-line list"));
    }

private:
    static std::optional<QString> notBuilt(const QString& screen)
    {
        platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(screen));
        return std::nullopt;
    }
};

// Borrowed, not owned: the installed object must stay alive until another pointer or nullptr
// replaces it.
PurchasingPickers* installedPickers = nullptr;

} // namespace

ItemPicker itemPickerFor(const QString& dataFolder)
{
    if (!data::tableExists(dataFolder, stock::kStockLineTable))
        return ItemPicker::ByCode;
    data::Table lines;
    lines.open(dataFolder, stock::kStockLineTable);
    // One row of whichever company is enough for ByLine; eof() right after first() means the table
    // is empty.
    lines.first();
    return lines.eof() ? ItemPicker::ByCode : ItemPicker::ByLine;
}

PurchasingPickers& purchasingPickers()
{
    static UnbuiltPickers standIns;
    return installedPickers ? *installedPickers : standIns;
}

void setPurchasingPickers(PurchasingPickers* pickers)
{
    installedPickers = pickers;
}

} // namespace brindle::purchasing
