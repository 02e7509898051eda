/*
 * Lets the user choose a printer and a label size, then prints or previews the labels of one code,
 * or the three-across sheet from the queue. The choice lives in choice_: clicks change it and
 * showChoice copies it back to the widgets. Print and preview first pass refused, which can stop
 * them while a label window is open, and then run, which makes the pages, sends them out and
 * settles the queue. The caller sets iCoyCode and sMatCode after construction, so the constructor
 * must not rely on them.
 */
#include "labels/forms/LabelPrinterForm.h"

#include "data/DataError.h"
#include "labels/LabelItems.h"
#include "labels/LabelRuns.h"
#include "labels/forms/LabelPreview.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "report/ReportPreview.h"
#include "shell/forms/FormParts.h"
#include "stock/StockValues.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace brindle::labels::forms {

using shell::formparts::button;

TLabelPrinterForm::TLabelPrinterForm(LabelDialog kind, QString dataFolder, QWidget* parent)
    : QDialog(parent), choice_(dialogConfig(kind)), dataFolder_(std::move(dataFolder))
{
    const LabelDialogConfig& config = choice_.config();
    // mid(1) drops the first character, so a name such as TSomeForm gives the object name
    // SomeForm.
    setObjectName(config.name().mid(1));
    setWindowTitle(config.title);
    // No title-bar buttons: "E&xit" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = shell::formparts::label(this, "Label1", QStringLiteral("Select printer"));
    PrinterList = new QComboBox(this);
    PrinterList->setObjectName(QStringLiteral("PrinterList"));
    StatusLine = shell::formparts::label(this, "StatusLine");
    PrinterGroup = new QGroupBox(QStringLiteral("  Printer  "), this);
    PrinterGroup->setObjectName(QStringLiteral("PrinterGroup"));
    auto* printerLayout = new QVBoxLayout(PrinterGroup);
    auto* sizesLayout = new QHBoxLayout;
    // The loop number p indexes the captions, sizes and widget arrays and is also cast to
    // LabelPrinter, so the enum's values must run from 0 in the same order as the configuration's
    // arrays.
    for (int p = 0; p < kLabelPrinters; ++p) {
        PrinterButtons[p] = new QRadioButton(config.printerCaptions[p], PrinterGroup);
        PrinterButtons[p]->setObjectName(QStringLiteral("PrinterButton%1").arg(p + 1));
        printerLayout->addWidget(PrinterButtons[p]);
        // The clicked signal comes from the user and not from setChecked, so showChoice can set
        // the buttons without the choice being changed in return.
        connect(PrinterButtons[p], &QRadioButton::clicked, this, [this, p] {
            choice_.clickPrinter(LabelPrinter(p));
            showChoice();
        });
        SizeGroups[p] = new QGroupBox(config.sizeGroupCaptions[p], this);
        SizeGroups[p]->setObjectName(QStringLiteral("SizeGroup%1").arg(p + 1));
        auto* sizeLayout = new QVBoxLayout(SizeGroups[p]);
        for (int s = 0; s < int(config.sizes[p].size()); ++s) {
            // Radio buttons exclude one another within their parent. With a group box per printer,
            // each printer keeps its own checked size while another printer's sizes are showing.
            auto* b = new QRadioButton(config.sizes[p][size_t(s)].caption, SizeGroups[p]);
            b->setObjectName(QStringLiteral("Size%1_%2").arg(p + 1).arg(s + 1));
            sizeLayout->addWidget(b);
            SizeButtons[p].push_back(b);
            connect(b, &QRadioButton::clicked, this, [this, p, s] { choice_.clickSize(LabelPrinter(p), s); });
        }
        sizesLayout->addWidget(SizeGroups[p]);
    }
    ChooseButton = button(this, "ChooseButton", config.chooseCaption);
    PrintButton = button(this, "PrintButton", config.printCaption);
    PreviewButton = button(this, "PreviewButton", config.previewCaption);
    ExitButton = button(this, "ExitButton", QStringLiteral("E&xit"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(PrinterList, 1);
    top->addWidget(ChooseButton);
    layout->addLayout(top);
    layout->addWidget(StatusLine);
    auto* middle = new QHBoxLayout;
    middle->addWidget(PrinterGroup);
    middle->addLayout(sizesLayout, 1);
    layout->addLayout(middle);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrintButton);
    buttons->addWidget(PreviewButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);

    // Shared by the button and F2. The index is -1 when nothing is selected, as with an empty
    // printer list, and then nothing is chosen.
    const auto choose = [this] {
        if (PrinterList->currentIndex() >= 0)
            SetDefaultPrinter1(PrinterList->currentText());
    };
    connect(ChooseButton, &QPushButton::clicked, this, choose);
    connect(PrintButton, &QPushButton::clicked, this, &TLabelPrinterForm::PrintInvoice);
    connect(PreviewButton, &QPushButton::clicked, this, &TLabelPrinterForm::PreviewInvoice);
    connect(ExitButton, &QPushButton::clicked, this, &TLabelPrinterForm::ExitClick);
    if (config.functionKeys) {
        const std::pair<int, std::function<void()>> keys[] = {
            {Qt::Key_F2, choose},
            {Qt::Key_F7, [this] { PrintInvoice(); }},
            {Qt::Key_F8, [this] { PreviewInvoice(); }},
        };
        for (const auto& [key, act] : keys) {
            // The connection stores its own copy of act, so the local keys array may go when the
            // constructor ends.
            auto* s = new QShortcut(QKeySequence(key), this);
            s->setContext(Qt::WindowShortcut);
            connect(s, &QShortcut::activated, this, act);
        }
    }
    // Must come last: it ends in showChoice, which touches the status line, the printer buttons
    // and the size groups made above.
    FormCreate();
}

// Defined here because the header only declares LabelLookup, and the unique_ptr needs the complete
// type to delete it.
TLabelPrinterForm::~TLabelPrinterForm() = default;

void TLabelPrinterForm::FormCreate()
{
    choice_.FormCreate();
    PrinterList->addItems(choice_.printerList);
    PrinterList->setCurrentIndex(choice_.listIndex);
    showChoice();
}

void TLabelPrinterForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TLabelPrinterForm::FormActivate()
{
    if (choice_.config().wheatBackground) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, stock::kWheat);
        setPalette(p);
    }
    choice_.reselectSize();
    showChoice();
}

