#include "shell/Settings.h"

#include "data/Table.h"

namespace brindle::shell {

namespace {

// Missing columns (older data) read as the off value.
int integerOf(data::Table& t, const char* name)
{
    return t.hasField(name) ? int(t.field(name).asInteger()) : 0;
}

double numberOf(data::Table& t, const char* name)
{
    return t.hasField(name) ? t.field(name).asFloat() : 0.0;
}

QString textOf(data::Table& t, const char* name)
{
    return t.hasField(name) ? t.field(name).asString() : QString();
}

QDate dateOf(data::Table& t, const char* name)
{
    return t.hasField(name) ? t.field(name).asDate() : QDate();
}

} // namespace

PosSettings readSettingsRow(data::Table& t)
{
    PosSettings s;
    s.coyCode = integerOf(t, "COYCODE");
    s.secOn = integerOf(t, "SECON");
    s.autoDef = integerOf(t, "AUTODEF");
    s.clothing = integerOf(t, "CLOTHING");
    s.markup = numberOf(t, "MARKUP");
    s.swStaff = integerOf(t, "SWSTAFF");
    s.swTimer = integerOf(t, "SWTIMER");
    s.scanOn = integerOf(t, "SCANON");
    s.hasOptions = integerOf(t, "HASOPTIONS");
    s.openDrawer = integerOf(t, "OPENDRAWER");
    s.printAll = integerOf(t, "PRINTALL");
    s.vouchDisc = integerOf(t, "VOUCHDISC");
    s.showSize = textOf(t, "SHOWSIZE");
    s.cashOut = integerOf(t, "CASHOUT");
    s.useTsPay = integerOf(t, "USETSPAY");
    s.eftposOn = integerOf(t, "EFTPOSON");
    s.eftProv = textOf(t, "EFTPROV");
    s.ocxLoc = textOf(t, "OCXLOC");
    s.merchId = textOf(t, "MERCHID");
    s.receiptPrn = textOf(t, "RECEIPTPRN");
    s.reportPrn = textOf(t, "REPORTPRN");
    s.labelPrn = textOf(t, "LABELPRN");
    s.kitchPrn = textOf(t, "KITCHPRN");
    s.receipt80 = integerOf(t, "RECEIPT80");
    s.floatAmt = numberOf(t, "FLOATAMT");
    s.storeSale = integerOf(t, "STORESALE");
    s.saleStart = dateOf(t, "SALESTART");
    s.saleStop = dateOf(t, "SALESTOP");
    s.salePerc = numberOf(t, "SALEPERC");
    s.saleDesc = textOf(t, "SALEDESC");
    s.discBtns = integerOf(t, "DISCBTNS");
    s.imageOptn = integerOf(t, "IMAGEOPTN");
    s.dept = textOf(t, "DEPT");
    s.authReqd = integerOf(t, "AUTHREQD");
    s.promptRecp = integerOf(t, "PROMPTRECP");
    s.buAuto = integerOf(t, "BUAUTO");
    s.buTime = textOf(t, "BUTIME");
    s.buDrive = textOf(t, "BUDRIVE");
    s.surcharge = integerOf(t, "SURCHARGE");
    s.surAmount = numberOf(t, "SURAMOUNT");
    s.kitch2 = textOf(t, "KITCH2");
    s.kitch3 = textOf(t, "KITCH3");
    s.keepItBtn = integerOf(t, "keepitbtn");
    s.useDispOrd = integerOf(t, "usedispord");
    s.printNo = integerOf(t, "printno");
    s.amtOnOrd = integerOf(t, "amtonord");
    s.a4Receipt = integerOf(t, "A4Receipt");
    s.incPayDet = integerOf(t, "incpaydet");
    s.marquee1 = textOf(t, "marquee1");
    s.marquee2 = textOf(t, "marquee2");
    s.fixedBtns = integerOf(t, "fixedbtns");
    s.tableDiag = textOf(t, "tablediag");
    return s;
}

std::optional<PosSettings> readFirstSettingsRow(const QString& folder)
{
    if (!data::tableExists(folder, kSettingsTable))
        return std::nullopt;
    data::Table t;
    t.open(folder, kSettingsTable);
    t.first();
    if (t.eof())
        return std::nullopt;
    return readSettingsRow(t);
}

std::optional<PosSettings> readCompanySettings(const QString& dataFolder, int coyCode)
{
    if (!data::tableExists(dataFolder, kSettingsTable))
        return std::nullopt;
    data::Table t;
    t.open(dataFolder, kSettingsTable);
    if (!t.locate({QStringLiteral("COYCODE")}, {coyCode}))
        return std::nullopt;
    return readSettingsRow(t);
}

QString laneCopyFolder(SettingsReader reader, const platform::Paths& paths)
{
    switch (reader) {
    case SettingsReader::DataFolderOnly:
        return {};
    case SettingsReader::SaleScreen:
        return paths.mapWindowsPath(QStringLiteral("C:\\VRD"));
    case SettingsReader::CustomerDisplay:
    case SettingsReader::EftposTender:
    case SettingsReader::LayoutDialogs:
        return paths.programDir();
    }
    return {};
}

LaneCopy readLaneCopy(const QString& folder)
{
    LaneCopy copy;
    if (folder.isEmpty() || !data::tableExists(folder, kSettingsTable))
        return copy;
    copy.present = true;
    copy.row = readFirstSettingsRow(folder);
    return copy;
}

bool applyLaneCopy(SettingsReader reader, PosSettings& base, const LaneCopy& copy)
{
    if (!copy.present)
        return false;
    switch (reader) {
    case SettingsReader::DataFolderOnly:
        return false;
    case SettingsReader::SaleScreen: {
        // The sale screen reads its lane columns from the copy whenever the
        // file is there; a copy without a row leaves them off.
        const PosSettings lane = copy.row.value_or(PosSettings{});
        base.clothing = lane.clothing;
        base.autoDef = lane.autoDef;
        base.markup = lane.markup;
        base.receipt80 = lane.receipt80;
        base.hasOptions = lane.hasOptions;
        base.receiptPrn = lane.receiptPrn;
        base.kitchPrn = lane.kitchPrn;
        return true;
    }
    case SettingsReader::CustomerDisplay:
        if (!copy.row || copy.row->marquee1.isEmpty())
            return false;
        base.marquee1 = copy.row->marquee1;
        base.marquee2 = copy.row->marquee2;
        return true;
    case SettingsReader::EftposTender:
        if (!copy.row)
            return false;
        base.eftposOn = copy.row->eftposOn;
        base.eftProv = copy.row->eftProv;
        base.ocxLoc = copy.row->ocxLoc;
        base.merchId = copy.row->merchId;
        return true;
    case SettingsReader::LayoutDialogs:
        if (!copy.row)
            return false;
        base.dept = copy.row->dept;
        return true;
    }
    return false;
}

LaneSettings readSettingsFor(SettingsReader reader, std::optional<int> coyCode,
                             const platform::Paths& paths)
{
    LaneSettings result;
    const std::optional<PosSettings> row = coyCode ? readCompanySettings(paths.dataDir(), *coyCode)
                                                   : readFirstSettingsRow(paths.dataDir());
    if (row) {
        result.values = *row;
        result.hasSettingsRow = true;
    }
    result.usedLaneCopy =
        applyLaneCopy(reader, result.values, readLaneCopy(laneCopyFolder(reader, paths)));
    return result;
}

} // namespace brindle::shell
