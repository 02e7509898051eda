/*
 * Runs the hub's buttons from one static table. A command's row is found by its enum position, the
 * grid's current item is read once, and the row's condition is tested against it. Only then is a
 * call record filled and passed to the factory. When the factory returns, the row's after-action
 * uses the answer to refresh or move the grid, or to write structure markers on the item. The
 * hub's mode flags are shared state, changed around the item editor and around marker writes and
 * set back afterwards. Data errors from reading the item, checking its structure and writing
 * markers are shown as messages here.
 */
#include "stock/HubCommands.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Dialogs.h"
#include "stock/ItemEditor.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <optional>
#include <stdexcept>

namespace brindle::stock {

namespace {

using CaptionOf = HubCommand::CaptionOf;
using namespace HubField;

// The rows that use this have CaptionOf::None, where hubCaption returns before it reads the
// prefix.
const QString kNoPrefix;

} // namespace

// The table is built on the first call and then shared, so references to its rows stay valid for
// the life of the program. The rows copy QString constants, so the first call must come after
// those constants are initialised, not from another static object's initialiser.
const std::vector<HubCommand>& hubCommands()
{
    namespace T = HubCommandText;
    // Each row's index must equal the numeric value of its HubScreen, because hubCommand indexes
    // by it: EditItem has value 1 and is the second row. A new screen needs its row at the same
    // position as its enumerator. The last column is the message for a need that refuses with one
    // text; the structure checks choose their own texts, since one command can refuse for several
    // reasons.
    static const std::vector<HubCommand> all = {
        {HubScreen::AddItem, HubNeed::Nothing, CoyCode | Editor, EditorText::AddCaption, CaptionOf::Nothing,
         HubAfter::EditorRefresh, {}},
        {HubScreen::EditItem, HubNeed::RowOrRefuse, CoyCode | Editor, EditorText::EditCaptionPrefix,
         CaptionOf::Desc, HubAfter::EditorRefresh, T::NoItemsToEdit},
        {HubScreen::ViewItem, HubNeed::Row, CoyCode | Editor, EditorText::BrowseCaptionPrefix, CaptionOf::Desc,
         HubAfter::Nothing, {}},
        {HubScreen::StockConfig, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::StockLineButtons, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::Suppliers, HubNeed::Nothing, CoyCode | SuppEmpty, kNoPrefix, CaptionOf::None, HubAfter::Nothing,
         {}},
        {HubScreen::SupplierOrders, HubNeed::Nothing, CoyCode | SuppEmpty, kNoPrefix, CaptionOf::None,
         HubAfter::RefreshAndReturn, {}},
        {HubScreen::Requisitions, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::StockTake, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::RefreshAndReturn,
         {}},
        {HubScreen::ReplenishStock, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None,
         HubAfter::RefreshAndReturn, {}},
        {HubScreen::StockStatistics, HubNeed::Nothing, CoyCode | MatCode, kNoPrefix, CaptionOf::None,
         HubAfter::Nothing, {}},
        {HubScreen::ItemImage, HubNeed::Row, CoyCode | Picture, QStringLiteral("Picture of stock item:  "),
         CaptionOf::Code, HubAfter::Nothing, {}},
        {HubScreen::Export, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::LoadFromFile, HubNeed::NoRows, CoyCode | FrmCash, kNoPrefix, CaptionOf::None, HubAfter::Refresh,
         T::MayNotLoad},
        {HubScreen::UpdateFromFile, HubNeed::Nothing, CoyCode | FrmCash, kNoPrefix, CaptionOf::None,
         HubAfter::Refresh, {}},
        {HubScreen::UpdatePrices, HubNeed::Nothing, 0, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::ListSelect, HubNeed::Nothing, CoyCode | SelectWhileBrowsing, kNoPrefix, CaptionOf::None,
         HubAfter::LocateCodeHolder, {}},
        {HubScreen::FullList, HubNeed::Nothing, CoyCode | HasClothing, kNoPrefix, CaptionOf::None, HubAfter::Nothing,
         {}},
        {HubScreen::BySupplier, HubNeed::Nothing, CoyCode | IsBooks, kNoPrefix, CaptionOf::None, HubAfter::Nothing,
         {}},
        {HubScreen::SuppliersDetails, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::NoBuyPrice, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::FindSCode, {}},
        {HubScreen::Specials, HubNeed::Nothing, CoyCode | SelectWhileBrowsing, kNoPrefix, CaptionOf::None,
         HubAfter::LocateWhenOk, {}},
        {HubScreen::Packages, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::FindSCode, {}},
        {HubScreen::LevelBelow2, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::FindSCode, {}},
        {HubScreen::ReorderItems, HubNeed::Nothing, CoyCode | HasClothing, kNoPrefix, CaptionOf::None,
         HubAfter::Nothing, {}},
        {HubScreen::PriceLabelsA4, HubNeed::Row, CoyCode | LabelCode, QStringLiteral("Setting labels to print for : "),
         CaptionOf::LabelCode, HubAfter::Nothing, {}},
        // The sheet's own run takes the rows it printed off the queue (labels/).
        {HubScreen::A4Sheet, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::A4SheetNoBarCodes, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::BarCodesPrices, HubNeed::Nothing, CoyCode | MatCode, kNoPrefix, CaptionOf::None,
         HubAfter::Nothing, {}},
        {HubScreen::BarCodesNoPrices, HubNeed::Nothing, CoyCode | MatCode, kNoPrefix, CaptionOf::None,
         HubAfter::Nothing, {}},
        {HubScreen::NoBarCode, HubNeed::Nothing, CoyCode | MatCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing,
         {}},
        {HubScreen::QuantityLabels, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::WeightLabels, HubNeed::Nothing, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::LongDescription, HubNeed::ActiveRow, CoyCode | MatCode, QStringLiteral("Long description for : "),
         CaptionOf::Desc, HubAfter::Nothing, T::Discontinued},
        {HubScreen::NewStockLevels, HubNeed::Row, 0, kNoPrefix, CaptionOf::None, HubAfter::Refresh, {}},
        {HubScreen::BatchDetails, HubNeed::Nothing, 0, QStringLiteral("Batch details for "), CaptionOf::Desc,
         HubAfter::Nothing, {}},
        {HubScreen::BatchReport, HubNeed::Row, CoyCode, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
        {HubScreen::ItemDetails, HubNeed::Structure, CoyCode | MatCode | Desc, kNoPrefix, CaptionOf::None,
         HubAfter::DetailsTotal, T::PackageNoDetails},
        {HubScreen::PackageItems, HubNeed::Structure, CoyCode | MatCode | Desc, QStringLiteral("Package items for:  "),
         CaptionOf::Desc, HubAfter::PackageMarker, {}},
        {HubScreen::OptionsSettings, HubNeed::Row, CoyCode | MatCode | StkLine | Desc,
         QStringLiteral("Option items for:  "), CaptionOf::Desc, HubAfter::Nothing, {}},
        {HubScreen::MultiItemDiscounts, HubNeed::Row, CoyCode, QStringLiteral("Maintain multi-item discounts"),
         CaptionOf::Nothing, HubAfter::Nothing, {}},
        {HubScreen::ComboDeals, HubNeed::Structure, CoyCode | MatCode | Desc, QStringLiteral("Combo deal items for:  "),
         CaptionOf::Desc, HubAfter::ComboMarker, {}},
        {HubScreen::Help, HubNeed::Nothing, 0, kNoPrefix, CaptionOf::None, HubAfter::Nothing, {}},
    };
    return all;
}

const HubCommand& hubCommand(HubScreen screen)
{
    const auto& all = hubCommands();
    const size_t at = static_cast<size_t>(screen);
    // The size test comes first so that all[at] is not read past the end. The second test catches
    // a row that is out of step with the enum, which would otherwise open the wrong screen under
    // another command's condition.
    if (at >= all.size() || all[at].screen != screen)
        throw std::logic_error("the hub's command table is out of order");
    return all[at];
}

namespace {

void refuseHubCommand(int beeps, const QString& text)
{
    for (int i = 0; i < beeps; ++i)
        platform::dialogs().beep();
    platform::dialogs().showMessage(text);
}

// The item's code stands as ITEMCODE in a sub-row of any company and kind.
bool namedBySubRow(const QString& dataFolder, const QString& code)
{
    // A data folder without this table holds no sub-rows, so the code is in no package or combo
    // and the command may go on.
    if (!data::tableExists(dataFolder, QStringLiteral("StkItems.dbf")))
        return false;
    data::Table t;
    t.open(dataFolder, QStringLiteral("StkItems.dbf"));
    // The company is not part of the key, so a match in another company's sub-row counts as well.
    return t.locate({QStringLiteral("ITEMCODE")}, {code});
}

// The structure commands' checks; false after a refusal.
bool structureAllows(HubScreen screen, const QString& dataFolder, const StockItem& item)
{
    namespace T = HubCommandText;
    const bool weighed = item.linkCode == LinkCode::Weighed;
    // Within a command the first failing check decides the message, so the order matters. A
    // weighed item gets the weighing message even when its SUBGROUP would fail a later check too.
    switch (screen) {
    case HubScreen::PackageItems:
        if (weighed) {
            refuseHubCommand(1, T::WeighedPackage);
            return false;
        }
        if (item.subGroup != ItemKind::Package) {
            refuseHubCommand(1, T::NotAPackage);
            return false;
        }
        return true;
    case HubScreen::ComboDeals:
        if (weighed) {
            refuseHubCommand(2, T::WeighedCombo);
            return false;
        }
        // This check reads a file and can throw a DataError, which runHubCommand reports before
        // giving up the command. A package whose code also stands in a sub-row is refused here,
        // before the package check below.
        if (namedBySubRow(dataFolder, item.matCode)) {
            refuseHubCommand(2, T::AlreadyNamed);
            return false;
        }
        if (item.subGroup == ItemKind::Package) {
            refuseHubCommand(2, T::IsAPackage);
            return false;
        }
        return true;
    case HubScreen::ItemDetails:
        if (item.subGroup == ItemKind::Package) {
            refuseHubCommand(1, T::PackageNoDetails);
            return false;
        }
        return true;
    default:
        return true;
    }
}

// CaptionOf::None gives an empty caption, which leaves the screen its own, while
// CaptionOf::Nothing gives the prefix alone. The item may be absent: batch details opens on an
// empty grid too, and its caption is then just the prefix.
QString hubCaption(const HubCommand& c, const std::optional<StockItem>& item, const QString& labelCode)
{
    switch (c.captionOf) {
    case CaptionOf::None:
        return {};
    case CaptionOf::Nothing:
        return c.captionPrefix;
    case CaptionOf::Desc:
        return c.captionPrefix + (item ? item->matDesc : QString());
    case CaptionOf::Code:
        return c.captionPrefix + (item ? item->matCode : QString());
    case CaptionOf::LabelCode:
        return c.captionPrefix + labelCode;
    }
    return {};
}

// Fills only what the row's flags ask for; the other fields keep the defaults of HubScreenCall.
// For instance, selectEnabled stays true for a command without SelectWhileBrowsing.
HubScreenCall hubCallFor(const HubCommand& c, StockHub& hub, const std::optional<StockItem>& item, QWidget* owner)
{
    HubScreenCall call;
    call.screen = c.screen;
    call.hub = &hub;
    call.owner = owner;
    call.dataFolder = hub.context().dataFolder();
    // The flags travel with the call, so the factory can tell a field left unset from one that is
    // set but empty. SuppEmpty has no field of its own here and reaches the screen only through
    // this value.
    call.fields = c.fields;
    const StockModes& modes = hub.context().modes();
    if (c.fields & CoyCode)
        call.iCoyCode = hub.coyCode();
    // On an empty grid the item fields stay empty even when their flags are set, as can happen for
    // commands that need no row.
    if (item) {
        if (c.fields & MatCode)
            call.sMatCode = item->matCode;
        // An item with MATCODE APPLE and no BARCODE gives APPLE here, so a label command has a
        // code to show whenever the item has one.
        if (c.fields & LabelCode)
            call.sBarCode = item->barCode.isEmpty() ? item->matCode : item->barCode;
        if (c.fields & Desc)
            call.sDesc = item->matDesc;
        if (c.fields & StkLine)
            call.sStkLine = item->stkLine;
        if (c.fields & Picture) {
            call.sDataPath = item->imageLoc;
            call.sMatCodeCoy = matCodeCoy(item->matCode, hub.coyCode());
        }
    }
    if (c.fields & FrmCash)
        call.bFrmCash = hub.context().request().bfrmCash;
    if (c.fields & HasClothing)
        call.bHasclothing = modes.bClothing;
    if (c.fields & IsBooks)
        call.bIsBooks = modes.bHasBooks;
    if (c.fields & SelectWhileBrowsing)
        call.selectEnabled = hub.bBrowsing;
    // The editor's mode follows from the command alone: exactly one of the three flags is true for
    // the add, edit and view commands. The hub's access level is passed on for editing only;
    // adding and viewing get 0.
    if (c.fields & Editor) {
        call.bBrowsing = c.screen == HubScreen::ViewItem;
        call.bAppending = c.screen == HubScreen::AddItem;
        call.bEditing = c.screen == HubScreen::EditItem;
        call.iAccess = c.screen == HubScreen::EditItem ? hub.context().iAccess : 0;
    }
    // This has to come after the fields are filled, because a LabelCode caption is built from
    // call.sBarCode.
    call.caption = hubCaption(c, item, call.sBarCode);
    return call;
}

// The code must be taken before the screen opens, since RefreshStock moves the grid to its first
// row. With an empty code the grid stays there.
void refreshAndReturn(StockHub& hub, const QString& code)
{
    hub.RefreshStock();
    if (!code.isEmpty())
        hub.locateMatCode(code);
}

// The details' stock total, summed from the detail rows as stored while
// the item's row is locked, goes into the item with HASITEMS 1.
void writeDetailsTotal(StockHub& hub, const StockItem& item)
{
    try {
        StockRecords& records = hub.context().records();
        // The sum is made inside the callback so that it runs while the item is locked. Detail
        // rows with 3 and 4.5 in stock store 7.5 in NOITEMS.
        hub.context().updateCurrentItem([&](data::Table& t) {
            double total = 0;
            for (const SubRow& r : records.subRows(item.coyCode, item.matCode, SubRowKind::ItemDetail))
                total += r.itemStkd;
            t.field(QStringLiteral("HASITEMS")).setInteger(1);
            t.field(QStringLiteral("NOITEMS")).setFloat(total);
        });
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().error(HubCommandText::MarkerNotSaved + QString::fromUtf8(e.what()));
    }
}

// The item's components as stored now.  A marker is cleared only when
// none are left: a screen that did not run, or another lane that added a
// component meanwhile, never strips a package or combo that has them.
bool hasStoredComponents(StockHub& hub, const StockItem& item, SubRowKind kind)
{
    try {
        return !hub.context().records().subRows(item.coyCode, item.matCode, kind).empty();
    } catch (const data::DataError& e) {
        platform::dialogs().error(HubCommandText::MarkerNotSaved + QString::fromUtf8(e.what()));
        // When the rows cannot be read, the answer is that components exist, so the caller leaves
        // the marker as it is.
        return true;
    }
}

} // namespace

bool UpdateStock(StockHub& hub, bool hasComponents, const QString& kind)
{
    // The hub's mode is saved here and restored after the write whether it succeeded or ended in a
    // DataError, because the catch below does not rethrow.
    const bool browsing = hub.bBrowsing, editing = hub.bEditing, appending = hub.bAppending;
    hub.bBrowsing = false;
    hub.bEditing = true;
    hub.bAppending = false;
    // Without components the kind is not looked at, and SUBGROUP is cleared for PACK and COMBO
    // alike.
    const QString subGroup = !hasComponents ? QString() : kind == QStringLiteral("PACK") ? ItemKind::Package
                                                                                          : ItemKind::Combo;
    bool ok = true;
    try {
        hub.context().updateCurrentItem(
            [&](data::Table& t) { t.field(QStringLiteral("SUBGROUP")).setString(subGroup); });
    } catch (const data::DataError& e) {
        ok = false;
        platform::dialogs().beep();
        platform::dialogs().error(HubCommandText::MarkerNotSaved + QString::fromUtf8(e.what()));
    }
    hub.bBrowsing = browsing;
    hub.bEditing = editing;
    hub.bAppending = appending;
    // The hub is told only after its mode flags are back, and only when the row was really
    // written.
    if (ok)
        hub.currentItemWritten();
    return ok;
}

void runHubCommand(HubScreen screen, StockHub& hub, QWidget* owner, const HubScreenFactory& factory)
{
    const HubCommand& c = hubCommand(screen);
    // This copy is taken before the screen opens and is not read again. After the screen closes it
    // serves to identify the item by company and code, not to supply current values.
    std::optional<StockItem> item;
    try {
        if (!hub.isEmpty())
            item = hub.currentItem();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    switch (c.need) {
    case HubNeed::Nothing:
        break;
    case HubNeed::Row:
        if (!item)
            return;
        break;
    case HubNeed::RowOrRefuse:
        if (!item) {
            refuseHubCommand(1, c.refusal);
            return;
        }
        break;
    case HubNeed::NoRows:
        if (!hub.isEmpty()) {
            refuseHubCommand(1, c.refusal);
            return;
        }
        break;
    case HubNeed::ActiveRow:
        if (!item)
            return;
        // Any value other than 1 counts as discontinued.
        if (item->matActive != 1) {
            refuseHubCommand(1, c.refusal);
            return;
        }
        break;
    // The marker and total actions below dereference item without a test. They rely on this case
    // having returned when there is no row, so a command with one of those actions needs
    // HubNeed::Structure or another need that guarantees an item.
    case HubNeed::Structure:
        if (!item)
            return;
        try {
            if (!structureAllows(screen, hub.context().dataFolder(), *item))
                return;
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromUtf8(e.what()));
            return;
        }
        break;
    }

    const HubScreenCall call = hubCallFor(c, hub, item, owner);
    const QString returnTo = item ? item->matCode : QString();
    // The editor opens with the hub already in adding or editing mode and with bTablesOpen off.
    // ViewItem has no after-action, so it skips this and the hub's flags stay as they were.
    if (c.after == HubAfter::EditorRefresh) {
        hub.bBrowsing = false;
        hub.bAppending = call.bAppending;
        hub.bEditing = call.bEditing;
        hub.bTablesOpen = false;
    }
    const HubScreenAnswer answer = factory(call);

    switch (c.after) {
    case HubAfter::Nothing:
        return;
    case HubAfter::Refresh:
        hub.RefreshStock();
        return;
    case HubAfter::RefreshAndReturn:
        refreshAndReturn(hub, returnTo);
        return;
    case HubAfter::EditorRefresh:
        // Browsing is restored before the list is read again, and bTablesOpen goes on only once
        // that is done. The grid ends on its first row, not on the edited item.
        hub.bAppending = false;
        hub.bEditing = false;
        hub.bBrowsing = true;
        hub.RefreshStock();
        hub.bTablesOpen = true;
        return;
    case HubAfter::LocateCodeHolder:
        // The list is tested for emptiness again because it may have changed while the screen was
        // open.
        if (answer.bSelected && !answer.CodeHolder.isEmpty() && !hub.isEmpty())
            hub.locateMatCode(answer.CodeHolder);
        return;
    case HubAfter::LocateWhenOk:
        if (answer.modalOk && !answer.CodeHolder.isEmpty() && !hub.isEmpty())
            hub.locateMatCode(answer.CodeHolder);
        return;
    case HubAfter::FindSCode:
        if (!answer.sCode.isEmpty())
            hub.FindMatCode(answer.sCode);
        return;
    case HubAfter::PackageMarker:
        // Nothing is written when components remain, since the item had to be a package already
        // for this screen to open. An answer left at its defaults reports components, so it does
        // not touch the marker either.
        if (!answer.bHasComponents && !hasStoredComponents(hub, *item, SubRowKind::PackageComponent))
            UpdateStock(hub, false, QStringLiteral("PACK"));
        return;
    case HubAfter::ComboMarker:
        if (!answer.bHasComponents) {
            if (!hasStoredComponents(hub, *item, SubRowKind::ComboComponent))
                UpdateStock(hub, false, QStringLiteral("COMBO"));
        } else if (answer.bModified) {
            // Unlike a package, an item may become a combo through this screen, so the mark is set
            // here. An unchanged combo costs no write.
            UpdateStock(hub, true, QStringLiteral("COMBO"));
        }
        return;
    case HubAfter::DetailsTotal:
        // The screen's total only decides whether to write; the figure stored is summed afresh. If
        // the screen reports 5 but the stored rows now add up to 4, NOITEMS becomes 4. The write
        // comes before the refresh so that the list read again includes it.
        if (answer.dNoOfItems != 0)
            writeDetailsTotal(hub, *item);
        refreshAndReturn(hub, returnTo);
        return;
    }
}

} // namespace brindle::stock
