/*
 * Reads and writes settings rows through one list that pairs each column name with a member
 * pointer, so both directions agree on names and types. readSettingsFor joins the pieces: it loads
 * the shared row, finds the reader's copy folder and lets applyLaneCopy overwrite a few values.
 * Tables opened here are local to their function; the column list is the one thing shared, and it
 * is constant.
 */
#include "shell/Settings.h"

#include "data/Table.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace brindle::shell {

const std::vector<SettingsColumn>& settingsColumns()
{
    using S = PosSettings;
    // Built on the first call and handed out by reference afterwards. A PosSettings member not
    // listed here is neither read nor written. The type of the member also picks the field
    // accessor, so changing a member from int to double changes how its column is read and stored.
    static const std::vector<SettingsColumn> columns = {
        {"COYCODE", &S::coyCode},       {"SECON", &S::secOn},           {"AUTODEF", &S::autoDef},
        {"CLOTHING", &S::clothing},     {"MARKUP", &S::markup},         {"SWSTAFF", &S::swStaff},
        {"SWTIMER", &S::swTimer},       {"SCANON", &S::scanOn},         {"HASOPTIONS", &S::hasOptions},
        {"OPENDRAWER", &S::openDrawer}, {"PRINTALL", &S::printAll},     {"VOUCHDISC", &S::vouchDisc},
        {"SHOWSIZE", &S::showSize},     {"CASHOUT", &S::cashOut},       {"USETSPAY", &S::useTsPay},
        {"EFTPOSON", &S::eftposOn},     {"EFTPROV", &S::eftProv},       {"OCXLOC", &S::ocxLoc},
        {"MERCHID", &S::merchId},       {"RECEIPTPRN", &S::receiptPrn}, {"REPORTPRN", &S::reportPrn},
        {"LABELPRN", &S::labelPrn},     {"KITCHPRN", &S::kitchPrn},     {"RECEIPT80", &S::receipt80},
        {"FLOATAMT", &S::floatAmt},     {"STORESALE", &S::storeSale},   {"SALESTART", &S::saleStart},
        {"SALESTOP", &S::saleStop},     {"SALEPERC", &S::salePerc},     {"SALEDESC", &S::saleDesc},
        {"DISCBTNS", &S::discBtns},     {"IMAGEOPTN", &S::imageOptn},   {"DEPT", &S::dept},
        {"AUTHREQD", &S::authReqd},     {"PROMPTRECP", &S::promptRecp}, {"BUAUTO", &S::buAuto},
        {"BUTIME", &S::buTime},         {"BUDRIVE", &S::buDrive},       {"SURCHARGE", &S::surcharge},
        {"SURAMOUNT", &S::surAmount},   {"KITCH2", &S::kitch2},         {"KITCH3", &S::kitch3},
        {"keepitbtn", &S::keepItBtn},   {"usedispord", &S::useDispOrd}, {"printno", &S::printNo},
        {"amtonord", &S::amtOnOrd},     {"A4Receipt", &S::a4Receipt},   {"incpaydet", &S::incPayDet},
        {"marquee1", &S::marquee1},     {"marquee2", &S::marquee2},     {"fixedbtns", &S::fixedBtns},
        {"tablediag", &S::tableDiag},
    };
    return columns;
}

// The table must stand on a record: the callers below check eof() or the result of locate() first.
PosSettings readSettingsRow(data::Table& t)
{
    // Missing columns (older data) read as the off value.
    PosSettings s;
    for (const SettingsColumn& c : settingsColumns()) {
        if (!t.hasField(c.name))
            continue;
        const data::Field f = t.field(c.name);
        // The lambda is compiled once for each member type in the variant. The choice has to be if
        // constexpr, since a branch such as assigning a text to an int member would not compile.
        // The last else takes QDate, and would also catch a type newly added to the variant.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, int>)
                    s.*member = int(f.asInteger());
                else if constexpr (std::is_same_v<T, double>)
                    s.*member = f.asFloat();
                else if constexpr (std::is_same_v<T, QString>)
                    s.*member = f.asString();
                else
                    s.*member = f.asDate();
            },
            c.member);
    }
    return s;
}

// Only sets fields; saving the record is left to the caller. Names are handled in list order, so
// when one is unknown the columns before it have already been set by the time the exception
// leaves.
void writeSettingsColumns(data::Table& t, const PosSettings& s, const QStringList& columns)
{
    for (const QString& name : columns) {
        const auto& all = settingsColumns();
        const auto it = std::find_if(all.begin(), all.end(), [&](const SettingsColumn& c) {
            return name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0;
        });
        // Checked before hasField, so a misspelt name throws even on an older table, while a known
        // column the table lacks is passed over.
        if (it == all.end())
            throw std::invalid_argument("not a settings column: " + name.toStdString());
        if (!t.hasField(name))
            continue;
        data::Field f = t.field(name);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, int>)
                    f.setInteger(s.*member);
                else if constexpr (std::is_same_v<T, double>)
                    f.setFloat(s.*member);
                else if constexpr (std::is_same_v<T, QString>)
                    f.setString(s.*member);
                else
                    f.setDate(s.*member);
            },
            it->member);
    }
}

// A missing file and an empty table both give nullopt; readLaneCopy tests for the file itself to
// tell them apart.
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
    // There is no fallback to the first row when the company is not found.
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
    // Reached only by a value outside the enumerators; the empty folder then counts as no copy.
    return {};
}

LaneCopy readLaneCopy(const QString& folder)
{
    LaneCopy copy;
    if (folder.isEmpty() || !data::tableExists(folder, kSettingsTable))
        return copy;
    // Set before the row is read, so a file without rows gives present = true and an empty row.
    // The sale screen treats that differently from a missing file.
    copy.present = true;
    copy.row = readFirstSettingsRow(folder);
    return copy;
}

// Changes base in place and touches only the columns of the given reader. The result tells that
// columns were taken, not that a value changed: a copy equal to base still returns true.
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
        // Plain assignment, so an empty KITCHPRN in the copy replaces a printer named in the
        // shared row.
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
        if (!copy.row)
            return false;
        // With marquee1 "A" and marquee2 empty in the copy, base gets "A" and an empty picture.
        // With marquee1 empty and marquee2 "P", base keeps its own marquee1 and gets "P".
        if (!copy.row->marquee1.isEmpty()) {
            base.marquee1 = copy.row->marquee1;
            base.marquee2 = copy.row->marquee2;
            return true;
        }
        // Without its own slide folder the lane still shows its own fixed
        // picture, beside the shared slides.
        if (copy.row->marquee2.isEmpty())
            return false;
        base.marquee2 = copy.row->marquee2;
        return true;
    case SettingsReader::EftposTender:
        if (!copy.row)
            return false;
        // All four come from the same row, so a provider is not paired with the location or
        // merchant of another.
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
    // The test is whether a company was given, not its number: company 0 is looked up like any
    // other.
    const std::optional<PosSettings> row = coyCode ? readCompanySettings(paths.dataDir(), *coyCode)
                                                   : readFirstSettingsRow(paths.dataDir());
    if (row) {
        result.values = *row;
        result.hasSettingsRow = true;
    }
    // Must follow the copying of the row, which would otherwise overwrite the lane's columns. It
    // also runs without a shared row, so usedLaneCopy can be true while hasSettingsRow is false;
    // the remaining values are then the off values.
    result.usedLaneCopy =
        applyLaneCopy(reader, result.values, readLaneCopy(laneCopyFolder(reader, paths)));
    return result;
}

} // namespace brindle::shell
