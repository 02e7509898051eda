#include "shell/forms/CompanyForm.h"
#include "shell/CompanyControl.h"
#include "shell/forms/FormWidgets.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchLook.h"
#include "platform/TypedNumber.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/CoyLogoForm.h"
#include "shell/ImageLocations.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

const QString kGstNumberMask = QStringLiteral("xxx-xxx-xxx; ");
// The largest the form shows the company logo.
const QSize kLogoBox(240, 160);

} // namespace

TJXCompanyForm::TJXCompanyForm(QWidget* parent)
    : QDialog(parent)
    , maintenance_(platform::paths().dataDir())
{
    setObjectName(QStringLiteral("JXCompanyForm"));
    setWindowTitle(QStringLiteral("Brindle Company Maintenance"));

    // Each box takes what its column holds, so a name is stored as typed.
    BusNameEdit = forms::box(this, "BusNameEdit", kCompanyTable, "BUSNAME");
    CoyDescEdit = forms::box(this, "CoyDescEdit", kCompanyTable, "COYDESC");
    Address1Edit = forms::box(this, "Address1Edit", kCompanyTable, "ADDRESS1");
    Address2Edit = forms::box(this, "Address2Edit", kCompanyTable, "ADDRESS2");
    Address3Edit = forms::box(this, "Address3Edit", kCompanyTable, "ADDRESS3");
    SigNameEdit = forms::box(this, "SigNameEdit", kCompanyTable, "SIGNAME");
    PhoneEdit = forms::box(this, "PhoneEdit", kCompanyTable, "PHONENO");
    FaxEdit = forms::box(this, "FaxEdit", kCompanyTable, "FAXNO");

    RecAutoCheck = new QCheckBox(QStringLiteral("Activate system save on shutdown."), this);
    RecAutoCheck->setObjectName(QStringLiteral("RecAutoCheck"));
    ScaleCheck = new QCheckBox(QStringLiteral("Use checkout scale"), this);
    ScaleCheck->setObjectName(QStringLiteral("ScaleCheck"));

    GSTGroup = new QGroupBox(QStringLiteral("Sales tax settings"), this);
    GSTGroup->setObjectName(QStringLiteral("GSTGroup"));
    RegisteredCheck = new QCheckBox(QStringLiteral("Registered"), GSTGroup);
    RegisteredCheck->setObjectName(QStringLiteral("RegisteredCheck"));
    PercentEdit = new QLineEdit(GSTGroup);
    PercentEdit->setObjectName(QStringLiteral("PercentEdit"));
    PercentEdit->setMaxLength(20);
    PeriodSpin = new QSpinBox(GSTGroup);
    PeriodSpin->setObjectName(QStringLiteral("PeriodSpin"));
    PeriodSpin->setRange(1, 12);
    GSTNumberEdit = new QLineEdit(GSTGroup);
    GSTNumberEdit->setObjectName(QStringLiteral("GSTNumberEdit"));
    GSTNumberEdit->setInputMask(kGstNumberMask);
    StockExTaxCheck = new QCheckBox(QStringLiteral("Stock prices exclude tax"), GSTGroup);
    StockExTaxCheck->setObjectName(QStringLiteral("StockExTaxCheck"));
    auto* basisBox = new QGroupBox(QStringLiteral("Accounting Basis"), GSTGroup);
    basisBox->setObjectName(QStringLiteral("BasisBox"));
    InvoiceRadio = new QRadioButton(QStringLiteral("Invoice"), basisBox);
    InvoiceRadio->setObjectName(QStringLiteral("InvoiceRadio"));
    PaymentRadio = new QRadioButton(QStringLiteral("Payment"), basisBox);
    PaymentRadio->setObjectName(QStringLiteral("PaymentRadio"));
    HybridRadio = new QRadioButton(QStringLiteral("Hybrid"), basisBox);
    HybridRadio->setObjectName(QStringLiteral("HybridRadio"));
    BasisGroup = new QButtonGroup(this);
    BasisGroup->addButton(InvoiceRadio);
    BasisGroup->addButton(PaymentRadio);
    BasisGroup->addButton(HybridRadio);

    auto* basisLayout = new QHBoxLayout(basisBox);
    basisLayout->addWidget(InvoiceRadio);
    basisLayout->addWidget(PaymentRadio);
    basisLayout->addWidget(HybridRadio);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(QStringLiteral("No. of"), GSTGroup));
    PeriodSpin->setAccessibleName(QStringLiteral("No. of months in a GST period"));
    periodRow->addWidget(PeriodSpin);
    periodRow->addWidget(new QLabel(QStringLiteral("Months"), GSTGroup));
    periodRow->addStretch(1);
    auto* gstLayout = new QFormLayout(GSTGroup);
    gstLayout->addRow(RegisteredCheck);
    gstLayout->addRow(QStringLiteral("Percent [*]"), PercentEdit);
    gstLayout->addRow(periodRow);
    gstLayout->addRow(QStringLiteral("Number [*]"), GSTNumberEdit);
    gstLayout->addRow(StockExTaxCheck);
    gstLayout->addRow(basisBox);

    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setAlignment(Qt::AlignCenter);
    LogoImage->setMaximumSize(kLogoBox);
    LogoImage->hide();

    ExitBtn = forms::button(this, QStringLiteral("E&xit"), "ExitBtn");
    EditBtn = forms::button(this, QStringLiteral("E&dit"), "EditBtn");
    SaveBtn = forms::button(this, QStringLiteral("&Save"), "SaveBtn");
    SaveBtn->setDefault(true);
    CancelBtn = forms::button(this, QStringLiteral("Cancel"), "CancelBtn");
    DeleteBtn = forms::button(this, QStringLiteral("Delete"), "DeleteBtn");
    LoadLogoBtn = forms::button(this, QStringLiteral("Load logo"), "LoadLogoBtn");
    LoadLogoBtn->setToolTip(QStringLiteral("Load a company logo - bmp file format. Must be named 'logo.bmp'"));

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    auto* navFirst = forms::button(DBNavigator1, QStringLiteral("|<"), "NavFirst");
    auto* navPrior = forms::button(DBNavigator1, QStringLiteral("<"), "NavPrior");
    auto* navNext = forms::button(DBNavigator1, QStringLiteral(">"), "NavNext");
    auto* navLast = forms::button(DBNavigator1, QStringLiteral(">|"), "NavLast");
    for (QPushButton* b : {navFirst, navPrior, navNext, navLast}) {
        b->setFixedWidth(36);
        navLayout->addWidget(b);
    }

    auto* help = new QLabel(QStringLiteral("F1 - Help"), this);
    help->setObjectName(QStringLiteral("HelpLabel"));
    help->setStyleSheet(QStringLiteral("color: red;"));
    StatusMode = new QLabel(this);
    StatusMode->setObjectName(QStringLiteral("StatusMode"));
    StatusDate = new QLabel(this);
    StatusDate->setObjectName(QStringLiteral("StatusDate"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Company &Name [*]"), BusNameEdit);
    fields->addRow(QStringLiteral("&Description"), CoyDescEdit);
    fields->addRow(QStringLiteral("&Address"), Address1Edit);
    fields->addRow(QString(), Address2Edit);
    fields->addRow(QString(), Address3Edit);
    fields->addRow(QStringLiteral("Email/web site :"), SigNameEdit);
    fields->addRow(QStringLiteral("Phone Number"), PhoneEdit);
    fields->addRow(QStringLiteral("Fax"), FaxEdit);
    fields->addRow(RecAutoCheck);
    fields->addRow(ScaleCheck);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(LogoImage);
    left->addStretch(1);
    body->addLayout(left, 3);
    body->addWidget(GSTGroup, 2);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {EditBtn, SaveBtn, CancelBtn, DeleteBtn, LoadLogoBtn})
        buttons->addWidget(b);
    buttons->addWidget(DBNavigator1);
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(ExitBtn);

    auto* status = new QHBoxLayout;
    StatusMode->setFrameShape(QFrame::Panel);
    StatusMode->setFrameShadow(QFrame::Sunken);
    StatusDate->setFrameShape(QFrame::Panel);
    StatusDate->setFrameShadow(QFrame::Sunken);
    status->addWidget(StatusMode, 1);
    status->addWidget(StatusDate, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->addLayout(status);

    connect(EditBtn, &QPushButton::clicked, this, &TJXCompanyForm::EditBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TJXCompanyForm::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TJXCompanyForm::CancelBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TJXCompanyForm::DeleteBtnClick);
    connect(LoadLogoBtn, &QPushButton::clicked, this, &TJXCompanyForm::LoadLogoBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TJXCompanyForm::ExitBtnClick);
    connect(navFirst, &QPushButton::clicked, this, &TJXCompanyForm::NavFirstClick);
    connect(navPrior, &QPushButton::clicked, this, &TJXCompanyForm::NavPriorClick);
    connect(navNext, &QPushButton::clicked, this, &TJXCompanyForm::NavNextClick);
    connect(navLast, &QPushButton::clicked, this, &TJXCompanyForm::NavLastClick);

    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("JXCompanyForm"));
}

