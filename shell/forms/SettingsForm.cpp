/*
 * Edits the store-wide and lane settings on tabbed pages and hands them to a SettingsFormModel,
 * which loads and saves them. FormActivate makes the model, shows or hides controls by its facts
 * and calls LoadSettings; from then on values travel as one SettingsFormValues, read by
 * readControls and shown by showValues. The EFTPOS page has a state of its own, page_, which is
 * changed first and then drawn by showEftposPage. Save, Cancel and a successful pairing all end by
 * loading again, and Exit starts or closes the backup program by the stored row.
 */
#include "shell/forms/SettingsForm.h"

#include "platform/FieldNames.h"

#include "data/DataError.h"
#include "payment/EftposProvider.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/BackupProgram.h"
#include "shell/forms/MainMenu.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/TerminalPairing.h"
#include "shell/forms/FormWidgets.h"
#include "shell/forms/SettingsPickers.h"
#include "shell/forms/StoreSalesForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brindle::shell {

using forms::box;
using forms::button;
using forms::named;

namespace {

QCheckBox* check(QWidget* parent, const QString& caption, const char* name)
{
    return named(new QCheckBox(caption, parent), name);
}

// Clears a radio group's choice.
void clearChoice(QButtonGroup* group)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and must be put back afterwards.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// An id that no button has clears the group. With the display sizes, 12 checks the 12 inch button,
// while 10 or -1 leaves none checked.
void choose(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
    else
        clearChoice(group);
}

// Each number is at once the button's id, part of its object name and, as text, the value in
// showSize. The order must match the captions in the constructor.
const int kSizes[] = {8, 12, 15};

} // namespace