// Copies choice_ to the widgets and never the other way, so call it after anything that changes
// choice_. A size index outside a printer's list is skipped and leaves that group's buttons as
// they are.
void TLabelPrinterForm::showChoice()
{
    StatusLine->setText(choice_.statusLine);
    const int chosen = int(choice_.printer);
    PrinterButtons[chosen]->setChecked(true);
    for (int p = 0; p < kLabelPrinters; ++p) {
        SizeGroups[p]->setVisible(p == chosen);
        const int at = choice_.sizeIndex[p];
        if (at >= 0 && at < int(SizeButtons[p].size()))
            SizeButtons[p][size_t(at)]->setChecked(true);
    }
}

void TLabelPrinterForm::SetDefaultPrinter1(const QString& name)
{
    choice_.SetDefaultPrinter1(name);
    showChoice();
}

// Goes by window title, so a label preview opened from elsewhere under the same title counts too.
bool TLabelPrinterForm::GetHandle()
{
    return report::ReportPreview::isActive(kLabelWindowTitle);
}

// Returns true when the action must stop, having told the user why. An empty message means this
// configuration does not refuse the action: with an empty exitRefusal, for instance, the dialog
// may be left while a preview is open.
bool TLabelPrinterForm::refused(const QString& message)
{
    if (message.isEmpty() || !GetHandle())
        return false;
    platform::dialogs().beep();
    platform::dialogs().beep();
    platform::dialogs().warning(message);
    return true;
}

// Keeps one lookup per company and makes a new one when iCoyCode has changed. That replaces the
// old object, so do not hold the reference across a change of company.
LabelLookup& TLabelPrinterForm::lookup()
{
    if (!lookup_ || lookup_->coyCode() != iCoyCode)
        lookup_ = std::make_unique<LabelLookup>(dataFolder_, iCoyCode);
    return *lookup_;
}

void TLabelPrinterForm::PrintInvoice()
{
    if (!refused(choice_.config().printRefusal))
        run(false);
    // Done whether the print ran, failed or was refused, so the dialog ends up showing the same
    // kind of state each time.
    choice_.reselectSize();
    showChoice();
}

void TLabelPrinterForm::PreviewInvoice()
{
    if (!refused(choice_.config().previewRefusal))
        run(true);
    choice_.reselectSize();
    showChoice();
}

// Gets the pages from the queue sheet or from the single label's form, then previews or prints
// them. A data error while making them ends the run before anything is shown or taken off the
// queue.
void TLabelPrinterForm::run(bool preview)
{
    const ChosenLabel chosen = choice_.chosenLabel();
    if (!chosen.member && !chosen.threeAcross)
        return;
    const QDate today = platform::appClock().today();
    const report::PrintTarget target = choice_.target();
    // Shared because a preview outlives this call: the callback holds the sheet until the window
    // closes. For a single label it stays null, and finishSheet then does nothing.
    std::shared_ptr<SheetRun> sheet;
    LabelPages out;
    try {
        if (chosen.threeAcross) {
            sheet = std::make_shared<SheetRun>(dataFolder_, iCoyCode, SheetKind::ZebraThreeAcross);
            out = sheet->start(today, choice_.labelTitle(preview, kHorizontalLabels), sMatCode);
        } else {
            out = singleLabelRun(lookup(), *chosen.member, sMatCode, today,
                                 choice_.labelTitle(preview, chosen.member->title()));
        }
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    // The three-across run takes its rows off the queue when it has been
    // printed or its preview closed.
    const auto finishSheet = [sheet] {
        if (!sheet)
            return;
        const QueueRemoval removed = sheet->finish();
        if (!removed.ok())
            platform::dialogs().warning(removed.error);
    };
    if (preview) {
        // The printed flag is ignored here: closing the preview takes the three-across rows off
        // the queue either way, without the question the A4 sheets ask. Only the pages are moved
        // out, so out.undrawnCodes can still be read below.
        if (!openLabelPreview(std::move(out.pages), target, this, [finishSheet](bool) { finishSheet(); })) {
            // another "Label" window appeared in between: the rows stay queued
            refused(choice_.config().previewRefusal);
            return;
        }
    } else {
        QString error;
        if (report::printReport(out.pages, target, 1, &error))
            finishSheet();
        else
            platform::dialogs().warning(error);   // unprinted labels stay queued for another try
    }
    if (!out.undrawnCodes.isEmpty())
        platform::dialogs().warning(undrawnBarcodeMessage(out.undrawnCodes));
}

void TLabelPrinterForm::ExitClick()
{
    if (refused(choice_.config().exitRefusal))
        return;
    choice_.Exit();
    // Calls the base class by name, since a plain reject() would come back to ExitClick without
    // end.
    QDialog::reject();
}

// QDialog calls this for Escape. Going through ExitClick lets an open preview hold the dialog open
// in that case too.
void TLabelPrinterForm::reject()
{
    ExitClick();
}

}  // namespace brindle::labels::forms