TJXCompanyForm::~TJXCompanyForm() = default;

void TJXCompanyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!bTablesOpen)
        FormActivate();
}

void TJXCompanyForm::FormActivate()
{
    ScaleCheck->setVisible(maintenance_.scaleSwitchShown());
    try {
        maintenance_.open();
    } catch (const data::DataError&) {
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("Unable to open company table!"));
    }
    bTablesOpen = true;
    StatusDate->setText(QLocale(QLocale::English).toString(platform::appClock().today(),
                                                           QStringLiteral("d MMMM yyyy")));
    showRow();
    setButtons();
}

void TJXCompanyForm::showRow()
{
    std::optional<CompanyRecord> row;
    try {
        row = maintenance_.current();
    } catch (const data::DataError&) {
        row.reset();
    }
    const CompanyFormValues v = row ? CompanyFormValues::from(*row) : CompanyFormValues{};
    BusNameEdit->setText(v.busName);
    CoyDescEdit->setText(v.coyDesc);
    Address1Edit->setText(v.address1);
    Address2Edit->setText(v.address2);
    Address3Edit->setText(v.address3);
    SigNameEdit->setText(v.sigName);
    PhoneEdit->setText(v.phoneNo);
    FaxEdit->setText(v.faxNo);
    ScaleCheck->setChecked(v.useMat2);
    StockExTaxCheck->setChecked(v.useTable1);
    RegisteredCheck->setChecked(v.gstRegistered);
    GSTNumberEdit->setText(v.gstNumber);
    PercentEdit->setText(row ? v.gstPercent : QString());
    PeriodSpin->setValue(v.gstPeriod);
    // Another basis letter leaves the buttons as they are.
    if (v.gstType == QLatin1String("I"))
        InvoiceRadio->setChecked(true);
    else if (v.gstType == QLatin1String("P"))
        PaymentRadio->setChecked(true);
    else if (v.gstType == QLatin1String("H"))
        HybridRadio->setChecked(true);
    RecAutoCheck->setChecked(v.recAuto);
    showLogo();
}