// Builds the pages and wires the controls, but loads nothing: the model does not exist until
// FormActivate makes it, so no handler that needs it may run from here.
TWZGlobalSettings::TWZGlobalSettings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WZGlobalSettings"));
    setWindowTitle(QStringLiteral("Kestrin - global settings"));
    bIntEFTPOS = true;

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Whatever the desktop's style prefers, a tab caption is never cut: a
    // row of tabs wider than the window scrolls instead.
    PageControl1->setElideMode(Qt::ElideNone);
    PageControl1->setUsesScrollButtons(true);

    // ---- Store wide settings
    auto* store = new QWidget;
    SecOnCheck = check(store, QStringLiteral("Activate password access."), "SecOnCheck");
    BookingsCheck = check(store, QStringLiteral("Enable customer bookings"), "BookingsCheck");
    ClothingCheck = check(store, QStringLiteral("Enable multi-item selection (styles, colours, prices)."), "ClothingCheck");
    LinkDeptsCheck = check(store, QStringLiteral("Allow free sales/gifts/exchanges"), "LinkDeptsCheck");
    ScalesCheck = check(store, QStringLiteral("Checkout scales enabled"), "ScalesCheck");
    // The user cannot change this tick. FormActivate sets it from the model's facts, and
    // SaveBtnClick takes it away when the scale set-up is not confirmed.
    ScalesCheck->setEnabled(false);
    LoyaltyBox = named(new QGroupBox(QStringLiteral("Apply loyalty points to sales/specials/discounts"), store), "LoyaltyBox");
    LoyaltyYesRadio = named(new QRadioButton(QStringLiteral("Yes"), LoyaltyBox), "LoyaltyYesRadio");
    LoyaltyNoRadio = named(new QRadioButton(QStringLiteral("No"), LoyaltyBox), "LoyaltyNoRadio");
    LoyaltyGroup = new QButtonGroup(this);
    // The ids are the Loyalty values themselves, which lets readControls cast checkedId straight
    // back. They must not be negative, because a negative id is read there as no choice.
    LoyaltyGroup->addButton(LoyaltyYesRadio, int(Loyalty::Yes));
    LoyaltyGroup->addButton(LoyaltyNoRadio, int(Loyalty::No));
    auto* loyaltyLayout = new QHBoxLayout(LoyaltyBox);
    loyaltyLayout->addWidget(LoyaltyYesRadio);
    loyaltyLayout->addWidget(LoyaltyNoRadio);
    OpenDrawerCheck = check(store, QStringLiteral("Only managers can open the till."), "OpenDrawerCheck");
    PrintAllCheck = check(store, QStringLiteral("Print order(s) when payment made"), "PrintAllCheck");
    PrintNoLabel = named(new QLabel(QStringLiteral("Print orders how many times?"), store), "PrintNoLabel");
    PrintNoSpin = named(new QSpinBox(store), "PrintNoSpin");
    // The spin box holds its value within the range: a stored 0 shows, and is read back, as 1, and
    // a stored 7 as 3.
    PrintNoSpin->setRange(1, 3);
    AmtOnOrdCheck = check(store, QStringLiteral("Include charge amounts on orders"), "AmtOnOrdCheck");
    VouchDiscCheck = check(store, QStringLiteral("Activate docket discounts"), "VouchDiscCheck");
    CashOutCheck = check(store, QStringLiteral("Enable docketed cashout"), "CashOutCheck");
    ScanOnCheck = check(store, QStringLiteral("Enable scanning on Cafe POS (Hospitality only)"), "ScanOnCheck");
    DiscBtnsCheck = check(store, QStringLiteral("Remove POS button if item discontinued"), "DiscBtnsCheck");
    AuthReqdCheck = check(store, QStringLiteral("Manager authorisation required for refunds and discounts"), "AuthReqdCheck");
    KeepItBtnCheck = check(store, QStringLiteral("Keep item buttons visible"), "KeepItBtnCheck");
    SurchargeCheck = check(store, QStringLiteral("Activate credit card payment surcharge"), "SurchargeCheck");
    SurAmountLabel = named(new QLabel(QStringLiteral("Surcharge percent"), store), "SurAmountLabel");
    SurAmountEdit = box(store, "SurAmountEdit");
    SurAmountEdit->setText(QStringLiteral("0.00"));
    StoreSaleBtn = button(store, QStringLiteral("Activate store sales"), "StoreSaleBtn");
    StoreSaleLabel = named(new QLabel(store), "StoreSaleLabel");
    {
        auto* l = new QGridLayout(store);
        // The row counter moves on after the last widget of a row. The first eight widgets take
        // rows 0 to 7, the print count row 8, the next eight rows 9 to 16, the surcharge row 17
        // and store sales row 18; row 19 takes the spare height.
        int r = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{SecOnCheck, BookingsCheck, ClothingCheck, LinkDeptsCheck,
                                                          ScalesCheck, LoyaltyBox, OpenDrawerCheck, PrintAllCheck})
            l->addWidget(w, r++, 0, 1, 2);
        l->addWidget(PrintNoLabel, r, 0);
        l->addWidget(PrintNoSpin, r++, 1);
        for (QWidget* w : std::initializer_list<QWidget*>{AmtOnOrdCheck, VouchDiscCheck, CashOutCheck, ScanOnCheck,
                                                          DiscBtnsCheck, AuthReqdCheck, KeepItBtnCheck, SurchargeCheck})
            l->addWidget(w, r++, 0, 1, 2);
        l->addWidget(SurAmountLabel, r, 0);
        l->addWidget(SurAmountEdit, r++, 1);
        l->addWidget(StoreSaleBtn, r, 0);
        l->addWidget(StoreSaleLabel, r++, 1);
        l->setRowStretch(r, 1);
    }
    PageControl1->addTab(store, QStringLiteral("Store wide settings"));

    // ---- Lane settings
    auto* lane = new QWidget;
    AutoDefCheck = check(lane, QStringLiteral("POS defaults to auto mode"), "AutoDefCheck");
    MarkupCheck = check(lane, QStringLiteral("Enable stock line sales buttons on POS."), "MarkupCheck");
    SwStaffCheck = check(lane, QStringLiteral("Enable cashier switching on POS."), "SwStaffCheck");
    SwTimerLabel = named(new QLabel(QStringLiteral("POS lock timer duration (in secs)  :"), lane), "SwTimerLabel");
    SwTimerEdit = box(lane, "SwTimerEdit");
    SwTimerEdit->setText(QStringLiteral("0"));
    SecondMonitorCheck =
        check(lane, QStringLiteral("Activate second monitor (if present) as customer display"), "SecondMonitorCheck");
    HasOptionsCheck =
        check(lane, QStringLiteral("Activate takeaways/menu/options selection for this lane"), "HasOptionsCheck");
    ImageOptnCheck = check(lane, QStringLiteral("Include images on the POS buttons"), "ImageOptnCheck");
    FloatEdit = box(lane, "FloatEdit");
    // The starting amount comes from a default SettingsFormValues, so the box and the value type
    // cannot disagree about it.
    FloatEdit->setText(SettingsFormValues{}.floatAmt);
    DeptGroup = named(new QGroupBox(QStringLiteral("Department for this lane"), lane), "DeptGroup");
    DeptEdit = box(DeptGroup, "DeptEdit", kSettingsTable, "DEPT");
    DeptBtn = button(DeptGroup, QStringLiteral("..."), "DeptBtn");
    DeptStatus = named(new QLabel(DeptGroup), "DeptStatus");
    {
        auto* g = new QGridLayout(DeptGroup);
        g->addWidget(new QLabel(QStringLiteral("Code :"), DeptGroup), 0, 0);
        g->addWidget(DeptEdit, 0, 1);
        g->addWidget(DeptBtn, 0, 2);
        g->addWidget(DeptStatus, 1, 0, 1, 3);
        auto* l = new QGridLayout(lane);
        int r = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{AutoDefCheck, MarkupCheck, SwStaffCheck})
            l->addWidget(w, r++, 0, 1, 2);
        l->addWidget(SwTimerLabel, r, 0);
        l->addWidget(SwTimerEdit, r++, 1);
        for (QWidget* w : std::initializer_list<QWidget*>{SecondMonitorCheck, HasOptionsCheck, ImageOptnCheck})
            l->addWidget(w, r++, 0, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("Float amount :"), lane), r, 0);
        l->addWidget(FloatEdit, r++, 1);
        l->addWidget(DeptGroup, r++, 0, 1, 2);
        l->setRowStretch(r, 1);
    }
    PageControl1->addTab(lane, QStringLiteral("Lane settings"));

    // ---- Printer settings
    auto* printers = new QWidget;
    Receipt80Check = check(printers, QStringLiteral("Use 60mm receipt printer ( default is 80mm)"), "Receipt80Check");
    A4ReceiptCheck = check(printers, QStringLiteral("Use A4 receipt as default"), "A4ReceiptCheck");
    UseDispOrdCheck = check(printers, QStringLiteral("Activate display orders for kitchen staff"), "UseDispOrdCheck");
    IncPayDetCheck = check(printers, QStringLiteral("Include payment details on order"), "IncPayDetCheck");
    {
        auto* l = new QGridLayout(printers);
        l->addWidget(Receipt80Check, 0, 0);
        l->addWidget(A4ReceiptCheck, 0, 1);
        l->addWidget(UseDispOrdCheck, 1, 0);
        l->addWidget(IncPayDetCheck, 1, 1);
        // One row of the table describes one printer. The group pointer leads to a member of the
        // form, and the loop below stores the new list and box through it.
        struct Spec {
            PrinterGroup* group;
            const char* caption;
            const char* name;
            const char* column;
        };
        const Spec specs[] = {{&ReceiptPrn, "Receipt printer", "ReceiptPrn", "RECEIPTPRN"},
                              {&ReportPrn, "A4 printer", "ReportPrn", "REPORTPRN"},
                              {&KitchPrn, "Kitchen printer (1)", "KitchPrn", "KITCHPRN"},
                              {&LabelPrn, "Labels printer", "LabelPrn", "LABELPRN"},
                              {&Kitch2Prn, "Kitchen printer (2)", "Kitch2Prn", "KITCH2"},
                              {&Kitch3Prn, "Kitchen printer (3)", "Kitch3Prn", "KITCH3"}};
        int i = 0;
        for (const Spec& s : specs) {
            auto* g = new QGroupBox(QLatin1String(s.caption), printers);
            // The name tells the groups apart, since the list and the box inside are called "List"
            // and "Box" in every one of them. A search for either has to start from its group.
            g->setObjectName(QLatin1String(s.name) + QStringLiteral("Group"));
            s.group->list = named(new QComboBox(g), "List");
            s.group->box = box(g, "Box", kSettingsTable, s.column);
            // A screen reader tells the six groups' lists and boxes apart by
            // the group: the list by its label, the box by its name.
            const QString printer = QLatin1String(s.caption);
            auto* listCaption = new QLabel(QStringLiteral("Choose the ") + printer.toLower() + QStringLiteral(" :"), g);
            listCaption->setBuddy(s.group->list);
            s.group->box->setAccessibleName(QStringLiteral("Selected ") + printer.toLower());
            auto* gl = new QVBoxLayout(g);
            gl->addWidget(listCaption);
            gl->addWidget(s.group->list);
            gl->addWidget(new QLabel(QStringLiteral("Selected printer is"), g));
            gl->addWidget(s.group->box);
            // Rows 0 and 1 hold the check boxes, so the groups start at row 2, two to a row: i =
            // 3, the labels printer, lands in row 3, column 1.
            l->addWidget(g, 2 + i / 2, i % 2);
            // The handler below captures this pointer and not s, which refers into a local array
            // that is gone when the user picks a printer. The member it points to lives as long as
            // the form.
            PrinterGroup* group = s.group;
            // The activated signal comes from a user's pick and not from code, so refilling the
            // lists cannot overwrite a stored printer name. It also comes when the entry already
            // showing is picked, so the first printer can be chosen too.
            connect(group->list, &QComboBox::activated, this, [this, group](int index) {
                sPrinterName = group->list->itemText(index);
                group->box->setText(sPrinterName);
            });
            ++i;
        }
        l->setRowStretch(5, 1);
    }
    PageControl1->addTab(printers, QStringLiteral("Printer settings"));

    // ---- Customer facing
    auto* customer = new QWidget;
    ShowSizeBox = named(new QGroupBox(QStringLiteral("Customer display size"), customer), "ShowSizeBox");
    ShowSizeGroup = new QButtonGroup(this);
    {
        auto* l = new QVBoxLayout(ShowSizeBox);
        const char* captions[] = {"8 inch (25cm)", "12 inch (35cm)", "15 inch (45cm)"};
        for (int i = 0; i < 3; ++i) {
            auto* r = new QRadioButton(QLatin1String(captions[i]), ShowSizeBox);
            r->setObjectName(QStringLiteral("Size%1Radio").arg(kSizes[i]));
            ShowSizeGroup->addButton(r, kSizes[i]);
            l->addWidget(r);
        }
    }
    PromptRecpBox = named(new QGroupBox(QStringLiteral("Receipt printing"), customer), "PromptRecpBox");
    PromptRecpGroup = new QButtonGroup(this);
    {
        auto* l = new QVBoxLayout(PromptRecpBox);
        const char* captions[] = {"Always prompt for receipt", "Never print receipt", "Always print receipt"};
        for (int i = 0; i < 3; ++i) {
            auto* r = new QRadioButton(QLatin1String(captions[i]), PromptRecpBox);
            r->setObjectName(QStringLiteral("Prompt%1Radio").arg(i));
            // The ids 0 to 2 follow the order of the captions and are the values that promptRecp
            // carries; a new caption in the middle would change the meaning of stored choices.
            PromptRecpGroup->addButton(r, i);
            l->addWidget(r);
        }
    }
    DisableMessageCheck = check(customer, QStringLiteral("Disable receipt default message"), "DisableMessageCheck");
    BlankServedCheck = check(customer, QStringLiteral("Blank \"You were served by...\" on receipts"), "BlankServedCheck");
    Marquee1Edit = box(customer, "Marquee1Edit", kSettingsTable, "marquee1");
    auto* marquee1Btn = button(customer, QStringLiteral("..."), "Marquee1Btn");
    Marquee2Edit = box(customer, "Marquee2Edit", kSettingsTable, "marquee2");
    auto* marquee2Btn = button(customer, QStringLiteral(". . ."), "Marquee2Btn");
    TableDiagLabel = named(new QLabel(QStringLiteral("Location of active tables layout"), customer), "TableDiagLabel");
    TableDiagEdit = box(customer, "TableDiagEdit", kSettingsTable, "tablediag");
    TableDiagBtn = button(customer, QStringLiteral(". . ."), "TableDiagBtn");
    {
        auto* l = new QGridLayout(customer);
        l->addWidget(ShowSizeBox, 0, 0);
        l->addWidget(PromptRecpBox, 0, 1, 1, 2);
        l->addWidget(DisableMessageCheck, 1, 0, 1, 3);
        l->addWidget(BlankServedCheck, 2, 0, 1, 3);
        l->addWidget(new QLabel(QStringLiteral("Animated pictures location (customer display) :"), customer), 3, 0, 1, 3);
        l->addWidget(Marquee1Edit, 4, 0, 1, 2);
        l->addWidget(marquee1Btn, 4, 2);
        l->addWidget(new QLabel(QStringLiteral("Static picture (customer display):"), customer), 5, 0, 1, 3);
        l->addWidget(Marquee2Edit, 6, 0, 1, 2);
        l->addWidget(marquee2Btn, 6, 2);
        l->addWidget(TableDiagLabel, 7, 0, 1, 3);
        l->addWidget(TableDiagEdit, 8, 0, 1, 2);
        l->addWidget(TableDiagBtn, 8, 2);
        l->setRowStretch(9, 1);
    }
    PageControl1->addTab(customer, QStringLiteral("Customer facing"));

    // ---- EFTPOS integration
    auto* eftpos = new QWidget;
    EftposOnCheck = check(eftpos, QStringLiteral("Turn on integrated EFTPOS"), "EftposOnCheck");
    OptionLabel = named(new QLabel(QStringLiteral("Integration option :"), eftpos), "OptionLabel");
    ProviderCombo = named(new QComboBox(eftpos), "ProviderCombo");
    // Entries go in the order of eftposProviderList(), because page_.position is used as the
    // combo's index and the picked index goes back to chooseProvider.
    for (const EftposListEntry& e : eftposProviderList())
        ProviderCombo->addItem(e.caption);
    IdLabel = named(new QLabel(eftpos), "IdLabel");
    IdEdit = box(eftpos, "IdEdit", kSettingsTable, "MERCHID");
    LocLabel = named(new QLabel(eftpos), "LocLabel");
    LocEdit = box(eftpos, "LocEdit", kSettingsTable, "OCXLOC");
    // The id and location captions change with the provider and are blank
    // until one is chosen: the boxes' tips name them for a screen reader then.
    IdEdit->setToolTip(QStringLiteral("Merchant id, pairing code or port address"));
    OptionLabel->setBuddy(ProviderCombo);
    LocEdit->setToolTip(QStringLiteral("Location of the provider's configuration, folder or serial port"));
    FindBtn = button(eftpos, QStringLiteral("Find"), "FindBtn");
    PairBtn = button(eftpos, QStringLiteral("Pair with terminal"), "PairBtn");
    {
        auto* l = new QGridLayout(eftpos);
        l->addWidget(EftposOnCheck, 0, 0, 1, 2);
        l->addWidget(OptionLabel, 1, 0);
        l->addWidget(ProviderCombo, 1, 1);
        l->addWidget(IdLabel, 2, 0);
        l->addWidget(IdEdit, 2, 1);
        l->addWidget(LocLabel, 3, 0, 1, 2);
        l->addWidget(LocEdit, 4, 0, 1, 2);
        l->addWidget(FindBtn, 5, 0);
        l->addWidget(PairBtn, 5, 1);
        l->setRowStretch(6, 1);
    }
    PageControl1->addTab(eftpos, QStringLiteral("EFTPOS integration"));

    // ---- Auto backup
    BackupPage = new QWidget;
    BuAutoCheck = check(BackupPage, QStringLiteral("Activate auto backup"), "BuAutoCheck");
    BuDriveEdit = box(BackupPage, "BuDriveEdit", kSettingsTable, "BUDRIVE");
    GetDriveBtn = button(BackupPage, QStringLiteral("Get drive"), "GetDriveBtn");
    BuTimeEdit = box(BackupPage, "BuTimeEdit", kSettingsTable, "BUTIME");
    // Each 0 in the mask permits a digit without requiring it, so an unfilled box reads as "::"
    // and not as an empty text. The mask does not check hours, minutes or seconds either: 99:99:99
    // can be typed.
    BuTimeEdit->setInputMask(QStringLiteral("00:00:00"));
    BuTimeEdit->setToolTip(QStringLiteral("HH:MM:SS"));
    // Placed on the dialog and not on BackupPage, so the notice can be read from every tab and is
    // not greyed when that page is disabled.
    BackupNotice = named(new QLabel(this), "BackupNotice");
    BackupNotice->setStyleSheet(QStringLiteral("color: red"));
    {
        auto* l = new QGridLayout(BackupPage);
        l->addWidget(BuAutoCheck, 0, 0, 1, 3);
        l->addWidget(new QLabel(QStringLiteral("Selected drive to back up to:"), BackupPage), 1, 0);
        l->addWidget(BuDriveEdit, 1, 1);
        l->addWidget(GetDriveBtn, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("Start time :"), BackupPage), 2, 0);
        l->addWidget(BuTimeEdit, 2, 1);
        l->setRowStretch(3, 1);
    }
    PageControl1->addTab(BackupPage, QStringLiteral("Auto backup"));

    // ---- beside the pages
    ExitBtn = button(this, QStringLiteral("Exit"), "ExitBtn");
    SaveBtn = button(this, QStringLiteral("Save"), "SaveBtn");
    CancelBtn = button(this, QStringLiteral("Cancel"), "CancelBtn");
    ScalesBtn = button(this, QStringLiteral("Change scales settings"), "ScalesBtn");
    OrdersBtn = button(this, QStringLiteral("Display orders format"), "OrdersBtn");
    auto* help = new QLabel(QStringLiteral("F1 - Help"), this);
    help->setStyleSheet(QStringLiteral("color: red"));
    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ExitBtn, SaveBtn, CancelBtn, ScalesBtn, OrdersBtn, help, BackupNotice})
        side->addWidget(w);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(side);

    // Dependent controls follow their switch, whether ticked by a click or
    // by the load.
    connect(PrintAllCheck, &QCheckBox::toggled, this, [this](bool on) {
        PrintNoLabel->setVisible(on);
        PrintNoSpin->setVisible(on);
        AmtOnOrdCheck->setVisible(on);
    });
    connect(SwStaffCheck, &QCheckBox::toggled, this, [this](bool on) {
        SwTimerLabel->setVisible(on);
        SwTimerEdit->setVisible(on);
        // Switching cashier changes off also puts the timer to 0, so no old duration is saved
        // behind the hidden box. During a load showValues writes the stored timer after this has
        // run.
        if (!on)
            SwTimerEdit->setText(QStringLiteral("0"));
    });
    connect(SurchargeCheck, &QCheckBox::toggled, this, [this](bool on) {
        SurAmountLabel->setVisible(on);
        SurAmountEdit->setVisible(on);
        // As with the timer, an unticked surcharge leaves 0.00 in the hidden box: a typed 1.50 is
        // gone once the tick is removed, and ticking again starts from 0.00.
        if (!on)
            SurAmountEdit->setText(QStringLiteral("0.00"));
    });
    connect(SecondMonitorCheck, &QCheckBox::toggled, ShowSizeBox, &QWidget::setVisible);
    // The textChanged signal also comes for text set by code, so a code that is loaded or picked
    // from the list goes through the same check as a typed one.
    connect(DeptEdit, &QLineEdit::textChanged, this, &TWZGlobalSettings::DeptEditChange);
    connect(DeptBtn, &QPushButton::clicked, this, &TWZGlobalSettings::DeptBtnClick);
    // The clicked signal is used here because showEftposPage sets this box itself; with toggled,
    // drawing the page could call the handler that draws the page.
    connect(EftposOnCheck, &QCheckBox::clicked, this, &TWZGlobalSettings::EftposOnCheckClick);
    connect(ProviderCombo, &QComboBox::activated, this, &TWZGlobalSettings::ProviderComboChange);
    connect(FindBtn, &QPushButton::clicked, this, &TWZGlobalSettings::FindBtnClick);
    connect(PairBtn, &QPushButton::clicked, this, &TWZGlobalSettings::PairBtnClick);
    connect(GetDriveBtn, &QPushButton::clicked, this, &TWZGlobalSettings::GetDriveBtnClick);
    connect(marquee1Btn, &QPushButton::clicked, this, &TWZGlobalSettings::Marquee1BtnClick);
    connect(marquee2Btn, &QPushButton::clicked, this, &TWZGlobalSettings::Marquee2BtnClick);
    connect(TableDiagBtn, &QPushButton::clicked, this, &TWZGlobalSettings::TableDiagBtnClick);
    connect(StoreSaleBtn, &QPushButton::clicked, this, &TWZGlobalSettings::StoreSaleBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TWZGlobalSettings::ExitBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TWZGlobalSettings::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TWZGlobalSettings::CancelBtnClick);
    connect(ScalesBtn, &QPushButton::clicked, this, &TWZGlobalSettings::ScalesBtnClick);
    connect(OrdersBtn, &QPushButton::clicked, this, &TWZGlobalSettings::OrdersBtnClick);

    platform::touch::install(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("WZGlobalSettings"));
}

