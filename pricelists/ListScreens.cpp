/*
 * Holds the state and decisions of the loading and update screens, and turns each press of the
 * button into one price-list run. Activation reads the company's settings and resets the screen,
 * the source choice sets panels and options, and a chosen file arms the button. The run step then
 * makes its checks, builds a request through a helper both models share, hands it to runPriceList
 * and turns the report into messages. Activation has to come before the file choice, because it
 * disarms the button.
 */
#include "pricelists/ListScreens.h"

#include "data/Table.h"
#include "platform/TypedNumber.h"
#include "purchasing/StockControl.h"
#include "shell/CompanyControl.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

namespace brindle::pricelists {

namespace {

const QString kPickSupplier = QStringLiteral("Please select a supplier code that matches the list source.");
// Ends in a space because load() appends the count: 120 rows read "Stock list load completed. 120
// successfully loaded."
const QString kLoadDone = QStringLiteral("Stock list load completed. ");
const QString kLoadFailed = QStringLiteral("Stock list load did not complete. You may need to run update.");
const QString kBooksLoadFailed = QStringLiteral("Stock list load failed. Make sure you have the correct list.");
const QString kUpdateDone = QStringLiteral("Price list update completed.");
const QString kUpdateFailed = QStringLiteral("Price list update failed. Make sure you have the correct list.");

// The messages of a finished run: the source's own failure message where a
// row or the file refused it, then the screen's.
void reportRun(ScreenOutcome& out, const RunReport& report, const QString& sourceFailure, const QString& done,
               const QString& failed)
{
    // Set only here, after the run has returned, so an outcome that a check stopped earlier keeps
    // ran false and carries no report.
    out.ran = true;
    out.report = report;
    out.ok = report.ok;
    // Success gives one message, with the summary beneath it; failure gives two, the reason first
    // and then the screen's own text.
    if (report.ok) {
        out.messages << done + QStringLiteral("\n\n") + report.summary();
        return;
    }
    QString why = report.problem;
    // The source's failure text goes on top only when the problem does not already begin with it,
    // so the user never reads the same sentence twice.
    if (!sourceFailure.isEmpty() && !why.startsWith(sourceFailure))
        why = sourceFailure + QStringLiteral("\n") + why;
    // A failed run shows its counts only if it was interrupted or had failed rows; otherwise the
    // reason stands alone.
    if (report.interrupted || report.failedRows > 0)
        why += QStringLiteral("\n\n") + report.summary();
    out.messages << why << failed;
}

// The currency conversion multiplier as typed.  Only a number greater than 0
// converts prices; anything else ("nan", "inf", "1e308", letters, 0) reads as
// 0, which a run that converts refuses with its own message before writing.
double typedMultiplier(const QString& typed)
{
    const platform::TypedNumber n = platform::readTypedNumber(typed, platform::NumberRange::above(0));
    return n.ok() ? *n.value : 0;
}

// A supplier code typed on a screen: its name for the label, or the
// message; true when the company has the supplier.
bool lookUpTypedSupplier(const QString& dataFolder, int coyCode, const QString& text, QString& label)
{
    // An empty edit blanks the label instead of showing the not-found text, yet still returns
    // false: no code is not a valid supplier.
    if (text.isEmpty()) {
        label.clear();
        return false;
    }
    const std::optional<QString> name = supplierName(dataFolder, coyCode, text);
    label = name ? *name : QStringLiteral("Cannot find this supplier code.");
    return name.has_value();
}

// A run as either screen starts it: the choices both screens make.
RunRequest screenRequest(RunKind kind, ListSource source, const QString& path, int coyCode, int invLine,
                         double gstPercent, const QString& suppCode, const QString& multiplier)
{
    // Options not set here keep their RunOptions defaults; load() and update() fill in their own
    // afterwards.
    RunRequest r;
    r.kind = kind;
    r.source = source;
    r.path = path;
    RunOptions& o = r.options;
    o.iCoyCode = coyCode;
    o.iInvLine = invLine;
    o.today = QDate::currentDate();
    o.gstPercent = gstPercent;
    o.suppCode = suppCode;
    o.multiplier = typedMultiplier(multiplier);
    return r;
}

} // namespace

ListScreenCompany readListScreenCompany(const QString& dataFolder, int coyCode)
{
    // A company without a row is not an error here: the name stays empty, GST off and the rate 0.
    ListScreenCompany c;
    if (const std::optional<shell::CompanyRecord> coy = shell::CompanyControl(dataFolder).company(coyCode)) {
        c.busName = coy->busName;
        c.gstEnabled = coy->gstEnabled;
        // The stored rate is dropped while GST is disabled, so a rate left in the company row
        // cannot reach a run.
        c.gstPercent = coy->gstEnabled ? coy->gstPercent : 0.0;
    }
    // Without a stock control record, book mode stays off.
    if (const std::optional<purchasing::StockControl> sc = purchasing::StockControlRecords(dataFolder, coyCode).read())
        c.books = sc->bookShop();
    return c;
}

std::optional<QString> supplierName(const QString& dataFolder, int coyCode, const QString& suppCode)
{
    if (suppCode.isEmpty())
        return std::nullopt;
    const std::optional<stock::Supplier> s = stock::StockRecords(dataFolder).supplier(stock::suppCoy(coyCode, suppCode));
    // The lookup goes by a key built from company and code; the row's own company number must
    // match as well before its name is used.
    if (!s || s->coyNo != coyCode)
        return std::nullopt;
    return s->busName;
}

std::optional<QString> loadFromFileRefusal(const QString& dataFolder, int coyCode)
{
    data::Table t;
    t.open(dataFolder, stock::kItemTable);
    // Stops at the first item of this company, so the whole table is read only when the company
    // has none.
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("COYCODE")).asInteger() == coyCode)
            return QStringLiteral("You may not load from a text file.  There are already stock items.  Use 'Update "
                                  "from file' to update.");
    return std::nullopt;
}

