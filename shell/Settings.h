#pragma once
// The point-of-sale settings of a company: WZGlobal.dbf in the data folder,
// one row per company (the settings row), and the lane-local copy of the
// same layout that may lie in the lane's program folder.
//
// Flags are integers, 1 on and 0 off; an empty flag reads 0.  MARKUP is a
// number: only exactly 1.0 turns the stock-line buttons on.  Columns missing
// from older data (the start-up upgrade adds them later) read 0 or empty.
//
// The lane-local copy is never created or written by the program; its first
// row is used whatever its COYCODE.  Only four readers take anything from
// it, each a few columns (the lane-local rule):
//
//   reader            looks in                  columns taken from the copy
//   SaleScreen        C:\VRD (fixed path)       CLOTHING AUTODEF MARKUP RECEIPT80
//                                               HASOPTIONS RECEIPTPRN KITCHPRN,
//                                               whenever the file is there: a
//                                               copy without a row leaves them
//                                               at their off values
//   CustomerDisplay   program folder            marquee1 marquee2, when the
//                                               copy's marquee1 is not empty;
//                                               otherwise its marquee2 alone,
//                                               when that is not empty
//   EftposTender      program folder            EFTPOSON EFTPROV OCXLOC MERCHID,
//                                               when the copy holds a row
//   LayoutDialogs     program folder            DEPT, when the copy holds a row
//
// Values taken from the copy win even when they are empty or 0.
//
// Every other column, and every column for every other reader (start-up,
// the settings form, the store-sale dialog…), comes from the settings row
// in the data folder.  C:\VRD maps to the program folder, so in practice
// all four look in the same place.
#include "platform/Paths.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::shell {

inline const QString kSettingsTable = QStringLiteral("WZGlobal.dbf");

// One settings row, every column typed.  A default-constructed value holds
// the off values (0, 0.0, empty text, invalid dates).
struct PosSettings {
    int coyCode = 0;      // COYCODE
    int secOn = 0;        // SECON: the start-up logon is asked for
    int autoDef = 0;      // AUTODEF: not 0 = the sale screen starts in automatic entry
    int clothing = 0;     // CLOTHING: detail items at the counter
    double markup = 0;    // MARKUP: exactly 1.0 = stock-line buttons
    int swStaff = 0;      // SWSTAFF
    int swTimer = 0;      // SWTIMER, seconds
    int scanOn = 0;       // SCANON
    int hasOptions = 0;   // HASOPTIONS: packages offer option buttons
    int openDrawer = 0;   // OPENDRAWER
    int printAll = 0;     // PRINTALL: print orders at payment
    int vouchDisc = 0;    // VOUCHDISC: docket discount button
    QString showSize;     // SHOWSIZE: "8", "12" or "15"
    int cashOut = 0;      // CASHOUT
    int useTsPay = 0;     // USETSPAY: touch-style Nitro dialogs
    int eftposOn = 0;     // EFTPOSON: integrated EFTPOS
    QString eftProv;      // EFTPROV: provider name
    QString ocxLoc;       // OCXLOC: where the provider is reached
    QString merchId;      // MERCHID
    QString receiptPrn;   // RECEIPTPRN
    QString reportPrn;    // REPORTPRN
    QString labelPrn;     // LABELPRN
    QString kitchPrn;     // KITCHPRN: empty = order dockets to the receipt printer
    int receipt80 = 0;    // RECEIPT80: 1 = 60 mm receipts (despite the name)
    double floatAmt = 0;  // FLOATAMT: default till float
    int storeSale = 0;    // STORESALE
    QDate saleStart;      // SALESTART
    QDate saleStop;       // SALESTOP (inclusive)
    double salePerc = 0;  // SALEPERC
    QString saleDesc;     // SALEDESC
    int discBtns = 0;     // DISCBTNS
    int imageOptn = 0;    // IMAGEOPTN
    QString dept;         // DEPT: department of the lane
    int authReqd = 0;     // AUTHREQD: manager approval for refunds and discounts
    int promptRecp = 0;   // PROMPTRECP: 0 ask, 1 never, 2 always print the receipt
    int buAuto = 0;       // BUAUTO: automatic backup
    QString buTime;       // BUTIME
    QString buDrive;      // BUDRIVE
    int surcharge = 0;    // SURCHARGE
    double surAmount = 0; // SURAMOUNT, percent
    QString kitch2;       // KITCH2
    QString kitch3;       // KITCH3
    int keepItBtn = 0;    // keepitbtn
    int useDispOrd = 0;   // usedispord
    int printNo = 0;      // printno: order copies at payment
    int amtOnOrd = 0;     // amtonord
    int a4Receipt = 0;    // A4Receipt
    int incPayDet = 0;    // incpaydet
    QString marquee1;     // marquee1: folder of the customer display's pictures
    QString marquee2;     // marquee2: the customer display's static picture
    int fixedBtns = 0;    // fixedbtns
    QString tableDiag;    // tablediag

    bool passwordAccess() const { return secOn == 1; }
    bool stockLineButtons() const { return markup == 1.0; }
    bool uses60mm() const { return receipt80 == 1; }
    bool integratedEftpos() const { return eftposOn == 1; }
};

// One column of the settings row and the member that holds it; the one
// list both the reading and the writing of a row go by.
struct SettingsColumn {
    const char* name;
    std::variant<int PosSettings::*, double PosSettings::*, QString PosSettings::*, QDate PosSettings::*> member;
};
const std::vector<SettingsColumn>& settingsColumns();

// Writes the named columns of values into the table's current record, which
// must be in edit or append state.  Columns the table lacks (older data) are
// skipped; a name that is no settings column throws std::invalid_argument.
void writeSettingsColumns(data::Table& table, const PosSettings& values, const QStringList& columns);

// The readers that may take columns from the lane-local copy; DataFolderOnly
// stands for every other reader.
enum class SettingsReader { DataFolderOnly, SaleScreen, CustomerDisplay, EftposTender, LayoutDialogs };

// The current row of an open settings table.
PosSettings readSettingsRow(data::Table& table);

// The first settings row of the folder in file order (the start-up's row),
// nullopt when the folder has no WZGlobal.dbf or it holds no row.
std::optional<PosSettings> readFirstSettingsRow(const QString& folder);
// The settings row of a company (the first row with that COYCODE), nullopt
// when there is none.
std::optional<PosSettings> readCompanySettings(const QString& dataFolder, int coyCode);

// The folder in which reader looks for the lane-local copy; empty for
// DataFolderOnly.
QString laneCopyFolder(SettingsReader reader, const platform::Paths& paths);

// What a reader finds of the lane-local copy in its folder.
struct LaneCopy {
    bool present = false;            // the file is there
    std::optional<PosSettings> row;  // its first row, when it holds one
};

// The lane-local copy of folder (absent when folder is empty).
LaneCopy readLaneCopy(const QString& folder);

// The lane-local rule on its own: the columns reader takes from the copy
// written over base.  True when anything was taken.
bool applyLaneCopy(SettingsReader reader, PosSettings& base, const LaneCopy& copy);

struct LaneSettings {
    PosSettings values;           // the settings row with the lane-local columns applied
    bool hasSettingsRow = false;  // the data folder had a settings row
    bool usedLaneCopy = false;    // columns were taken from the lane-local copy
};

// The settings as reader sees them: the company's settings row (or, with no
// company given, the first row in file order), with the lane-local rule
// applied.  Without a settings row the values start from the off values.
LaneSettings readSettingsFor(SettingsReader reader, std::optional<int> coyCode,
                             const platform::Paths& paths = platform::paths());

} // namespace brindle::shell