TWZGlobalSettings::~TWZGlobalSettings() = default;

// While bEditing is set, showing the window again leaves the typed values alone. FormActivate sets
// the flag and ExitBtnClick clears it.
void TWZGlobalSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!bEditing)
        FormActivate();
}

// Starts an editing session: a fresh model, the controls this shop has, then the stored values.
// The caller must have set iCoyCode and bFrmCR before the window is shown, because the model is
// made from them here.
void TWZGlobalSettings::FormActivate()
{
    PairBtn->hide();
    PageControl1->setCurrentIndex(0);
    // Becomes true when SaveBtnClick or PairBtnClick has stored something, so after the dialog
    // closes it tells whether settings were written.
    bModified = false;
    model_ = std::make_unique<SettingsFormModel>(platform::paths(), iCoyCode, bFrmCR);
    try {
        // A failure is reported and the window still opens; the facts below are then used as the
        // model has them.
        model_->activate();
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("Unable to open the settings tables!  ") + QString::fromLocal8Bit(e.what()));
    }
    const SettingsFormFacts& f = model_->facts();
    bFrmHosp = f.tablesLayoutShown;
    TableDiagLabel->setVisible(bFrmHosp);
    TableDiagEdit->setVisible(bFrmHosp);
    TableDiagBtn->setVisible(bFrmHosp);
    // The switches begin unticked, and loading an unticked value sends no toggled signal. Without
    // these calls the dependent controls would stand visible beside a switch that is off.
    PrintNoLabel->hide();
    PrintNoSpin->hide();
    AmtOnOrdCheck->hide();
    SurAmountLabel->hide();
    SurAmountEdit->hide();
    SwTimerLabel->hide();
    SwTimerEdit->hide();
    LoyaltyBox->setVisible(f.loyaltyShown);
    bAutoBU = f.autoBackup;
    BackupNotice->setText(bAutoBU ? QString() : QStringLiteral("Automatic back up not available."));
    ScalesCheck->setVisible(f.checkoutScale);
    ScalesCheck->setChecked(f.checkoutScale);
    ScalesBtn->setVisible(f.checkoutScale);
    ScalesBtn->setEnabled(f.checkoutScale);
    // Hiding a box does not take it out of the data: readControls reads its tick without looking
    // at whether it is shown.
    BookingsCheck->setVisible(f.bookingsShown);
    BookingsCheck->setEnabled(f.bookingsShown);
    DeptGroup->setVisible(f.departmentsShown);
    ClothingCheck->setVisible(f.multiItemShown);
    bEditing = true;
    LoadSettings();
    for (QWidget* w : std::initializer_list<QWidget*>{ExitBtn, CancelBtn, SaveBtn, PageControl1})
        w->setEnabled(true);
    // A widget disabled by its own setEnabled call stays disabled when its parent is enabled, so
    // the page remains greyed when PairBtnClick later enables PageControl1.
    BackupPage->setEnabled(bAutoBU);
}