void TJXCompanyForm::showLogo()
{
    StockExTaxCheck->setVisible(maintenance_.stockPricesSwitchShown());
    StockExTaxCheck->setEnabled(maintenance_.stockPricesSwitchShown()
                                && maintenance_.mode() != CompanyFormMode::Viewing);
    std::optional<CompanyRecord> row;
    try {
        row = maintenance_.current();
    } catch (const data::DataError&) {
        row.reset();
    }
    const ImageLocations images(platform::paths().dataDir());
    const QString logoFile = images.companyLogoFile();
    if (!row || !QFileInfo(logoFile).isFile()
        || images.companyLogo(QString::number(row->coyCode)).isEmpty()) {
        LogoImage->clear();
        LogoImage->hide();
        return;
    }
    showCompanyLogo(*LogoImage, logoFile, kLogoBox);
}

void TJXCompanyForm::setButtons()
{
    const CompanyFormMode mode = maintenance_.mode();
    const bool viewing = mode == CompanyFormMode::Viewing;
    StatusMode->setText(mode == CompanyFormMode::Viewing  ? QStringLiteral("Viewing company.")
                        : mode == CompanyFormMode::Editing ? QStringLiteral("Editing company.")
                                                           : QStringLiteral("Adding new company."));
    EditBtn->setEnabled(viewing);
    ExitBtn->setEnabled(viewing);
    CancelBtn->setEnabled(!viewing);
    SaveBtn->setEnabled(!viewing);
    DeleteBtn->setEnabled(viewing);
    LoadLogoBtn->setEnabled(viewing);
    DBNavigator1->setEnabled(viewing);
    for (QWidget* w : std::initializer_list<QWidget*>{BusNameEdit, CoyDescEdit, Address1Edit, Address2Edit,
                                                      Address3Edit, SigNameEdit, PhoneEdit, FaxEdit,
                                                      GSTGroup, RecAutoCheck})
        w->setEnabled(!viewing);
    StockExTaxCheck->setEnabled(!viewing && maintenance_.stockPricesSwitchShown());
    ScaleCheck->setEnabled(true);
}

