// The "EFTPOS integration" page: layout per provider, loading, and the check
// "Save" makes first.
#include "shell/EftposSettingsPage.h"

#include "company_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;

namespace {

// The flag decides the NZEFTPOS folder: false gives the one under ProgramData, true gives
// C:\EFTPOS\.
const EftposEnvironment kEnv{QStringLiteral("https://pos.test/POS/"), false};

// The page as it stands right after the box is ticked, before chooseProvider() has run.
EftposPage ticked()
{
    EftposPage p;
    setEftposOn(p, true);
    return p;
}

} // namespace

TEST(EftposPage, TickingShowsTheControlsAndSelectsTheFirstEntry)
{
    EftposPage p = ticked();
    EXPECT_EQ(p.position, kListDps);
    EXPECT_TRUE(p.listShown && p.idBoxShown && p.locBoxShown && p.findShown);
    setEftposOn(p, false);
    EXPECT_FALSE(p.listShown || p.idBoxShown || p.locBoxShown || p.findShown || p.pairShown);
}

// One page goes through the providers in turn, so each step also shows that the captions, values
// and buttons of the one before are replaced or hidden.
TEST(EftposPage, EachProviderShowsOnlyItsControls)
{
    EftposPage p = ticked();
    p.merchId = "77";
    p.ocxLoc = "cfg.txt";
    // Nitro overwrites the typed 77 with its port 2011 but leaves the location as it was.
    chooseProvider(p, kListNitro, kEnv);
    EXPECT_EQ(p.idCaption, "Port address:");
    EXPECT_EQ(p.merchId, "2011");
    EXPECT_EQ(p.ocxLoc, "cfg.txt");
    EXPECT_TRUE(p.findShown);
    EXPECT_EQ(p.findCaption, "Find");

    // The location becomes the base address while its box is hidden, so the user does not see it
    // change.
    chooseProvider(p, kListSmartConnect, kEnv);
    EXPECT_EQ(p.idCaption, "Pairing code");
    EXPECT_TRUE(p.merchId.isEmpty());
    EXPECT_EQ(p.ocxLoc, kEnv.baseAddress);
    EXPECT_FALSE(p.locBoxShown || p.locCaptionShown || p.findShown);
    EXPECT_TRUE(p.pairShown);

    chooseProvider(p, kListWolfstrike, kEnv);
    EXPECT_FALSE(p.idBoxShown);
    EXPECT_TRUE(p.idCaption.isEmpty());
    EXPECT_FALSE(p.pairShown);
    EXPECT_EQ(p.findCaption, "Select serial port");
    EXPECT_EQ(p.locCaption, "Serial port the terminal is connected to :");

    chooseProvider(p, kListNzEftpos, kEnv);
    EXPECT_EQ(p.ocxLoc, "C:\\ProgramData\\EFTPOS\\");
    EXPECT_FALSE(p.findShown);
    // Choosing the same provider again works the folder out afresh from the environment passed in.
    chooseProvider(p, kListNzEftpos, {kEnv.baseAddress, true});
    EXPECT_EQ(p.ocxLoc, "C:\\EFTPOS\\");

    // A leftover id, to show that going to DPS clears it.
    p.merchId = "9";
    chooseProvider(p, kListDps, kEnv);
    EXPECT_TRUE(p.merchId.isEmpty());
    EXPECT_EQ(p.locCaption, "Location of DPS XML configuration file.");
}

// Loading lays the page out by its own path, without chooseProvider(); its caption is "Pairing
// code:" with a colon, where choosing the provider gives none.
TEST(EftposPage, LoadsFromTheRow)
{
    PosSettings row;
    row.eftposOn = 1;
    row.eftProv = "SmartConnect";
    row.ocxLoc = "https://pos.test/POS/";
    EftposPage p;
    loadEftposPage(p, row);
    EXPECT_EQ(p.position, kListSmartConnect);
    EXPECT_EQ(p.idCaption, "Pairing code:");
    EXPECT_TRUE(p.pairShown);
    EXPECT_FALSE(p.findShown || p.locBoxShown || p.optionCaptionShown);

    // A provider that is not in the list selects no entry, but its name is kept as the list's text
    // so the stored setting stays visible.
    row.eftProv = "Smartlink";
    p = {};
    loadEftposPage(p, row);
    EXPECT_EQ(p.position, kListNone);
    EXPECT_EQ(p.listText, "Smartlink");
    EXPECT_TRUE(p.findShown);

    // The page is not cleared this time, so loading must itself undo what the last row left, such
    // as the Find button.
    row.eftProv = "NZEFTPOS";
    loadEftposPage(p, row);
    EXPECT_EQ(p.position, kListNzEftpos);
    EXPECT_FALSE(p.findShown);
    EXPECT_EQ(p.idCaption, "Your merchant id.:");

    // The row still names NZEFTPOS, but with the switch off nothing is shown.
    row.eftposOn = 0;
    loadEftposPage(p, row);
    EXPECT_FALSE(p.eftposOn || p.listShown || p.findShown);
}

// A page that is switched off passes unseen. Nitro needs a location but no id. SmartConnect passes
// with either a pairing code or a location, and with neither it asks the user instead of failing.
TEST(EftposPage, SaveCheck)
{
    struct Case {
        bool on;
        int position;
        const char* loc;
        const char* id;
        EftposCheck expected;
    };
    const Case cases[] = {
        {false, kListDps, "", "", EftposCheck::Passes},
        {true, kListDps, "cfg", "", EftposCheck::Fails},          // DPS needs its merchant id
        {true, kListDps, "cfg", "12", EftposCheck::Passes},
        {true, kListNitro, "cfg", "", EftposCheck::Passes},
        {true, kListNitro, "", "2011", EftposCheck::Fails},
        {true, kListSmartConnect, "", "123", EftposCheck::Passes},
        {true, kListSmartConnect, "", "", EftposCheck::AskNoPairingCode},
        {true, kListSmartConnect, "https://pos.test/POS/", "", EftposCheck::Passes},
    };
    for (const Case& c : cases) {
        EftposPage p;
        p.eftposOn = c.on;
        p.position = c.position;
        p.ocxLoc = c.loc;
        p.merchId = c.id;
        EXPECT_EQ(checkEftpos(p), c.expected) << c.position << " " << c.loc << " " << c.id;
    }
}

// The caption depends on which DPS folder exists on the machine, and it is empty while there is
// neither.
TEST(EftposPage, DpsFilePickerCaptionFollowsTheClientsFolder)
{
    brindle::testing::CompanyFolders f;
    const platform::Paths& paths = platform::paths();
    EXPECT_TRUE(dpsFilePickerCaption(paths).isEmpty());
    QDir().mkpath(paths.mapWindowsPath("C:\\Program Files (x86)\\DPS\\Eftpos_scr"));
    EXPECT_EQ(dpsFilePickerCaption(paths), "You are looking for pxscrcontroller_cfg.txt");
    // The Eftpos_scr folder is still there, so this also shows that Eftpos wins when both exist.
    QDir().mkpath(paths.mapWindowsPath("C:\\Program Files (x86)\\DPS\\Eftpos"));
    EXPECT_EQ(dpsFilePickerCaption(paths), "You are looking for pxpp_cfg.txt");
}