void TWZGlobalSettings::fillPrinterLists()
{
    const QStringList names = platform::Printers::instance().names();
    for (PrinterGroup* g : {&ReceiptPrn, &ReportPrn, &KitchPrn, &LabelPrn, &Kitch2Prn, &Kitch3Prn}) {
        g->list->clear();
        g->list->addItems(names);
        // With no printers installed there is no entry to show. Otherwise the first name shows
        // merely as a starting point for the list; the printer in force is the one in the group's
        // box.
        g->list->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
}

// Brings the controls back to the stored values. FormActivate, Save, Cancel and a successful
// pairing all use it, so anything typed and not saved is lost whenever it succeeds.
void TWZGlobalSettings::LoadSettings()
{
    // The values start as those on the screen, so a field that load does not fill is shown again
    // unchanged.
    SettingsFormValues v = readControls();
    try {
        model_->load(v);
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("Unable to read the settings!  ") + QString::fromLocal8Bit(e.what()));
        // Leaves before any control is touched, so after a failed read the user still has what was
        // typed.
        return;
    }
    fillPrinterLists();
    showValues(v);
    // While the model is adding, the store sales status is not asked for and the label keeps its
    // text.
    if (!model_->adding())
        StoreSaleLabel->setText(model_->storeSaleStatus(platform::appClock().today()));
    bAdding = model_->adding();
}

