#include "stock/ItemDelete.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"

#include <vector>

namespace brindle::stock {

namespace {

const QString kDocketLineTable = QStringLiteral("SalesDet.dbf");
const QString kButtonLinkTable = QStringLiteral("HospBtnLnk.dbf");

// Why the item is kept; thrown out of the checks.
struct Refused {
    DeleteResult result;
    QString message;
    platform::MessageKind kind;
    bool beep;
};

QString kindText(SubRowKind kind)
{
    switch (kind) {
    case SubRowKind::PackageComponent:
        return QStringLiteral("a component of package");
    case SubRowKind::ComboComponent:
        return QStringLiteral("a component of combo deal");
    default:
        break;
    }
    return QStringLiteral("an option of");
}

// The company's sale-button rows of the code.
void deleteButtonRows(const QString& dataFolder, int coyCode, const QString& matCode)
{
    if (!data::tableExists(dataFolder, kButtonLinkTable))
        return;
    data::Table t;
    t.open(dataFolder, kButtonLinkTable);
    t.setOrder(QStringLiteral("COYCODE"));
    std::vector<uint32_t> rows;
    if (t.seek({coyCode})) {
        for (; !t.eof() && t.field(QStringLiteral("COYCODE")).asInteger() == coyCode; t.next())
            if (t.field(QStringLiteral("MATCODE")).asString() == matCode)
                rows.push_back(t.recNo());
    }
    for (uint32_t r : rows) {
        t.goTo(r);
        if (!t.isDeleted())
            t.deleteRecord();
    }
    t.flush();
}

const Refused kIsPackage{DeleteResult::IsPackage, DeleteText::Package, platform::MessageKind::Plain, true};

// The refusals the item's own row gives.
void checkRow(const StockItem& item)
{
    if (item.subGroup == ItemKind::Package)
        throw kIsPackage;
    if (item.hasItems != 0)
        throw Refused{DeleteResult::HasDetails, DeleteText::HasDetails, platform::MessageKind::Plain, true};
}

// The refusal of the item's sub-rows elsewhere.
void checkOthers(const StockRecords& records, const StockItem& item)
{
    if (const std::optional<QString> named = namedByAnotherItem(records, item))
        throw Refused{DeleteResult::PartOfAnother, *named, platform::MessageKind::Warning, true};
}

// The refusal of the docket lines, asked under the item row's lock so that
// no lane can sell the item between the question and the delete.
void checkDockets(const QString& dataFolder, const StockItem& item)
{
    if (codeInUse(dataFolder, item.coyCode, item.matCode))
        throw Refused{DeleteResult::InUse, DeleteText::inUse(item.matCode), platform::MessageKind::Warning, false};
}

DeleteResult refuse(const Refused& r)
{
    if (r.beep)
        platform::dialogs().beep();
    platform::dialogs().message({r.kind, r.message, {}, platform::MessageButtons::Ok});
    return r.result;
}

} // namespace

QString DeleteText::inUse(const QString& matCode)
{
    return QStringLiteral("Cannot Delete!  Code ") + matCode + QStringLiteral(" is in use.");
}

QString DeleteText::partOf(const QString& matCode, const QString& parentCode, const QString& kindText)
{
    return QStringLiteral("Cannot delete.  Code %1 is %2 %3.  Remove it there first.")
        .arg(matCode, kindText, parentCode);
}

QString DeleteText::buttonsLeft(const QString& matCode, const QString& why)
{
    return QStringLiteral("Code %1 was deleted, but its sale buttons could not be removed.  %2").arg(matCode, why);
}

QString DeleteText::notDeleted(const QString& matCode, const QString& why)
{
    return QStringLiteral("Code %1 was not deleted.  %2").arg(matCode, why);
}

bool codeInUse(const QString& dataFolder, int coyCode, const QString& matCode)
{
    if (!data::tableExists(dataFolder, kDocketLineTable))
        return false;
    data::sql::Connection db(dataFolder);
    data::sql::Query q(db);
    q.setSql({QStringLiteral("SELECT MATCODE FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("AND MATCODE =:sMatCode")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.setParam(QStringLiteral("sMatCode"), matCode);
    q.open(1);
    return !q.eof();
}

std::optional<QString> namedByAnotherItem(const StockRecords& records, const StockItem& item)
{
    for (const SubRow& r : records.rowsNaming(item.coyCode, item.matCode))
        return DeleteText::partOf(item.matCode, r.stkCode, kindText(*r.kind()));
    if (!item.barCode.isEmpty() && item.barCode != item.matCode) {
        for (const SubRow& r : records.rowsNaming(item.coyCode, item.barCode))
            if (r.kind() == SubRowKind::PackageComponent)
                return DeleteText::partOf(item.matCode, r.stkCode, kindText(SubRowKind::PackageComponent));
    }
    return std::nullopt;
}

DeleteResult DeleteItem(StockHub& hub)
{
    if (hub.isEmpty())
        return DeleteResult::NoItem;
    StockContext& ctx = hub.context();
    std::optional<StockItem> item;
    try {
        item = ctx.currentItem();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return DeleteResult::Failed;
    }
    if (!item) {
        hub.RefreshStock();
        return DeleteResult::NoItem;
    }
    if (item->subGroup == ItemKind::Package)
        return refuse(kIsPackage);
    if (platform::dialogs().ask(DeleteText::Confirm, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return DeleteResult::NotConfirmed;

    const QString folder = ctx.dataFolder();
    const bool withButtons = ctx.request().bFrmCashReg;
    StockRecords& records = ctx.records();
    try {
        // The sub-rows are asked before the row is locked, so a lane selling
        // the item does not wait on that question; the row's own marks are
        // checked again as the locked row holds them, and the docket lines
        // under the lock.
        checkRow(*item);
        checkOthers(records, *item);
        records.deleteItem(ctx.currentKey(), [&](const StockItem& fresh) {
            checkRow(fresh);
            checkDockets(folder, fresh);
        });
    } catch (const Refused& r) {
        return refuse(r);
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().error(DeleteText::notDeleted(item->matCode, QString::fromStdString(e.what())));
        return DeleteResult::Failed;
    }
    // The item's row is gone (and on the disk) before its buttons go, so a
    // delete that fails leaves the item with its buttons.
    if (withButtons) {
        try {
            deleteButtonRows(folder, item->coyCode, item->matCode);
        } catch (const data::DataError& e) {
            platform::dialogs().beep();
            platform::dialogs().error(DeleteText::buttonsLeft(item->matCode, QString::fromStdString(e.what())));
        }
    }
    hub.RefreshStock();
    return DeleteResult::Deleted;
}

} // namespace brindle::stock
