/*
 * Packs a folder's tables or rebuilds their indexes, one table after another, and reports what
 * happened to each. Both runs hand a list of steps and the work for one step to runSteps, which
 * first tries the locks, then goes through the list and writes one RepairLine for each table it
 * finishes with. The first table that fails ends the run, so a Failed line can only be the last
 * one. A std::exception thrown by the work becomes that line's text and does not reach the caller.
 */
#include "shell/TableRepair.h"

#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "shell/SystemSave.h"

namespace brindle::shell {

namespace {

bool isOptional(const QString& table)
{
    // A table the catalogue does not know counts as required, so its absence is not passed over.
    const auto* def = data::schema::findTable(table.toStdString());
    return def && def->optional;
}

// Refuses when another lane has one of the tables open.
QString checkNobodyHasThemOpen(const QString& dataDir, const std::vector<RepairStep>& steps)
{
    QStringList files;
    for (const RepairStep& s : steps) {
        const QString path = data::findTableFile(dataDir, s.table);
        if (!path.isEmpty())
            files << path;
    }
    // runSteps takes an empty answer as leave to start. The lock object ends with this function,
    // before the steps open the same tables exclusively.
    TableLocks locks;
    return locks.acquire(files, TableLocks::Mode::Exclusive, 0);
}

// Runs work on each step in order until one fails.
RepairOutcome runSteps(const QString& dataDir, const std::vector<RepairStep>& steps,
                       const RepairProgress& progress, const std::function<void(const RepairStep&)>& work)
{
    RepairOutcome outcome;
    outcome.refusal = checkNobodyHasThemOpen(dataDir, steps);
    if (!outcome.refusal.isEmpty())
        return outcome;
    int number = 0;
    for (const RepairStep& s : steps) {
        // Counted before the check for a missing table, so a table passed over still uses up a
        // number and the numbers keep to the places in the list.
        ++number;
        if (progress)
            progress(s, number);
        if (!data::tableExists(dataDir, s.table) && isOptional(s.table)) {
            outcome.lines.push_back({s.table, RepairLine::Result::PassedOver, QStringLiteral("not in the data folder")});
            continue;
        }
        try {
            work(s);
            outcome.lines.push_back({s.table, RepairLine::Result::Done, {}});
        } catch (const std::exception& e) {
            outcome.lines.push_back({s.table, RepairLine::Result::Failed, QString::fromStdString(e.what())});
            break;
        }
    }
    return outcome;
}

RepairStep packStep(const char* table)
{
    return {QString::fromLatin1(table), {}, {}, {}};
}

} // namespace

bool RepairOutcome::success() const
{
    return refusal.isEmpty() && failure() == nullptr;
}

const RepairLine* RepairOutcome::failure() const
{
    // The pointer is into lines, so it holds only while this outcome lives and lines is left
    // unchanged.
    for (const RepairLine& l : lines)
        if (l.result == RepairLine::Result::Failed)
            return &l;
    return nullptr;
}

std::vector<RepairStep> TablePacking::steps() const
{
    std::vector<RepairStep> s;
    for (const char* t : {"SalesDet.dbf", "CshSales.dbf", "Receipt.dbf", "Rizavaspl.dbf", "JXFloat.dbf", "JXCoy.dbf",
                          "JXRptHdr.dbf", "JXSupp.dbf", "JXXTabCol.dbf", "JXXTabFm.dbf", "JXXTabHD.dbf",
                          "Materials.dbf", "XTab1mth.dbf", "XTab2mth.dbf", "XTab3mth.dbf", "XtabAct1.dbf",
                          "WZGlobal.dbf", "StkItems.dbf", "StkLine.dbf"})
        s.push_back(packStep(t));
    // Only the first table of each couple is looked for; its partner is listed with it and, if
    // missing, is left to runSteps. A folder thus gives 19 steps, 21 with one couple or 23 with
    // both.
    if (data::tableExists(dataDir_, QStringLiteral("WZBuckPr.dbf"))) {
        s.push_back(packStep("WZBuckPr.dbf"));
        s.push_back(packStep("WZBuckCode.dbf"));
    }
    if (data::tableExists(dataDir_, QStringLiteral("HospBtn.dbf"))) {
        s.push_back(packStep("HospBtn.dbf"));
        s.push_back(packStep("HospBtnLnk.dbf"));
    }
    return s;
}

RepairOutcome TablePacking::run(const RepairProgress& progress) const
{
    // steps() looks at the folder afresh here, so the list can differ from one the caller fetched
    // earlier.
    return runSteps(dataDir_, steps(), progress, [&](const RepairStep& s) { data::pack(dataDir_, s.table); });
}

const std::vector<RepairStep>& IndexRebuild::steps()
{
    // The same list for every folder, built on the first call. runSteps does not read label or
    // errorMessage itself: the caller gets them with the step through progress, and a Failed line
    // carries the exception's text.
    static const std::vector<RepairStep> s = {
        {"JXCoy.dbf", {"BRANCH", "BUSCODE", "BUSNAME", "COYCODE", "DEPTCODE", "LINKCODE", "MANLNAME"},
         "Rebuilding Department table", "Unable to rebuild Department table!"},
        {"Materials.dbf", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY", "STKGROUP", "STOCKCODE",
                           "SUPPCODE"},
         "Rebuilding inventory records.", "Unable to rebuild inventory!"},
        {"SecLog.dbf", {"USERNO"}, "Rebuilding Security Log.", "Unable to rebuild Security Log!"},
        {"VuxPword.dbf", {"USERNO"}, "Rebuilding security profiles", "Unable to rebuild security profile indexes!"},
        {"XTabAct1.dbf", {"KEYCODE", "ACCTCODE", "ACCTKEY"}, "Rebuilding Actuals Report table.",
         "Unable to rebuild Actuals Report table"},
        {"HospBtn.dbf", {"COYCODE", "STKLINE"}, "Rebuilding Stock line buttons table.",
         "Unable to rebuild stock line buttons table!"},
        {"HospBtnLnk.dbf", {"COYCODE", "STKLINE"}, "Rebuilding stock line buttons items table.",
         "Unable to rebuild stock line buttons detail table!"},
        {"WZGlobal.dbf", {"COYCODE"}, "Rebuilding POS settings table.", "Unable to rebuild POS settings table!"},
        {"XTab1Mth.dbf", {"ACCTCODE", "ACCTKEY", "KEYCODE"}, "Rebuilding Cross-tab report table.",
         "Unable to rebuild Cross-tab report table!"},
        {"XTab2Mth.dbf", {"ACCTKEY", "KEYCODE"}, "Rebuilding Cross-tab report table.",
         "Unable to rebuild Cross-tab report table!"},
        {"JXHdrAct.dbf", {"KEYCODE"}, "Rebuilding Actuals report form table.",
         "Unable to rebuild Actuals report form table!"},
    };
    return s;
}

RepairOutcome IndexRebuild::run(const RepairProgress& progress) const
{
    return runSteps(dataDir_, steps(), progress,
                    [&](const RepairStep& s) { data::rebuildTags(dataDir_, s.table, s.tags); });
}

} // namespace brindle::shell