// The counterpart of showValues. A new setting needs a line in both, or it would be saved without
// being shown or shown without being saved.
SettingsFormValues TWZGlobalSettings::readControls() const
{
    SettingsFormValues v;
    v.secOn = SecOnCheck->isChecked();
    v.bookings = BookingsCheck->isChecked();
    v.clothing = ClothingCheck->isChecked();
    v.linkDepts = LinkDeptsCheck->isChecked();
    v.checkoutScale = ScalesCheck->isChecked();
    // With no button checked the group returns -1, which becomes Loyalty::None; showValues turns
    // None back into -1, so an unmade choice survives a load and a save.
    v.loyalty = LoyaltyGroup->checkedId() < 0 ? Loyalty::None : Loyalty(LoyaltyGroup->checkedId());
    v.openDrawer = OpenDrawerCheck->isChecked();
    v.printAll = PrintAllCheck->isChecked();
    v.printNo = PrintNoSpin->value();
    v.amtOnOrd = AmtOnOrdCheck->isChecked();
    v.vouchDisc = VouchDiscCheck->isChecked();
    v.cashOut = CashOutCheck->isChecked();
    v.scanOn = ScanOnCheck->isChecked();
    v.discBtns = DiscBtnsCheck->isChecked();
    v.authReqd = AuthReqdCheck->isChecked();
    v.keepItBtn = KeepItBtnCheck->isChecked();
    v.surcharge = SurchargeCheck->isChecked();
    v.surAmount = SurAmountEdit->text();
    v.autoDef = AutoDefCheck->isChecked();
    v.markup = MarkupCheck->isChecked();
    v.swStaff = SwStaffCheck->isChecked();
    v.swTimer = SwTimerEdit->text();
    v.secondMonitor = SecondMonitorCheck->isChecked();
    v.hasOptions = HasOptionsCheck->isChecked();
    v.imageOptn = ImageOptnCheck->isChecked();
    v.floatAmt = FloatEdit->text();
    v.dept = DeptEdit->text();
    v.receipt80 = Receipt80Check->isChecked();
    v.a4Receipt = A4ReceiptCheck->isChecked();
    v.useDispOrd = UseDispOrdCheck->isChecked();
    v.incPayDet = IncPayDetCheck->isChecked();
    v.receiptPrn = ReceiptPrn.box->text();
    v.reportPrn = ReportPrn.box->text();
    v.kitchPrn = KitchPrn.box->text();
    v.labelPrn = LabelPrn.box->text();
    v.kitch2 = Kitch2Prn.box->text();
    v.kitch3 = Kitch3Prn.box->text();
    // The id is the size in inches: the 12 inch button gives "12", and no choice gives an empty
    // text instead of "-1".
    v.showSize = ShowSizeGroup->checkedId() < 0 ? QString() : QString::number(ShowSizeGroup->checkedId());
    // Here -1 is passed on as it stands when nothing is chosen, and choose() clears the group when
    // it gets it back.
    v.promptRecp = PromptRecpGroup->checkedId();
    v.disableDefaultMessage = DisableMessageCheck->isChecked();
    v.blankServedBy = BlankServedCheck->isChecked();
    v.marquee1 = Marquee1Edit->text();
    v.marquee2 = Marquee2Edit->text();
    v.tableDiag = TableDiagEdit->text();
    // The copy brings along what no control is read for, such as the provider's position, which
    // ProviderComboChange has already put in page_. The three lines below then lay the current
    // tick and texts over it.
    v.eftpos = page_;
    v.eftpos.eftposOn = EftposOnCheck->isChecked();
    v.eftpos.merchId = IdEdit->text();
    v.eftpos.ocxLoc = LocEdit->text();
    v.buAuto = BuAutoCheck->isChecked();
    v.buDrive = BuDriveEdit->text();
    v.buTime = BuTimeEdit->text();
    return v;
}

