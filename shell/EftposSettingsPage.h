#pragma once
// The rules of the settings form's "EFTPOS integration" page, without
// widgets: the provider list, which controls each provider shows, how the
// page loads from the settings row, the check "Save" makes before anything
// is written, and how the four EFTPOS columns are written.
//
//   EftposPage page;                         // what the page's controls hold
//   loadEftposPage(page, row);               // from the settings row
//   chooseProvider(page, kListNitro, env);   // the user picks "Skyzer - Nitro"
//   if (checkEftpos(page) == EftposCheck::Passes)
//       writeEftposColumns(page, env.baseAddress, row);
//
// The list position, not the text, decides what is written: a stored name
// outside the list (an old "Smartlink" row) is shown as text with no
// position, and saving then turns integrated EFTPOS off.
#include "shell/Settings.h"

#include <QString>

#include <array>

namespace brindle::shell {

// Positions of the provider list.
enum EftposListPosition : int {
    kListNone = -1,
    kListDps = 0,
    kListNzEftpos = 1,
    kListPlaceholder = 2,
    kListSmartConnect = 3,
    kListNitro = 4,
    kListTwoWay = 5,
    kListTwoWay1 = 6,
    kListVxLink = 7,
    kListWolfstrike = 8,
};

struct EftposListEntry {
    QString caption;   // the list's entry
    QString eftProv;   // what EFTPROV stores for it
};

const std::array<EftposListEntry, 9>& eftposProviderList();
// Positions 5 to 8: the terminal is on a serial port.
bool isSerialProvider(int position);

// What the page's controls hold and show.
struct EftposPage {
    bool eftposOn = false;          // "Turn on integrated EFTPOS"
    int position = kListNone;       // the list entry chosen
    QString listText;               // the list's text (a stored name outside the list)
    QString merchId;                // the id box
    QString ocxLoc;                 // the location box

    bool listShown = false;         // the provider list
    bool optionCaptionShown = false;  // "Integration option :"
    bool idCaptionShown = false;
    bool idBoxShown = false;
    bool locCaptionShown = false;
    bool locBoxShown = false;
    bool findShown = false;
    bool pairShown = false;         // "Pair with terminal"
    QString idCaption;
    QString locCaption;
    QString findCaption = QStringLiteral("Find");
};

// What choosing a provider needs to know of the lane.
struct EftposEnvironment {
    QString baseAddress;            // the cloud service's base address
    bool eftposFolderExists = false;  // C:\EFTPOS is there
};

// The environment of this lane (brindle.ini and the mapped C:\EFTPOS).
EftposEnvironment eftposEnvironment(const platform::Paths& paths);

// Ticking shows the list, selects position 0 (without its layout) and shows
// the id and location controls and "Find"; unticking hides them all.
void setEftposOn(EftposPage& page, bool on);
// Choosing a provider: only its controls are shown, and its boxes are
// emptied or filled as the provider needs.
void chooseProvider(EftposPage& page, int position, const EftposEnvironment& env);
// The page as the settings row leaves it.
void loadEftposPage(EftposPage& page, const PosSettings& row);

enum class EftposCheck {
    Passes,
    Fails,                 // the save ends, saying why (eftposRefusal)
    AskNoPairingCode,      // SmartConnect with neither address nor code: ask first
};
inline const QString kNoPairingCodeQuestion = QStringLiteral("No pairing code entered!  Proceed anyway?");

EftposCheck checkEftpos(const EftposPage& page);
// Why a page that fails the check cannot be saved, naming the box to fill
// and its tab; empty when the check does not fail.
QString eftposRefusal(const EftposPage& page);
// The box a failing page lacks is the id box (else the location box).
bool eftposRefusalIsTheId(const EftposPage& page);

// EFTPOSON, EFTPROV, OCXLOC and MERCHID as the page writes them.
void writeEftposColumns(const EftposPage& page, const QString& baseAddress, PosSettings& row);
inline const QStringList kEftposColumns = {QStringLiteral("EFTPOSON"), QStringLiteral("EFTPROV"),
                                           QStringLiteral("OCXLOC"), QStringLiteral("MERCHID")};

// The caption of the configuration file picker: "You are looking for
// pxpp_cfg.txt" when C:\Program Files (x86)\DPS\Eftpos exists, else "You are
// looking for pxscrcontroller_cfg.txt" when ...\DPS\Eftpos_scr exists, else
// empty (the picker keeps its own).
QString dpsFilePickerCaption(const platform::Paths& paths);
// The file the DPS client's folder suggests ("pxpp_cfg.txt",
// "pxscrcontroller_cfg.txt" or empty).
QString dpsConfigFileName(const platform::Paths& paths);

} // namespace brindle::shell