QString firstSupplierCode(const QString& dataFolder, int coyCode)
{
    data::Table t;
    t.open(dataFolder, stock::kSupplierTable);
    // "First" means first in the order the table gives its rows, which need not be the lowest
    // code.
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("COYNO")).asInteger() == coyCode)
            return t.field(QStringLiteral("SUPPCODE")).asString();
    return {};
}

QString completedRunsMessage(const std::vector<RunReport>& reports)
{
    QStringList parts;
    for (const RunReport& r : reports) {
        // A run that failed with a reason shows only that reason, without the completed sentence
        // or the counts.
        if (!r.problem.isEmpty() && !r.ok) {
            parts << r.problem;
            continue;
        }
        // The three values go in through one arg() call, which replaces them in a single pass, so
        // a file name that itself contains "%3" is not filled in again.
        parts << QStringLiteral("The %1 of %2 that was cut short has been completed.\n%3")
                     .arg(r.kind == RunKind::Load ? QStringLiteral("load") : QStringLiteral("update"), r.fileName,
                          r.summary());
    }
    return parts.join(QStringLiteral("\n\n"));
}

// ------------------------------------------------------------------ loading

PriceLoadModel::PriceLoadModel(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

void PriceLoadModel::activate()
{
    const ListScreenCompany c = readListScreenCompany(dataFolder_, iCoyCode);
    bHasSupp = false;
    bGSTEnabled = c.gstEnabled;
    dGSTPercent = c.gstPercent;
    caption = QStringLiteral("Import stock lists for:  ") + c.busName;
    bAddGST = false;
    iRecLoaded = 0;
    label = QStringLiteral("No file selected");
    // The caller's invoice line survives activation only while bFrmCash is set.
    if (!bFrmCash)
        iInvLine = 0;
    // The import panel's visibility is carried across the reset; every other panel returns to its
    // default.
    const bool importShown = panels.import;
    panels = LoadPanels{};
    panels.import = importShown;
    bIsBooks = c.books;
    // Set directly, without chooseEntry(), so the panels keep the state given just above.
    entry = 0;
    armed_ = false;   // "Get List" enables "Load" again after its picker
    bLoading = false;
}

void PriceLoadModel::chooseEntry(int index)
{
    // Stored before source() is called, because source() works from entry.
    entry = index;
    const std::optional<ListSource> s = source();
    // In book mode, or for an entry without a source, the choice is recorded but panels and
    // options stay as they are.
    if (bIsBooks || !s)
        return;
    panels.carters = *s == ListSource::CartersGroups;
    // The tick is switched on for this source, and no other choice switches it off again.
    if (panels.carters)
        createLinesAndGroups = true;
    panels.supplierControls = true;
    // These two sources share one panel and return early, so this branch hides the other panels
    // itself instead of relying on the resets further down.
    if (*s == ListSource::MasterTrade || *s == ListSource::Mico) {
        panels.micoMasterTrade = true;
        panels.rizava = panels.myobOrvanel = panels.import = false;
        panels.lineGroupBox = false;
        panels.importDivision = *s == ListSource::MasterTrade;
        panels.micoLinesGroups = *s == ListSource::Mico;
        // Importing by division opens the line-and-group box with its option ticked; the other
        // source creates lines and groups from the list instead.
        if (panels.importDivision) {
            byLineAndGroup = true;
            panels.lineGroupBox = true;
        } else {
            createLinesAndGroups = true;
        }
        return;
    }
    panels.micoMasterTrade = panels.lineGroupBox = panels.rizava = panels.myobOrvanel = panels.import = false;
    panels.importDivision = panels.micoLinesGroups = false;
    if (*s == ListSource::RizavaPriceBreaks) {
        panels.rizava = true;
        // typedMultiplier() reads "0.00" as 0, so a rate typed for an earlier choice is not reused
        // and a converting run is refused until a number above 0 is entered.
        multiplier = QStringLiteral("0.00");
        // Overrides the true set above for all sources.
        panels.supplierControls = false;
    }
    if (*s == ListSource::BrindleInventory) {
        panels.import = true;
        includesLinesAndGroups = true;
        // Unticked as well as disabled, so the tick does not come back when another source enables
        // the box again.
        bAddGST = false;
        panels.addGstEnabled = false;
        panels.distributorPrice = true;
        includesDistributorPrice = false;
    } else {
        panels.addGstEnabled = true;
        panels.distributorPrice = false;
    }
    if (*s == ListSource::Myob || *s == ListSource::OrvanelComplete) {
        panels.myobOrvanel = true;
        panels.myobOrvanelTitle = *s == ListSource::Myob ? QStringLiteral("MYOB stock import.")
                                                         : QStringLiteral("Orvanel Complete stock import.");
        createLinesAndGroups = true;
    }
}

void PriceLoadModel::setSupplierCode(const QString& text)
{
    suppCode = text;
    // Feeds the label while the user types; load() works the flag out again before it relies on
    // it.
    bHasSupp = lookUpTypedSupplier(dataFolder_, iCoyCode, text, supplierLabel);
}

void PriceLoadModel::fileChosen(const QString& path)
{
    sFileName = path;   // used as chosen: on Linux another letter case names another file
    if (!path.isEmpty())
        label = QStringLiteral("Loading stock list from:  ") + path;
    // An empty path, from a cancelled picker, also drops a file chosen earlier and disables
    // "Load".
    armed_ = !sFileName.isEmpty();
}

ScreenOutcome PriceLoadModel::load(const ProgressSink& progress)
{
    ScreenOutcome out;
    const std::optional<ListSource> s = source();
    // Checked before anything else, and only outside book mode. Each refusal from here to the
    // reader check returns with the button still armed, so the user can correct the entry and
    // press "Load" again without picking the file again.
    if (!bIsBooks && (iInvLine == 1 || iInvLine == 2)) {
        out.messages << QStringLiteral("Please select an appropriate invoice line ... 1 and 2 are reserved.");
        return out;
    }
    if (!s) {
        out.messages << (bIsBooks ? kBooksLoadFailed : kLoadFailed);
        return out;
    }
    const SourcePolicy& policy = sourcePolicy(*s);
    // The supplier is checked against the edit as it stands on every Load.
    const bool needsSupplier = bIsBooks || policy.loadNeedsSupplier;
    // A source that needs no supplier passes without a lookup, whatever the edit holds.
    bHasSupp = !needsSupplier || supplierName(dataFolder_, iCoyCode, suppCode).has_value();
    if (!bHasSupp) {
        out.messages << kPickSupplier;
        return out;
    }
    if (!readerFor(*s)) {
        out.messages << readerNotBuiltMessage(policy.loadEntry);
        return out;
    }

    // Keeps loadEnabled() false for the length of the run, including while progress is being
    // reported.
    bLoading = true;
    label = QStringLiteral("Loading stock list....please wait.");
    sComp_line.clear();
    sComp_Grp.clear();
    iRecLoaded = 0;
    RunRequest r = screenRequest(RunKind::Load, *s, sFileName, iCoyCode, iInvLine, dGSTPercent, suppCode, multiplier);
    RunOptions& o = r.options;
    // The add-on applies only while its box is enabled and ticked.
    o.addGst = bAddGST && panels.addGstEnabled && policy.gstAddOn;
    // A tick counts only while its panel is shown, so one left over from another source has no
    // effect. The distributor price follows the same rule.
    o.linesAndGroups = includesLinesAndGroups && panels.import;
    o.distributorPrice = includesDistributorPrice && panels.distributorPrice;
    o.createLinesAndGroups = createLinesAndGroups;
    o.byLineAndGroup = byLineAndGroup;
    o.divisionLine = lineCode;
    o.divisionGroup = groupCode;
    const RunReport report = runPriceList(dataFolder_, r, progress);
    // Must be set before reportRun(), whose success text is built from it.
    iRecLoaded = report.recLoaded;
    reportRun(out, report, policy.loadFailMessage,
              kLoadDone + QString::number(iRecLoaded) + QStringLiteral(" ") + QStringLiteral("successfully loaded."),
              bIsBooks ? kBooksLoadFailed : kLoadFailed);
    bLoading = false;
    // Disarmed after success and failure alike: another load needs the file to be chosen again.
    armed_ = false;
    label.clear();
    return out;
}

// ------------------------------------------------------------------ updating

PriceUpdateModel::PriceUpdateModel(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

void PriceUpdateModel::activate()
{
    const ListScreenCompany c = readListScreenCompany(dataFolder_, iCoyCode);
    bGSTEnabled = c.gstEnabled;
    dGSTPercent = c.gstPercent;
    caption = QStringLiteral("Update price lists from selected supplier for:  ") + c.busName;
    bLoading = false;
    bAddGST = false;
    iInvLine = 0;
    label = QStringLiteral("No file selected.");
    armed_ = false;
    panels = UpdatePanels{};
    includesDistributorPrice = includeStockLevels = updateSupplierCodes = false;
    // Has to come before the setCreateNewItems() call below, which may set it to false when the
    // supplier is not found.
    bCanCont = true;
    bIsBooks = c.books;
    entry = 0;
    // "Create new items" keeps its tick; its supplier controls show with it.
    if (createNewItems)
        setCreateNewItems(true);
}

void PriceUpdateModel::chooseEntry(int index)
{
    entry = index;
    const std::optional<ListSource> s = source();
    if (bIsBooks || !s)
        return;
    panels.rizava = *s == ListSource::RizavaPriceBreaks;
    if (panels.rizava)
        multiplier = QStringLiteral("0.00");
    // This source switches the lines-and-groups tick on; choosing another one hides the panel but
    // leaves the tick, which update() then ignores.
    if (*s == ListSource::RizavaSilverCore) {
        includesLinesAndGroups = true;
        panels.import = true;
    }
    // Shows all the optional boxes and returns, because the code below would hide them again.
    if (*s == ListSource::BrindleInventory) {
        panels.addGst = panels.distributorPrice = panels.stockLevels = panels.import = panels.updateSupplierCodes = true;
        return;
    }
    panels.addGst = false;   // hidden; its tick is kept and still applies
    panels.distributorPrice = false;
    includesDistributorPrice = false;
    panels.stockLevels = panels.updateSupplierCodes = false;
    // Leaves alone the panel that the Silver Core branch above has just shown.
    if (*s != ListSource::RizavaSilverCore)
        panels.import = false;
}

void PriceUpdateModel::setCreateNewItems(bool ticked)
{
    createNewItems = ticked;
    panels.supplierControls = ticked;
    if (ticked) {
        // A code already typed is kept; only an empty edit is filled with the company's first
        // supplier. Either way the code is then looked up, which sets the label and bCanCont.
        if (suppCode.isEmpty())
            suppCode = firstSupplierCode(dataFolder_, iCoyCode);
        setSupplierCode(suppCode);
    } else {
        // Cleared directly rather than through setSupplierCode(), which would set bCanCont to
        // false for an empty code.
        suppCode.clear();
        supplierLabel.clear();
        bCanCont = true;
    }
}

void PriceUpdateModel::setSupplierCode(const QString& text)
{
    suppCode = text;
    bCanCont = lookUpTypedSupplier(dataFolder_, iCoyCode, text, supplierLabel);
}

void PriceUpdateModel::fileChosen(const QString& path)
{
    sFileName = path;
    if (!path.isEmpty())
        label = QStringLiteral("Updating price list from:  ") + path;
    armed_ = !sFileName.isEmpty();
}

ScreenOutcome PriceUpdateModel::update(const ProgressSink& progress)
{
    ScreenOutcome out;
    const std::optional<ListSource> s = source();
    // Like load(), each check returns before bLoading is set, so the file stays armed after a
    // refusal.
    if (!s) {
        out.messages << kUpdateFailed;
        return out;
    }
    const SourcePolicy& policy = sourcePolicy(*s);
    // The supplier edit matters only for new items of sources that take it.
    if (createNewItems && (policy.updateTakesSupplier || bIsBooks))
        bCanCont = supplierName(dataFolder_, iCoyCode, suppCode).has_value();
    else if (!createNewItems)
        bCanCont = true;
    if (!bCanCont) {
        out.messages << QStringLiteral("Please select a supplier.");
        return out;
    }
    if (!readerFor(*s)) {
        out.messages << readerNotBuiltMessage(policy.updateEntry);
        return out;
    }
    bLoading = true;
    RunRequest r = screenRequest(RunKind::Update, *s, sFileName, iCoyCode, iInvLine, dGSTPercent, suppCode, multiplier);
    RunOptions& o = r.options;
    // The tick counts while its box is hidden too: ticked with one source
    // shown, it stays with the source chosen after.
    o.addGst = bAddGST && policy.gstAddOn;
    o.createNewItems = createNewItems;
    o.linesAndGroups = includesLinesAndGroups && panels.import;
    o.updateLinesAndGroups = updateLinesAndGroups && panels.import;
    o.distributorPrice = includesDistributorPrice && panels.distributorPrice;
    // Unlike the GST tick, this one needs its box to be shown: ticked for Brindle Inventory and
    // then switched to Carters, the panel is hidden and the run gets false.
    o.stockLevels = includeStockLevels && panels.stockLevels;
    o.updateSupplierCodes = updateSupplierCodes && panels.updateSupplierCodes;
    const RunReport report = runPriceList(dataFolder_, r, progress);
    reportRun(out, report, policy.updateFailMessage, kUpdateDone, kUpdateFailed);
    bLoading = false;
    // As after a load, the next update needs a new file choice, whether this one succeeded or not.
    armed_ = false;
    return out;
}

} // namespace brindle::pricelists