// Setting a control fires its signals, so the order of the lines matters: a switch is set before
// the box that its handler may reset. ScalesCheck is left out because FormActivate sets it from
// the facts.
void TWZGlobalSettings::showValues(const SettingsFormValues& v)
{
    SecOnCheck->setChecked(v.secOn);
    BookingsCheck->setChecked(v.bookings);
    ClothingCheck->setChecked(v.clothing);
    LinkDeptsCheck->setChecked(v.linkDepts);
    choose(LoyaltyGroup, v.loyalty == Loyalty::None ? -1 : int(v.loyalty));
    OpenDrawerCheck->setChecked(v.openDrawer);
    PrintAllCheck->setChecked(v.printAll);
    PrintNoSpin->setValue(v.printNo);
    AmtOnOrdCheck->setChecked(v.amtOnOrd);
    VouchDiscCheck->setChecked(v.vouchDisc);
    CashOutCheck->setChecked(v.cashOut);
    ScanOnCheck->setChecked(v.scanOn);
    DiscBtnsCheck->setChecked(v.discBtns);
    AuthReqdCheck->setChecked(v.authReqd);
    KeepItBtnCheck->setChecked(v.keepItBtn);
    SurchargeCheck->setChecked(v.surcharge);
    // Must follow the tick above. If loading unticks the box, its handler writes 0.00, and this
    // line then puts the loaded amount in place; the other way round the loaded amount would be
    // lost.
    SurAmountEdit->setText(v.surAmount);
    AutoDefCheck->setChecked(v.autoDef);
    MarkupCheck->setChecked(v.markup);
    SwStaffCheck->setChecked(v.swStaff);
    SwTimerEdit->setText(v.swTimer);
    SecondMonitorCheck->setChecked(v.secondMonitor);
    // Set directly because a tick that does not change sends no toggled signal: a box that was
    // unticked and loads as unticked would otherwise leave the size choice showing.
    ShowSizeBox->setVisible(v.secondMonitor);
    HasOptionsCheck->setChecked(v.hasOptions);
    ImageOptnCheck->setChecked(v.imageOptn);
    FloatEdit->setText(v.floatAmt);
    // Setting a text moves the cursor and drops the undo history, so an unchanged code is left
    // alone. A changed one runs DeptEditChange, which may switch Save on or off.
    if (DeptEdit->text() != v.dept)
        DeptEdit->setText(v.dept);
    Receipt80Check->setChecked(v.receipt80);
    A4ReceiptCheck->setChecked(v.a4Receipt);
    UseDispOrdCheck->setChecked(v.useDispOrd);
    IncPayDetCheck->setChecked(v.incPayDet);
    ReceiptPrn.box->setText(v.receiptPrn);
    ReportPrn.box->setText(v.reportPrn);
    KitchPrn.box->setText(v.kitchPrn);
    LabelPrn.box->setText(v.labelPrn);
    Kitch2Prn.box->setText(v.kitch2);
    Kitch3Prn.box->setText(v.kitch3);
    // A text that is not a number converts to 0, which is no button's id in this group, so it
    // clears the choice just as an empty text does.
    choose(ShowSizeGroup, v.showSize.isEmpty() ? -1 : v.showSize.toInt());
    choose(PromptRecpGroup, v.promptRecp);
    DisableMessageCheck->setChecked(v.disableDefaultMessage);
    BlankServedCheck->setChecked(v.blankServedBy);
    Marquee1Edit->setText(v.marquee1);
    Marquee2Edit->setText(v.marquee2);
    TableDiagEdit->setText(v.tableDiag);
    // The page state has to be replaced before it is drawn, since showEftposPage reads nothing but
    // page_.
    page_ = v.eftpos;
    showEftposPage();
    BuAutoCheck->setChecked(v.buAuto);
    BuDriveEdit->setText(v.buDrive);
    BuTimeEdit->setText(v.buTime);
}

// Draws the whole EFTPOS page from page_ and overwrites both text boxes. A handler that changes
// page_ must therefore first copy the typed texts into it.
void TWZGlobalSettings::showEftposPage()
{
    EftposOnCheck->setChecked(page_.eftposOn);
    ProviderCombo->setVisible(page_.listShown);
    if (page_.position >= 0) {
        // A listed provider needs a plain list; this also undoes the editable state left by an
        // earlier stored name that was not in the list.
        ProviderCombo->setEditable(false);
        ProviderCombo->setCurrentIndex(page_.position);
    } else {
        // A stored name outside the list shows as the list's text.
        ProviderCombo->setEditable(true);
        // Has to come before the text is set, because changing the index of an editable combo box
        // rewrites its text.
        ProviderCombo->setCurrentIndex(-1);
        ProviderCombo->setEditText(page_.listText);
    }
    OptionLabel->setVisible(page_.optionCaptionShown);
    IdLabel->setVisible(page_.idCaptionShown);
    IdLabel->setText(page_.idCaption);
    IdEdit->setVisible(page_.idBoxShown);
    IdEdit->setText(page_.merchId);
    LocLabel->setVisible(page_.locCaptionShown);
    LocLabel->setText(page_.locCaption);
    LocEdit->setVisible(page_.locBoxShown);
    LocEdit->setText(page_.ocxLoc);
    // The boxes' names follow their captions, which change with the
    // provider; a blank caption leaves the box its tip.
    for (auto [edit, caption] : {std::pair{IdEdit, page_.idCaption}, std::pair{LocEdit, page_.locCaption}})
        edit->setAccessibleName(caption.trimmed().isEmpty() ? edit->toolTip() : platform::captionName(caption));
    FindBtn->setVisible(page_.findShown);
    FindBtn->setText(page_.findCaption);
    PairBtn->setVisible(page_.pairShown);
}

