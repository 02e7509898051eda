#pragma once
// The rules of the two price-list screens, without widgets: the loading
// screen TLoadpricesForm (PriceLoadModel) and the update screen
// TMaterialsPriceUpdateForm (PriceUpdateModel).  The forms in forms/ show
// these fields and call these steps; the tests drive them directly.
//
//   PriceLoadModel m(dataFolder);
//   m.iCoyCode = 1;
//   m.activate();                              // company, GST, book mode, panels
//   m.chooseEntry(10);                         // "Brindle Inventory"
//   m.fileChosen("/media/usb/YWInventory.csv");
//   ScreenOutcome o = m.load(progress);        // the messages to show, in order
//
// What the screens do beyond the older ones:
//   - the supplier check runs on every "Load" against the supplier code as
//     it stands, for the sources that need one;
//   - the GST add-on is applied only while its box is shown, enabled and
//     ticked, and only to sources that honour it;
//   - an unreadable file, a refused run or a run cut short ends the run with
//     its message and the screen idle again;
//   - the end message counts the rows read, written, updated and skipped,
//     with the reasons.
// Reads of the company and supplier rows throw data::DataError.
#include "pricelists/PriceRun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brindle::pricelists {

// The company row the screens read, with the shop's book mode.
struct ListScreenCompany {
    QString busName;
    bool gstEnabled = false;
    double gstPercent = 0;   // 0 when GST is not enabled
    bool books = false;      // StkCntrl.DBF BOOKLIST = 1
};
ListScreenCompany readListScreenCompany(const QString& dataFolder, int coyCode);
// The name (BUSNAME) of the company's supplier with that code; nullopt
// when it has none.
std::optional<QString> supplierName(const QString& dataFolder, int coyCode, const QString& suppCode);
// Why the stock hub's "Load from file" may not open the loading screen for
// the company (it has items already), or nullopt when it may.
std::optional<QString> loadFromFileRefusal(const QString& dataFolder, int coyCode);
// The code of the company's first supplier; empty when it has none.
QString firstSupplierCode(const QString& dataFolder, int coyCode);

// The messages a "Load" or "Update" shows, in order, and what it did.
struct ScreenOutcome {
    QStringList messages;
    bool ran = false;          // the run was started (a check did not stop it first)
    bool ok = false;           // success message shown
    std::optional<RunReport> report;
};

// The message for runs completed from their journals when a screen opens;
// empty when there were none.
QString completedRunsMessage(const std::vector<RunReport>& reports);

// Which option panels the loading screen shows.
struct LoadPanels {
    bool carters = false;          // " Carters Price List Import "
    bool micoMasterTrade = false;  // " Mico/MasterTrade Import  "
    bool importDivision = false;   // its " Import Division " (MasterTrade)
    bool micoLinesGroups = false;  // its " Lines and Groups " (Mico)
    bool lineGroupBox = false;     // the line-and-group box
    bool rizava = false;           // "  Electus/Rizavas import  "
    bool myobOrvanel = false;      // the MYOB / Orvanel panel
    QString myobOrvanelTitle;
    bool import = true;            // "  Import  "
    bool supplierControls = true;  // "Supplier's Code is: " with its edit, button and name
    bool distributorPrice = false; // "Includes distributor price."
    bool addGstEnabled = true;     // "Add G.S.T. to prices"
};

class PriceLoadModel {
public:
    explicit PriceLoadModel(QString dataFolder);

    // Set by the caller.
    int iCoyCode = 0;
    bool bFrmCash = true;
    int iInvLine = 0;

    // The screen's state.
    QString sFileName;
    QString sComp_line, sComp_Grp;
    int iRecLoaded = 0;
    bool bLoading = false;
    bool bHasSupp = false;
    bool bIsBooks = false;
    bool bGSTEnabled = false;
    double dGSTPercent = 0;
    bool bAddGST = false;
    QString caption;               // "Import stock lists for:  " + BUSNAME
    QString label;                 // the label under the source choice
    QString suppCode;              // the supplier edit as typed
    QString supplierLabel;         // the supplier's name, or "Cannot find this supplier code."
    int entry = 0;                 // the source choice
    LoadPanels panels;
    // Options.
    bool includesLinesAndGroups = false;   // "  Import  ": "Includes lines and groups"
    bool includesDistributorPrice = false; // "Includes distributor price."
    bool createLinesAndGroups = true;      // Carters, Mico, MYOB / Orvanel
    bool byLineAndGroup = true;            // MasterTrade " Import Division "
    QString lineCode;                      // "Stock LIne :"
    QString groupCode;                     // the group the box stands on
    QString multiplier;                    // "Currency conversion multiplier :"

    const QString& dataFolder() const { return dataFolder_; }
    QStringList entries() const { return screenEntries(RunKind::Load, bIsBooks); }
    std::optional<ListSource> source() const { return screenSource(RunKind::Load, bIsBooks, entry); }

    void activate();
    void chooseEntry(int index);
    void setSupplierCode(const QString& text);
    // "Get List": the picker's confirmed path, or empty when none was.
    void fileChosen(const QString& path);
    bool loadEnabled() const { return armed_ && !bLoading; }
    // "Load" (LoadHardware / LoadBooks).
    ScreenOutcome load(const ProgressSink& progress = {});

private:
    QString dataFolder_;
    bool armed_ = false;
};

// Which controls the update screen shows.
struct UpdatePanels {
    bool supplierControls = false;   // "Supplier Code :" with its edit, button and name
    bool addGst = true;              // "Add G.S.T. to listed prices"
    bool distributorPrice = false;   // "Includes distributor price"
    bool stockLevels = false;        // "Include stock levels"
    bool updateSupplierCodes = false;
    bool import = false;             // "  Import  "
    bool rizava = false;             // "  Electus/Rizavas update  "
};

class PriceUpdateModel {
public:
    explicit PriceUpdateModel(QString dataFolder);

    int iCoyCode = 0;
    bool bFrmCash = true;

    QString sFileName;
    QString sComp_line, sComp_Grp;
    int iInvLine = 0;
    bool bLoading = false;
    bool bCanCont = true;
    bool bIsBooks = false;
    bool bGSTEnabled = false;
    double dGSTPercent = 0;
    bool bAddGST = false;
    QString caption;               // "Update price lists from selected supplier for:  " + BUSNAME
    QString label;                 // "No file selected." / "Updating price list from:  " + path
    bool createNewItems = false;
    QString suppCode;
    QString supplierLabel;
    int entry = 0;
    UpdatePanels panels;
    bool includesDistributorPrice = false;
    bool includeStockLevels = false;
    bool updateSupplierCodes = false;
    bool includesLinesAndGroups = false;
    bool updateLinesAndGroups = false;
    QString multiplier;

    const QString& dataFolder() const { return dataFolder_; }
    QStringList entries() const { return screenEntries(RunKind::Update, bIsBooks); }
    std::optional<ListSource> source() const { return screenSource(RunKind::Update, bIsBooks, entry); }

    void activate();
    void chooseEntry(int index);
    void setCreateNewItems(bool ticked);
    void setSupplierCode(const QString& text);
    void fileChosen(const QString& path);
    bool updateEnabled() const { return armed_ && !bLoading; }
    // "Update" (LoadHardware / LoadBooks).
    ScreenOutcome update(const ProgressSink& progress = {});

private:
    QString dataFolder_;
    bool armed_ = false;
};

} // namespace brindle::pricelists