QString TJXCompanyForm::gstNumberText() const
{
    // The nine places with the hyphens and blanks for the empty places; a
    // number with no place filled is stored empty.
    const QString shown = GSTNumberEdit->displayText();
    QString places = shown;
    places.remove(QLatin1Char('-'));
    return places.trimmed().isEmpty() ? QString() : shown;
}

CompanyFormValues TJXCompanyForm::typedValues() const
{
    CompanyFormValues v;
    v.busName = BusNameEdit->text();
    v.coyDesc = CoyDescEdit->text();
    v.address1 = Address1Edit->text();
    v.address2 = Address2Edit->text();
    v.address3 = Address3Edit->text();
    v.sigName = SigNameEdit->text();
    v.phoneNo = PhoneEdit->text();
    v.faxNo = FaxEdit->text();
    v.recAuto = RecAutoCheck->isChecked();
    v.useMat2 = ScaleCheck->isChecked();
    v.useTable1 = StockExTaxCheck->isChecked();
    v.gstRegistered = RegisteredCheck->isChecked();
    v.gstPercent = PercentEdit->text();
    v.gstPeriod = PeriodSpin->value();
    v.gstNumber = gstNumberText();
    v.gstType = InvoiceRadio->isChecked()   ? QStringLiteral("I")
                : PaymentRadio->isChecked() ? QStringLiteral("P")
                : HybridRadio->isChecked()  ? QStringLiteral("H")
                                            : QString();
    return v;
}

void TJXCompanyForm::EditBtnClick()
{
    maintenance_.startEdit();
    setButtons();
    BusNameEdit->setFocus();
}

void TJXCompanyForm::CancelBtnClick()
{
    maintenance_.cancel();
    showRow();
    setButtons();
}

void TJXCompanyForm::SaveBtnClick()
{
    const CompanyFormValues values = typedValues();
    switch (maintenance_.save(values)) {
    case CompanySaveResult::Saved:
        bUpDated = true;
        showRow();
        setButtons();
        return;
    case CompanySaveResult::NeedsTaxPercent:
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("You have registered for G.S.T. Please enter a tax percent."));
        return;
    case CompanySaveResult::NotANumber:
        platform::dialogs().error(platform::notANumberMessage(values.gstPercent));
        return;
    case CompanySaveResult::Failed:
        bUpDated = false;
        platform::dialogs().beep();
        platform::dialogs().warning(
            QStringLiteral("Save failed.  Is someone else editing system settings/company control?"));
        return;
    case CompanySaveResult::NotAllowed:
        return;
    }
}

void TJXCompanyForm::DeleteBtnClick()
{
    if (maintenance_.mode() != CompanyFormMode::Viewing || maintenance_.position() < 0)
        return;
    if (platform::dialogs().ask(QStringLiteral("Confirm company deletion?"), platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    switch (maintenance_.deleteCurrent()) {
    case CompanyDeleteResult::Deleted:
        showRow();
        setButtons();
        return;
    case CompanyDeleteResult::InUse:
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Delete all departments and accounts first!"));
        return;
    case CompanyDeleteResult::Failed:
        platform::dialogs().beep();
        platform::dialogs().error(maintenance_.lastError());
        return;
    case CompanyDeleteResult::NoRow:
        return;
    }
}

void TJXCompanyForm::LoadLogoBtnClick()
{
    std::optional<CompanyRecord> row;
    try {
        row = maintenance_.current();
    } catch (const data::DataError&) {
        return;
    }
    if (!row)
        return;
    TCoyLogoForm logo(this);
    logo.sCoyCode = QString::number(row->coyCode);
    platform::dialogs().runModal(logo);
    showLogo();
}

void TJXCompanyForm::NavFirstClick()
{
    maintenance_.first();
    showRow();
}

void TJXCompanyForm::NavPriorClick()
{
    maintenance_.prior();
    showRow();
}

void TJXCompanyForm::NavNextClick()
{
    maintenance_.next();
    showRow();
}

void TJXCompanyForm::NavLastClick()
{
    maintenance_.last();
    showRow();
}

void TJXCompanyForm::ExitBtnClick()
{
    reject();
}

bool TJXCompanyForm::FormCloseQuery()
{
    if (maintenance_.canClose())
        return true;
    platform::dialogs().warning(QStringLiteral("Complete edit, or Cancel!"));
    return false;
}

void TJXCompanyForm::done(int result)
{
    if (!FormCloseQuery())
        return;
    maintenance_.close();
    bTablesOpen = false;
    QDialog::done(result);
}

} // namespace brindle::shell