void TWZGlobalSettings::EftposOnCheckClick()
{
    // Saves the typed id and location into page_ before the page is redrawn; otherwise
    // showEftposPage would put the older texts back over them.
    page_.merchId = IdEdit->text();
    page_.ocxLoc = LocEdit->text();
    setEftposOn(page_, EftposOnCheck->isChecked());
    showEftposPage();
}

void TWZGlobalSettings::ProviderComboChange(int index)
{
    // The typed texts go into page_ first here as well, so chooseProvider works on what the boxes
    // hold now and not on what was last loaded.
    page_.merchId = IdEdit->text();
    page_.ocxLoc = LocEdit->text();
    chooseProvider(page_, index, eftposEnvironment(platform::paths()));
    showEftposPage();
    SaveBtn->setEnabled(true);
}

void TWZGlobalSettings::FindBtnClick()
{
    // The same button serves two kinds of location. A serial provider gets the port picker, the
    // others the file finder, and either result goes into LocEdit; leaving the picker without a
    // choice keeps the old text.
    if (isSerialProvider(page_.position)) {
        TSerialSectionForm picker(this);
        platform::dialogs().runModal(picker);
        if (picker.bOk)
            LocEdit->setText(picker.sCommPort);
        return;
    }
    TFindTextXMLFile picker(this);
    const QString caption = dpsFilePickerCaption(platform::paths());
    // An empty caption means that the finder keeps its own title.
    if (!caption.isEmpty())
        picker.setWindowTitle(caption);
    picker.bFrmLocal = false;
    platform::dialogs().runModal(picker);
    if (picker.bFileSel)
        LocEdit->setText(picker.sFileLoc);
}

// Pairs the terminal with the code in IdEdit and, when that succeeds, stores the settings row at
// once, so the user need not press Save to keep the pairing.
void TWZGlobalSettings::PairBtnClick()
{
    platform::Dialogs& d = platform::dialogs();
    const QString code = IdEdit->text();
    if (code.isEmpty()) {
        d.beep();
        d.beep();
        d.showMessage(kNoPairingCode);
        return;
    }
    const QString busName = CompanyControl(platform::paths().dataDir()).businessName(iCoyCode);
    const PairingRequest request = pairingRequest(payment::CloudEftposConfig::read(platform::paths()), code, busName);
    payment::UnavailableEftposProvider none;
    // With no provider set, the local UnavailableEftposProvider takes the call, so the answer goes
    // through the same outcomes below. It is declared outside the expression because p refers to
    // it until the call is done.
    payment::EftposProvider& p = provider ? *provider : static_cast<payment::EftposProvider&>(none);
    const PairingResult result = pairingResult(p.PairTerminal(request.address, request.body));
    switch (result.outcome) {
    case PairingOutcome::Paired: {
        d.beep();
        d.showMessage(result.message);
        // Stores the row from what the controls show now, including other changes not yet saved.
        // The EFTPOS check and the scale set-up of SaveBtnClick are not run here.
        const SettingsSaveOutcome saved = model_->saveSettingsRow(readControls());
        if (saved.result != SettingsSaveResult::Saved) {
            d.showMessage(saved.message);
            // The terminal is paired by now but the row was not written, so bModified stays as it
            // was and the typed values stay on the screen.
            return;
        }
        for (QWidget* w : std::initializer_list<QWidget*>{ExitBtn, CancelBtn, SaveBtn, PageControl1})
            w->setEnabled(true);
        // Shows the row as stored; bModified is set afterwards so the dialog's result tells of the
        // change.
        LoadSettings();
        bModified = true;
        return;
    }
    case PairingOutcome::Refused:
        d.beep();
        d.beep();
        d.showMessage(result.message);
        return;
    case PairingOutcome::Failed:
        d.showMessage(result.message);
        return;
    case PairingOutcome::NothingToDo:
        return;
    }
}

void TWZGlobalSettings::DeptEditChange()
{
    // Before the first FormActivate there is no model to ask, and a text change then has nothing
    // to be checked against.
    if (!model_)
        return;
    DepartmentCheck c;
    try {
        c = model_->checkDepartment(DeptEdit->text());
    } catch (const data::DataError&) {
        c.status = QStringLiteral("Could not find that department code!");
    }
    if (!DeptEdit->text().isEmpty() || !c.status.isEmpty())
        DeptStatus->setText(c.status);
    // saveEnabled has three states: true and false switch the Save button, while an empty value
    // leaves it as it is.
    if (c.saveEnabled)
        SaveBtn->setEnabled(*c.saveEnabled);
}

void TWZGlobalSettings::DeptBtnClick()
{
    TDeptViewForm picker(this);
    picker.iCoyCode = iCoyCode;
    platform::dialogs().runModal(picker);
    // Setting the text is enough: its textChanged signal runs DeptEditChange, which checks the
    // picked code and fills the status.
    if (picker.bSelected)
        DeptEdit->setText(picker.CodeHolder);
}

void TWZGlobalSettings::GetDriveBtnClick()
{
    TGetBackupDrive picker(this);
    picker.bFrmLocal = false;
    platform::dialogs().runModal(picker);
    if (picker.bFileSel)
        BuDriveEdit->setText(picker.sDrive);
}

