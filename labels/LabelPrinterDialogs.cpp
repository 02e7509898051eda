/*
 * Holds the fixed settings of the five label dialogs and the state changes of one open dialog.
 * dialogConfig builds the settings once and hands out references; labelFor turns a printer and a
 * size index into what to print. FormCreate must run first, since it records the printer that Exit
 * puts back; clicks then change the chosen printer, its size index and iSelPntr, which chosenLabel
 * and reselectSize read. The current printer itself lives in the shared platform::Printers
 * instance, so changing it here reaches the rest of the application.
 */
#include "labels/LabelPrinterDialogs.h"

#include "platform/Printers.h"

#include <algorithm>

namespace brindle::labels {

namespace {

const QString kBrother = QStringLiteral("Brother QL-series");
const QString kZebraLp = QStringLiteral("Zebra LP-series");
const QString kDymo = QStringLiteral("Dymo - 400 series");
const QString kSizeCaption = QStringLiteral("  Label size  ");
const QString kZebraSizeCaption = QStringLiteral(" Label size ");

std::vector<LabelSize> brotherSizes()
{
    return {{QStringLiteral("29mm * 30.5mm (DK-22210)"), LabelStock::Brother29},
            {QStringLiteral("62mm * 30.5mm (DK-22205)"), LabelStock::Brother62}};
}

// The three-across entry goes last, so indexes 0 and 1 mean the same two stocks whether or not it
// is offered. Its stock value is not used by labelFor, which tests threeAcross first.
std::vector<LabelSize> zebraSizes(bool threeAcross)
{
    std::vector<LabelSize> sizes = {{QStringLiteral("40mm * 28mm (L11384)"), LabelStock::Zebra40x28},
                                    {QStringLiteral("61mm * 36mm (L10005)"), LabelStock::Zebra61x36}};
    if (threeAcross)
        sizes.push_back({QStringLiteral("37mm * 28mm (* 3) GC420 series"), LabelStock::Zebra40x28, true});
    return sizes;
}

std::vector<LabelSize> dymoSizes(bool small)
{
    std::vector<LabelSize> sizes = {{QStringLiteral("# 11354 (32 * 57mm)"), LabelStock::Dymo11354},
                                    {QStringLiteral("# 99012 (36 * 89mm)"), LabelStock::Dymo99012}};
    if (small)
        sizes.push_back({QStringLiteral("# 11355 (19 * 51mm)"), LabelStock::Dymo11355});
    return sizes;
}

const QString kNoBarCodesTitle = QStringLiteral("Select printer to print price label(s) - no bar codes.");
const QString kLabelRunning = QStringLiteral("The label is already running.  Reselect it.");
const QString kReportRunning = QStringLiteral("The report is already running.  Reselect it.");
const QString kPreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
const QString kStillRunning = QStringLiteral("The label is still running.  Close it.");

// Fills the struct by position, so each list must follow the member order of LabelDialogConfig:
// after the sizes come the print, preview and exit refusals, then titleLabelOnPrint and
// wheatBackground. Neighbouring members of one type can be swapped without a compile error. The
// three inner lists run Brother, Zebra, Dymo, because the LabelPrinter value indexes them.
LabelDialogConfig buildConfig(LabelDialog kind)
{
    switch (kind) {
    case LabelDialog::PriceLabels:
        return {kind, "TMatChangePrinterForm", "MatChngPrnt", LabelFamily::Price, kNoBarCodesTitle,
                QStringLiteral("Use printer"), QStringLiteral("Print F7"), QStringLiteral("Preview F8"), true,
                {kBrother, kZebraLp, kDymo}, {kSizeCaption, kZebraSizeCaption, kSizeCaption},
                {brotherSizes(), zebraSizes(false), dymoSizes(true)},
                kLabelRunning, kReportRunning, kStillRunning, true, false};
    case LabelDialog::BarcodePrice:
        return {kind, "TMatBarChangePrinterForm", "MatBarChngPrnt", LabelFamily::BarcodePrice,
                QStringLiteral("Select printer to print bar code label(s)"), QStringLiteral("Select printer"),
                QStringLiteral("Print "), QStringLiteral("Preview"), false,
                {kBrother, QStringLiteral("Zebra label printers"), kDymo},
                {kSizeCaption, QStringLiteral(" Label size/type "), kSizeCaption},
                {brotherSizes(), zebraSizes(true), dymoSizes(false)},
                kReportRunning, kReportRunning, kStillRunning, true, true};
    case LabelDialog::BarcodeNoPrice:
        return {kind, "TMatBarNPChangePrinterForm", "MatNPBarChngPrnt", LabelFamily::BarcodeNoPrice,
                QStringLiteral("Select printer to print bar code label(s) - no prices."), QStringLiteral("Select F2"),
                QStringLiteral("Print F7"), QStringLiteral("Preview F8"), true,
                {kBrother, kZebraLp, kDymo}, {kSizeCaption, kZebraSizeCaption, kSizeCaption},
                {brotherSizes(), zebraSizes(false), dymoSizes(false)},
                QString(), QStringLiteral("The label is already active.  Reselect it."), kStillRunning, false, true};
    case LabelDialog::JobLabels:
        return {kind, "TJobChangePrinterForm", "JobChngPrnt", LabelFamily::JobNumber,
                QStringLiteral("Select printer to print project label(s)"), QStringLiteral("Select F2"),
                QStringLiteral("Print F7"), QStringLiteral("Preview F8"), true,
                {kBrother, kZebraLp, kDymo}, {kSizeCaption, kZebraSizeCaption, kSizeCaption},
                {brotherSizes(), zebraSizes(false), dymoSizes(false)},
                kPreviewActive, kPreviewActive, QStringLiteral("The preview is still active.  Close it."), false,
                false};
    // Leaves the switch for the return below it, which also serves a value outside the enum, so
    // every path returns a configuration.
    case LabelDialog::ItemDetails:
        break;
    }
    return {LabelDialog::ItemDetails, "TItemChangePrinterForm", "ItemLabelPrnt", LabelFamily::ItemDetail,
            kNoBarCodesTitle, QStringLiteral("Select F2"), QStringLiteral("Print F7"), QStringLiteral("Preview F8"),
            true, {kBrother, kZebraLp, kDymo}, {kSizeCaption, kZebraSizeCaption, kSizeCaption},
            {brotherSizes(), zebraSizes(false), dymoSizes(true)},
            kPreviewActive, kPreviewActive, QStringLiteral("The label preview is still active.  Close it."), false,
            false};
}

}  // namespace

const LabelDialogConfig& dialogConfig(LabelDialog dialog)
{
    // Built on the first call and kept until the program ends, which LabelPrinterChoice relies on
    // because it stores only a reference. The entries must stand in the enum's order, since the
    // enum value is the index: ItemDetails is 3 and JobLabels 4.
    static const LabelDialogConfig configs[] = {
        buildConfig(LabelDialog::PriceLabels), buildConfig(LabelDialog::BarcodePrice),
        buildConfig(LabelDialog::BarcodeNoPrice), buildConfig(LabelDialog::ItemDetails),
        buildConfig(LabelDialog::JobLabels)};
    return configs[int(dialog)];
}

ChosenLabel labelFor(const LabelDialogConfig& config, LabelPrinter printer, int sizeIndex)
{
    const std::vector<LabelSize>& sizes = config.sizes[int(printer)];
    // Must come before the clamp, whose upper bound would be -1 for an empty group, below its
    // lower bound, which std::clamp does not allow. The result then has a null member and
    // threeAcross false, so a null member alone does not mean the three-across sheet.
    if (sizes.empty())
        return {};
    const LabelSize& size = sizes[size_t(std::clamp(sizeIndex, 0, int(sizes.size()) - 1))];
    if (size.threeAcross)
        return {nullptr, true};
    return {findMember(config.family, size.stock), false};
}

void LabelPrinterChoice::FormCreate()
{
    auto& printers = platform::Printers::instance();
    // Has to be read before GetDfltPrinter runs below, because that call makes the default printer
    // current and Exit could no longer put the earlier one back.
    currentAtCreation_ = printers.currentIndex();
    printerList = printers.names();
    listIndex = printerList.isEmpty() ? -1 : 0;
    printer = LabelPrinter::Brother;
    std::fill(std::begin(sizeIndex), std::end(sizeIndex), 0);
    iSelPntr = 0;
    const QString name = GetDfltPrinter();
    statusLine = name.isEmpty() ? PrinterStatus::NoDefault : PrinterStatus::DefaultIs + name;
}

QString LabelPrinterChoice::GetDfltPrinter()
{
    auto& printers = platform::Printers::instance();
    printers.resetToDefault();
    return printers.defaultName();
}

void LabelPrinterChoice::SetDefaultPrinter1(const QString& name)
{
    auto& printers = platform::Printers::instance();
    iCurrPrntIndx = printers.selectByName(name);
    // A negative index counts as not found and empties sNewPrinter, so target falls back to the
    // system default even if an earlier choice had succeeded.
    sNewPrinter = iCurrPrntIndx >= 0 ? name : QString();
    statusLine = PrinterStatus::CurrentIs + name;
}

void LabelPrinterChoice::clickPrinter(LabelPrinter chosen)
{
    printer = chosen;
}

void LabelPrinterChoice::clickSize(LabelPrinter group, int index)
{
    sizeIndex[int(group)] = index;
    // Shared by the three groups, unlike sizeIndex: it holds the last click in whichever group,
    // and reselectSize carries it over to the chosen printer's group.
    iSelPntr = index;
}

void LabelPrinterChoice::reselectSize()
{
    const int count = int(config_.sizes[int(printer)].size());
    // If index 2 was clicked in a three-size Zebra group and Dymo with two sizes is now chosen,
    // count is 2 and the clamp gives 1. The inner max keeps the upper bound at 0 for an empty
    // group.
    sizeIndex[int(printer)] = std::clamp(iSelPntr, 0, std::max(0, count - 1));
}

ChosenLabel LabelPrinterChoice::chosenLabel() const
{
    return labelFor(config_, printer, sizeIndex[int(printer)]);
}

report::PrintTarget LabelPrinterChoice::target() const
{
    return sNewPrinter.isEmpty() ? report::PrintTarget::systemDefault() : report::PrintTarget::named(sNewPrinter);
}

QString LabelPrinterChoice::labelTitle(bool preview, const QString& formTitle) const
{
    return preview || config_.titleLabelOnPrint ? kLabelWindowTitle : formTitle;
}

void LabelPrinterChoice::Exit()
{
    platform::Printers::instance().setCurrentIndex(currentAtCreation_);
}

}  // namespace brindle::labels