// Returns the picked file, or an empty text when the user cancels; the callers then leave their
// box as it was.
QString TWZGlobalSettings::chooseFile(const QString& filter)
{
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setDirectory(platform::paths().programDir());
    chooser.setNameFilter(filter);
    // Both tests are needed before constFirst, which must not be called on an empty list.
    if (platform::dialogs().runModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

void TWZGlobalSettings::Marquee1BtnClick()
{
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // This location is a folder, not a file, so chooseFile with its existing-file mode does not
    // serve here. ShowDirsOnly below has an effect only in this mode.
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setDirectory(platform::paths().programDir());
    if (platform::dialogs().runModal(chooser) == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        Marquee1Edit->setText(chooser.selectedFiles().constFirst());
}

void TWZGlobalSettings::Marquee2BtnClick()
{
    const QString file = chooseFile(QStringLiteral("JPG files (*.jpg)"));
    if (!file.isEmpty())
        Marquee2Edit->setText(file);
}

void TWZGlobalSettings::TableDiagBtnClick()
{
    const QString file = chooseFile(QStringLiteral("dgr files (*.dgr)"));
    if (!file.isEmpty())
        TableDiagEdit->setText(file);
}

// Saves in a fixed order: the EFTPOS entries are checked, the model writes, the controls are
// loaded again, and the scale set-up comes last. A refusal at any of the first steps returns with
// the typed values still on the screen.
void TWZGlobalSettings::SaveBtnClick()
{
    platform::Dialogs& d = platform::dialogs();
    SettingsFormValues v = readControls();
    switch (checkEftpos(v.eftpos)) {
    case EftposCheck::Fails:
        d.beep();
        d.error(eftposRefusal(v.eftpos));
        // The refused box may be on a tab that is not showing; showBox turns to it, so the user
        // sees which entry the message means.
        showBox(eftposRefusalIsTheId(v.eftpos) ? IdEdit : LocEdit);
        return;
    case EftposCheck::AskNoPairingCode:
        d.beep();
        // Saving without a pairing code is allowed, but only on an explicit OK; any other answer
        // stops before anything is written.
        if (d.ask(kNoPairingCodeQuestion) != platform::Answer::Ok)
            return;
        break;
    case EftposCheck::Passes:
        break;
    }
    SettingsSaveOutcome saved;
    try {
        saved = model_->save(v);
    } catch (const data::DataError&) {
        // An exception is turned into an ordinary failed outcome, so the beep, the message and the
        // return below serve both ways of failing. Its box name is empty, so no control is singled
        // out.
        saved = {SettingsSaveResult::CompanyFailed, kCompanySaveFailed, {}, {}};
    }
    if (saved.result != SettingsSaveResult::Saved) {
        d.beep();
        d.error(saved.message);
        // The model names the control at fault by its object name. Renaming a control would make
        // this search return null, which showBox ignores.
        if (!saved.box.isEmpty())
            showBox(findChild<QWidget*>(saved.box));
        return;
    }
    LoadSettings();
    bModified = true;
    // The checkout scale needs its set-up once: without Scales.ini the
    // set-up opens, and a set-up left without confirming unticks the box.
    if (ScalesCheck->isChecked() && !QFileInfo::exists(platform::paths().dataFile(QStringLiteral("Scales.ini")))) {
        // The result has three states: empty when the screen is not built, false when it was left
        // without confirming, true when it was confirmed. The first also gets a message, and only
        // the last keeps the tick.
        const std::optional<bool> set = runSetupScreen(SetupScreen::CheckoutScales, iCoyCode, this);
        if (!set)
            d.information(TWZMainForm::notBuiltMessage(QStringLiteral("The checkout scale set-up")));
        if (!set.value_or(false))
            ScalesCheck->setChecked(false);
    }
}

// Brings the page that holds the box to the front and puts the cursor in it. A null box is
// ignored.
void TWZGlobalSettings::showBox(QWidget* box)
{
    if (!box)
        return;
    // isAncestorOf also finds boxes nested in a group, such as DeptEdit inside DeptGroup. The page
    // is changed before the focus is set, because a box on a hidden page cannot take the focus at
    // once.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(box))
            PageControl1->setCurrentIndex(i);
    box->setFocus(Qt::OtherFocusReason);
}

// Puts the stored values back and leaves the window open; closing it is the work of ExitBtnClick.
void TWZGlobalSettings::CancelBtnClick() { LoadSettings(); }

// Closes without saving. The backup program is started or closed by the row read afresh here, so a
// backup tick that was changed but not saved has no effect.
void TWZGlobalSettings::ExitBtnClick()
{
    std::optional<PosSettings> row;
    try {
        row = readCompanySettings(platform::paths().dataDir(), iCoyCode);
    } catch (const data::DataError&) {
        // A row that cannot be read is treated like one that does not exist: the defaults of
        // PosSettings then decide below.
        row.reset();
    }
    const PosSettings stored = row.value_or(PosSettings{});
    BackupProgram& backup = backupProgram();
    if (stored.buAuto != 0) {
        const QString exe = platform::paths().programFile(kBackupProgramFile);
        // Starts the program only when a drive is stored, none is running already and its file is
        // there. With auto backup on and one of these unmet, nothing happens: the else below
        // belongs to the outer test and closes a running program only when auto backup is off.
        if (!stored.buDrive.trimmed().isEmpty() && !backup.isRunning() && QFileInfo(exe).isFile())
            backup.start(exe);
    } else if (backup.isRunning()) {
        backup.requestClose();
    }
    // Lets the next show run FormActivate and load again, if the same form object is reused.
    bEditing = false;
    accept();
}

void TWZGlobalSettings::ScalesBtnClick()
{
    // Tests whether there is a result at all, not what it is: a set-up that was opened and left
    // unconfirmed returns false inside the optional and gives no message.
    if (!runSetupScreen(SetupScreen::CheckoutScales, iCoyCode, this))
        platform::dialogs().information(TWZMainForm::notBuiltMessage(QStringLiteral("The checkout scale set-up")));
}

void TWZGlobalSettings::OrdersBtnClick()
{
    if (!openSetupScreen(SetupScreen::OrderLayout, iCoyCode, this))
        platform::dialogs().information(TWZMainForm::notBuiltMessage(QStringLiteral("The order docket layout")));
}

void TWZGlobalSettings::StoreSaleBtnClick()
{
    TWZStoreSalesForm form(iCoyCode, model_->storedRow(), this);
    platform::dialogs().runModal(form);
    // The status line follows the row as now stored; the other controls
    // keep what the user has typed and not yet saved.
    SettingsFormValues stored;
    try {
        // The loaded values go into a local that is never shown; the call is made so that the
        // model has read the row again before the status is asked for.
        model_->load(stored);
    } catch (const data::DataError&) {
        // On a failed read the label keeps its earlier status and no message appears.
        return;
    }
    if (!model_->adding())
        StoreSaleLabel->setText(model_->storeSaleStatus(platform::appClock().today()));
}

} // namespace brindle::shell
