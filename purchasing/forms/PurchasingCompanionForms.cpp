/*
 * Runs the dialogs that surround the order screen, together with the replenishment and requisition
 * screens. The order screen reaches its dialogs through an OrderCompanions object, which
 * installOrderCompanions puts in place; each call there opens a modal form and reads the form's
 * public members once it closes. The forms keep a data folder and a company number and read the
 * tables again when they refill. TEmailOrderForm and TReplenishStockForm need FormActivate() after
 * construction and before they are shown, while the others load in their constructors. Failures
 * caught here end in a warning or a message.
 */
#include "purchasing/forms/PurchasingCompanionForms.h"

#include "data/Table.h"
#include "data/forms/ColumnBoxes.h"
#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TypedNumber.h"
#include "platform/WindowPlacement.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderList.h"
#include "purchasing/OrderMail.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/PurchasingPickers.h"
#include "purchasing/PurchasingPrintouts.h"
#include "purchasing/Replenishment.h"
#include "purchasing/Requisitions.h"
#include "purchasing/SalesPick.h"
#include "purchasing/forms/PurchasingGrids.h"
#include "purchasing/forms/ReportPreviews.h"
#include "purchasing/forms/RulesAndRequisitionForms.h"
#include "purchasing/forms/StockOrderForms.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "shell/CompanyControl.h"
#include "stock/StockContext.h"
#include "stock/StockRecords.h"
#include "stock/forms/StockHubForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::purchasing {

namespace {

// Marks a request that is refused before any work starts, such as a preview that is already open;
// a single beep goes with the milder messages.
void companionTwoBeeps()
{
    platform::dialogs().beep();
    platform::dialogs().beep();
}

std::optional<stock::Supplier> supplierOf(const QString& dataFolder, int coy, const QString& code)
{
    // The key is company first, then code: company 1 and " ABC " give "1-ABC". This is the reverse
    // of orderKey(), where the company number comes last.
    return stock::StockRecords(dataFolder).supplier(QString::number(coy) + QLatin1Char('-') + code.trimmed());
}

// The company's supplier codes in file order.
QStringList supplierCodes(const QString& dataFolder, int coy)
{
    // Also serves as the test for whether the company has a supplier at all; an empty list makes
    // the replenishment screen refuse its actions.
    QStringList out;
    data::Table t;
    t.open(dataFolder, QStringLiteral("JXSupp.DBF"));
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("COYNO")).asInteger() == coy)
            out << t.field(QStringLiteral("SUPPCODE")).asString();
    return out;
}

QString failureOf(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

} // namespace

// --- order list -------------------------------------------------------------

TStockListForm::TStockListForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), coy_(iCoyCode)
{
    // Nothing is loaded directly here. The last statement ticks BySupplier, which fires toggled
    // and so runs refill(); the grid, the search boxes and the connections must therefore exist
    // before it.
    setWindowTitle(OrderListText::Caption + shell::CompanyControl(dataFolder_).businessName(coy_));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ClientSearch = new QLineEdit(this);
    SupplierSearch = new QLineEdit(this);
    form->addRow(QStringLiteral("Search by client code : "), ClientSearch);
    form->addRow(QStringLiteral("Search by supplier code :"), SupplierSearch);
    v->addLayout(form);
    auto* sorts = new QHBoxLayout;
    BySupplier = new QRadioButton(QStringLiteral("By supplier"), this);
    ByDate = new QRadioButton(QStringLiteral("By date"), this);
    ByCustomer = new QRadioButton(QStringLiteral("By customer"), this);
    for (QRadioButton* b : {BySupplier, ByDate, ByCustomer}) {
        sorts->addWidget(b);
        // Changing the sort fires toggled twice, once for the button going off and once for the
        // one going on. Acting on the second alone avoids reading the list twice.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refill();
        });
    }
    v->addLayout(sorts);
    Grid = purchasingGrid(this, {"Order No.", "Description", "Date", "Order Value", "Supplier", "Customer code"});
    v->addWidget(Grid);
    auto* buttons = new QHBoxLayout;
    SelectButton = new QPushButton(QStringLiteral("Select"), this);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    buttons->addWidget(SelectButton);
    buttons->addWidget(exitButton);
    v->addLayout(buttons);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // With no current row the dialog stays open, so an accepted dialog has taken its CodeHolder
    // from a grid row. The caller reads the order number from there.
    connect(SelectButton, &QPushButton::clicked, this, [this] {
        const int row = Grid->currentRow();
        if (row < 0 || !Grid->item(row, 0))
            return;
        CodeHolder = Grid->item(row, 0)->text();
        accept();
    });
    // Runs on each change of the text and replaces the grid's rows. The sort buttons keep their
    // state, so picking another sort later goes through refill() and its own choice of search
    // text.
    connect(ClientSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        try {
            show(OrderList(dataFolder_, coy_).searchClient(t));
        } catch (const std::exception& e) {
            platform::dialogs().warning(failureOf(e));
        }
    });
    connect(SupplierSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        try {
            show(OrderList(dataFolder_, coy_).searchSupplier(t));
        } catch (const std::exception& e) {
            platform::dialogs().warning(failureOf(e));
        }
    });
    BySupplier->setChecked(true);
}

TStockListForm::~TStockListForm() = default;

void TStockListForm::refill()
{
    // Each sort takes the search box that belongs to it: the customer sort the client text, the
    // supplier sort the supplier text. The date sort passes an empty text, so whatever stands in
    // the boxes plays no part in it.
    try {
        const OrderList list(dataFolder_, coy_);
        if (ByDate->isChecked())
            show(list.sorted(OrderListSort::ByDate, {}));
        else if (ByCustomer->isChecked())
            show(list.sorted(OrderListSort::ByCustomer, ClientSearch->text()));
        else
            show(list.sorted(OrderListSort::BySupplier, SupplierSearch->text()));
    } catch (const std::exception& e) {
        platform::dialogs().warning(failureOf(e));
    }
}

void TStockListForm::show(const std::vector<OrderListRow>& rows)
{
    // Setting the row count first drops rows left from a longer list, and setPurchasingGridRow
    // then fills by index.
    Grid->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const OrderListRow& r = rows[size_t(i)];
        setPurchasingGridRow(Grid, i, {r.orderNo, r.desc, r.ordDate.toString(QStringLiteral("dd/MM/yyyy")),
                             QString::number(r.ordAmount, 'f', 2), r.suppCode, r.cliCode});
    }
    // Selecting the first row gives Select something to act on straight away; with an empty list
    // there is no row and the button does nothing.
    if (!rows.empty())
        Grid->selectRow(0);
}

// --- pick list --------------------------------------------------------------

TOrderPickForm::TOrderPickForm(const OrderContext& ctx, const QString& supplierName, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    // The opening fill is undated, so the two date boxes have no effect until Refresh is pressed.
    // Exit accepts the dialog rather than rejecting it; whether lines were added is told by
    // bUpDated, not by the dialog's result.
    setWindowTitle(SalesPickText::Caption + supplierName);
    auto* v = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    StartDate = new QDateEdit(QDate(2007, 4, 5), this);
    EndDate = new QDateEdit(QDate(2007, 4, 5), this);
    dates->addWidget(new QLabel(QStringLiteral("Between :"), this));
    dates->addWidget(StartDate);
    dates->addWidget(new QLabel(QStringLiteral("and : "), this));
    dates->addWidget(EndDate);
    RefreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    dates->addWidget(RefreshButton);
    v->addLayout(dates);
    Grid = purchasingGrid(this, {"Code", "Description", "Price", "Sale date"});
    v->addWidget(Grid);
    auto* buttons = new QHBoxLayout;
    auto* current = new QPushButton(QStringLiteral("Select Current"), this);
    current->setEnabled(false);
    SelectAllButton = new QPushButton(QStringLiteral("Select all"), this);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    for (QPushButton* b : {current, SelectAllButton, exitButton})
        buttons->addWidget(b);
    v->addLayout(buttons);
    connect(RefreshButton, &QPushButton::clicked, this, [this] { refresh(true); });
    connect(SelectAllButton, &QPushButton::clicked, this, &TOrderPickForm::selectAll);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
    refresh(false);
}

void TOrderPickForm::refresh(bool dated)
{
    try {
        // Undated, both dates are null, as in the check linesFromSales() makes before it opens
        // this form. The opening list is therefore asked for in the same way as the one that was
        // found not to be empty.
        const std::vector<SoldItemRow> rows =
            soldItemsOfSupplier(ctx_.dataFolder, ctx_.coyCode, ctx_.suppCode, dated ? StartDate->date() : QDate(),
                                dated ? EndDate->date() : QDate());
        Grid->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            const SoldItemRow& r = rows[size_t(i)];
            setPurchasingGridRow(Grid, i, {r.matCode, r.matDesc, QString::number(r.matPrice, 'f', 2),
                                 r.saleDate.toString(QStringLiteral("dd/MM/yyyy"))});
            // The number of items has no column of its own, and the date column holds formatted
            // text. Both values are kept as data on the cells so that selectAll() can rebuild its
            // rows without reading the sales again or parsing a date.
            Grid->item(i, 0)->setData(Qt::UserRole, r.noItems);
            Grid->item(i, 3)->setData(Qt::UserRole, r.saleDate);
        }
    } catch (const std::exception& e) {
        platform::dialogs().warning(failureOf(e));
    }
}

void TOrderPickForm::selectAll()
{
    // Takes the rows standing in the grid, whatever is highlighted, and turns them back into
    // SoldItemRow values. The columns and the user data must therefore stay as refresh() lays them
    // out: code, description, price and date in columns 0 to 3, the item count behind column 0 and
    // the date behind column 3.
    std::vector<SoldItemRow> rows;
    for (int i = 0; i < Grid->rowCount(); ++i)
        rows.push_back({Grid->item(i, 0)->text(), Grid->item(i, 1)->text(), Grid->item(i, 2)->text().toDouble(),
                        Grid->item(i, 3)->data(Qt::UserRole).toDate(), Grid->item(i, 0)->data(Qt::UserRole).toDouble()});
    const SalesPickOutcome r = addLinesFromSales(ctx_, rows);
    if (!r.failures.isEmpty())
        platform::dialogs().warning(r.failures.join(QLatin1Char('\n')));
    // Set even when some rows failed, because others may have been added to the order. The form
    // stays open afterwards.
    bUpDated = true;
}

// --- e-mail -----------------------------------------------------------------

TEmailOrderForm::TEmailOrderForm(QString dataFolder, QString programDir, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), programDir_(std::move(programDir)), coy_(iCoyCode)
{
    // Builds the controls and leaves them mostly empty. The caller sets the public members (sType,
    // sEmailAddress, bUseStandText, sFileLoc and so on) and then calls FormActivate(), which turns
    // them into the contents of the boxes.
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    UserName = new QLineEdit(this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    ToBox = new QLineEdit(this);
    FromBox = new QLineEdit(this);
    CcBox = new QLineEdit(this);
    BcBox = new QLineEdit(this);
    SubjectBox = new QLineEdit(this);
    form->addRow(QStringLiteral("Your user name :"), UserName);
    form->addRow(QStringLiteral("Password :"), Password);
    form->addRow(QStringLiteral("To :"), ToBox);
    form->addRow(QStringLiteral("From :"), FromBox);
    form->addRow(QStringLiteral("CC :"), CcBox);
    form->addRow(QStringLiteral("BC :"), BcBox);
    form->addRow(QStringLiteral("Subject :"), SubjectBox);
    v->addLayout(form);
    RequestReceipt = new QCheckBox(QStringLiteral("Request receipt"), this);
    RetainMessage = new QCheckBox(QStringLiteral("Retain message"), this);
    // Hidden until a caller shows it, as emailOrder() does. Its tick counts even while it is
    // hidden: FormActivate() may set it and done() reads it.
    RetainMessage->setVisible(false);
    v->addWidget(RequestReceipt);
    v->addWidget(RetainMessage);
    auto* attachmentsGroup = new QGroupBox(QStringLiteral("Attachments "), this);
    auto* attachmentsLayout = new QHBoxLayout(attachmentsGroup);
    Attachments = new QTableWidget(0, 2, attachmentsGroup);
    Attachments->setObjectName(QStringLiteral("Attachments"));
    Attachments->setHorizontalHeaderLabels({QStringLiteral("File items"), QStringLiteral("Location")});
    Attachments->horizontalHeader()->setStretchLastSection(true);
    Attachments->verticalHeader()->hide();
    Attachments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Attachments->setSelectionBehavior(QAbstractItemView::SelectRows);
    BrowseButton = new QPushButton(QStringLiteral("Browse"), attachmentsGroup);
    attachmentsLayout->addWidget(Attachments);
    attachmentsLayout->addWidget(BrowseButton, 0, Qt::AlignTop);
    v->addWidget(attachmentsGroup);
    // The body's caption names it for a screen reader.
    auto* bodyCaption = new QLabel(QStringLiteral("Message :"), this);
    Body = new QPlainTextEdit(this);
    bodyCaption->setBuddy(Body);
    v->addWidget(bodyCaption);
    v->addWidget(Body);
    auto* buttons = new QHBoxLayout;
    SendButton = new QPushButton(QStringLiteral("Send message"), this);
    // Stays off until fromChanged() sees a sender address with a mail domain, since send() picks
    // the mail server by that domain.
    SendButton->setEnabled(false);
    ServerButton = new QPushButton(QStringLiteral("Mail server"), this);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    buttons->addWidget(SendButton);
    buttons->addWidget(ServerButton);
    buttons->addWidget(exitButton);
    platform::WindowPlacement::keep(*this, QStringLiteral("EmailOrderForm"));
    // The server dialog and send() find brindle.ini in the same way, and send() reads it afresh
    // each time, so settings saved here apply to the next attempt without reopening the form.
    connect(ServerButton, &QPushButton::clicked, this, [this] {
        TMailServerForm server(platform::Paths::findFile(programDir_, QStringLiteral("brindle.ini")), this);
        platform::dialogs().runModal(server);
    });
    v->addLayout(buttons);
    connect(FromBox, &QLineEdit::textChanged, this, &TEmailOrderForm::fromChanged);
    connect(SendButton, &QPushButton::clicked, this, [this] { send(); });
    connect(BrowseButton, &QPushButton::clicked, this, &TEmailOrderForm::browse);
    connect(exitButton, &QPushButton::clicked, this, &TEmailOrderForm::reject);
    refreshAttachments();
}

void TEmailOrderForm::attach(const QString& path, const QString& name)
{
    // FormActivate() empties the list, so a file attached before that call is lost; the one file
    // known beforehand goes in through sFileLoc and sAttachName instead.
    attached_.push_back({path, name});
    refreshAttachments();
}

void TEmailOrderForm::refreshAttachments()
{
    // The grid's rows come from mailPartRows(), which works on a whole message, so a message
    // holding nothing but the attachments is made up for it. The grid is a view of attached_;
    // send() uses attached_ itself.
    MailMessage parts;
    parts.attachments = attached_;
    const std::vector<MailPartRow> rows = mailPartRows(parts);
    Attachments->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        Attachments->setItem(i, 0, new QTableWidgetItem(rows[size_t(i)].item));
        Attachments->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].location));
    }
}

void TEmailOrderForm::browse()
{
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog, or one closed with no file chosen, leaves the attachments as they were.
    if (platform::dialogs().runModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    attach(chooser.selectedFiles().constFirst());
}

void TEmailOrderForm::FormActivate()
{
    // Loads the form from the members the caller has set, so they must be filled first. The
    // subject box is not touched here, which lets a caller set its text beforehand. Calling it
    // again starts a new message: bSent, the new address and the attachments are reset.
    bSent = false;
    const std::optional<shell::CompanyRecord> company = shell::CompanyControl(dataFolder_).company(coy_);
    setWindowTitle(MailText::Caption + (company ? company->busName : QString()));
    // Filling the sender fires fromChanged(), so a company whose signature field holds a usable
    // address has the send button enabled at once.
    if (company && !company->sigName.trimmed().isEmpty())
        FromBox->setText(company->sigName.trimmed());
    if (!sEmailAddress.trimmed().isEmpty())
        ToBox->setText(sEmailAddress.trimmed());
    if (bUseStandText) {
        QString text;
        const StandardTextLoad got = loadStandardText(programDir_, sType, &text);
        // An unreadable text file is reported and the form carries on, so the user can still type
        // a message.
        if (got == StandardTextLoad::Unreadable) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(MailText::CannotOpenText);
        }
        Body->setPlainText(text);
        // With standard text in use, keeping the body is the default: unless the user takes the
        // tick off, done() writes the edited body back for the next message of this type.
        RetainMessage->setChecked(true);
    } else {
        Body->setPlainText(sText);
    }
    // Cleared so that an address typed for an earlier message cannot be taken for a new one and
    // stored with the supplier.
    sNewAddr.clear();
    attached_.clear();
    // The file is found by its path but goes under its own name: emailOrder() attaches the order's
    // PDF as "stockorder.pdf", whatever the file on disk is called.
    if (!sFileLoc.isEmpty())
        attached_.push_back({sFileLoc, sAttachName});
    refreshAttachments();
    // The user name is the one done() stored at the last close. The password is not kept by this
    // form, so the cursor starts in that box.
    UserName->setText(platform::WindowPlacement().readText(QStringLiteral("EmailOrderForm"), QStringLiteral("Name")));
    Password->setFocus();
}

// Closing, sent or not: a retained body becomes the type's standard text.
void TEmailOrderForm::done(int r)
{
    // Accepting and rejecting a QDialog both end here, which is why the text is saved in this one
    // place. A type with no standard text file is skipped before the save is tried. A failed write
    // is reported but does not keep the form open.
    if (RetainMessage->isChecked() && !standardTextFile(sType).isEmpty()
        && !saveStandardText(programDir_, sType, Body->toPlainText())) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(MailText::CannotWriteText);
    }
    // Stored whether or not the message went out, so that the name need not be typed again after
    // an abandoned attempt.
    platform::WindowPlacement().writeText(QStringLiteral("EmailOrderForm"), QStringLiteral("Name"),
                                          UserName->text().trimmed());
    QDialog::done(r);
}

void TEmailOrderForm::fromChanged(const QString& text)
{
    // An empty sender switches sending off, and one with a mail domain switches it on.
    if (text.isEmpty())
        SendButton->setEnabled(false);
    else if (!mailDomain(text).isEmpty())
        SendButton->setEnabled(true);
}

bool TEmailOrderForm::send()
{
    // Returns true once the message is sent and the form accepted. On a missing field or a failed
    // sending it returns false with the dialog still open, so what was typed can be corrected and
    // tried again.
    MailAccount a;
    a.userName = UserName->text();
    a.password = Password->text();
    const MailServerSettings lane = readMailServerSettings(platform::Paths::findFile(programDir_, QStringLiteral("brindle.ini")));
    // The server depends on the sender, not on the company: the domain of the From address selects
    // it among the settings read above.
    a.server = mailServerOf(lane, mailDomain(FromBox->text()));
    a.caFile = lane.caFile;
    MailMessage m;
    m.from = FromBox->text();
    m.to = ToBox->text();
    m.cc = CcBox->text();
    m.bcc = BcBox->text();
    m.subject = SubjectBox->text();
    m.body = Body->toPlainText();
    m.readReceipt = RequestReceipt->isChecked();
    m.attachments = attached_;
    // Checked before any sending starts; the text returned is the message to show, and an empty
    // one means that nothing is missing.
    if (const QString missing = missingMailField(a, m); !missing.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(missing);
        return false;
    }
    // Off while the message is going out, so that a second click cannot send it twice; switched on
    // again before the result is looked at, so a failed attempt can be repeated.
    SendButton->setEnabled(false);
    const MailResult r = sendMail(a, m, QDir(programDir_).filePath(QStringLiteral("email.eml")));
    SendButton->setEnabled(true);
    if (!r.ok) {
        platform::dialogs().showMessage(MailText::NotSent + QLatin1Char('\n') + r.error);
        return false;
    }
    platform::dialogs().showMessage(MailText::Sent);
    // Reported back only when the caller gave no address. With a known supplier address, a
    // different one typed into the To box is used for this message alone and sNewAddr stays empty.
    if (sEmailAddress.trimmed().isEmpty())
        sNewAddr = ToBox->text().trimmed();
    bSent = true;
    accept();
    return true;
}

void TEmailOrderForm::reject()
{
    // Reached by the Exit button, and by Escape or closing the window, since QDialog sends those
    // here as well. Any answer but Yes keeps an unsent message open. A sent one closes through
    // accept() and is not asked about.
    if (!bSent && platform::dialogs().ask(MailText::CloseUnsent, platform::MessageButtons::YesNo)
                      != platform::Answer::Yes)
        return;
    QDialog::reject();
}

// --- the order screen's seams -------------------------------------------------

namespace {

// The order screen's outside actions, carried out with the forms here. Two of them,
// supplierCharges and invoiceFromOrder, are passed on to the object that was in force before, so
// that object must live at least as long as this one.
class OrderCompanions : public OrderScreenSeams {
public:
    OrderCompanions(QString dataFolder, QString programDir, OrderScreenSeams& before)
        : dataFolder_(std::move(dataFolder)), programDir_(std::move(programDir)), before_(before)
    {
    }

    std::optional<QString> findOrder(const OrderContext& ctx, QWidget* owner) override
    {
        // No value means that the user chose nothing, which covers both a cancelled list and an
        // empty code; the caller never receives an empty order number.
        TStockListForm form(dataFolder_, ctx.coyCode, owner);
        form.SelectButton->setEnabled(true);
        if (platform::dialogs().runModal(form) != QDialog::Accepted || form.CodeHolder.isEmpty())
            return std::nullopt;
        return form.CodeHolder;
    }
    void printOrder(const OrderContext& ctx, QWidget* owner) override
    {
        if (ctx.orderNo.isEmpty())
            return;
        // Asked before the report is built, because one preview with this caption may be open at a
        // time and the work would be thrown away.
        if (report::ReportPreview::isActive(PrintoutText::OrderCaption)) {
            companionTwoBeeps();
            platform::dialogs().showMessage(PrintoutText::PreviewActive);
            return;
        }
        try {
            previewPurchasingReport(stockOrderReport(dataFolder_, ctx.coyCode, ctx.orderNo), owner);
        } catch (const std::exception& e) {
            platform::dialogs().warning(failureOf(e));
        }
    }
    void linesFromSales(const OrderContext& ctx, QWidget* owner) override
    {
        // Tested first, so that a setup without sales data is told so instead of being told that
        // this supplier has no sales.
        if (!salesLinesAvailable(ctx.dataFolder)) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(SalesPickText::NeedsSales);
            return;
        }
        if (ctx.suppCode.trimmed().isEmpty() || ctx.orderNo.isEmpty())
            return;
        try {
            // The sales are read once here to avoid opening an empty list; the form then reads
            // them again for itself.
            if (soldItemsOfSupplier(ctx.dataFolder, ctx.coyCode, ctx.suppCode, {}, {}).empty()) {
                platform::dialogs().showMessage(SalesPickText::NoSales);
                return;
            }
            // A supplier that cannot be found costs no more than the name in the window's caption;
            // the pick list itself works from the code in ctx.
            const std::optional<stock::Supplier> s = supplierOf(ctx.dataFolder, ctx.coyCode, ctx.suppCode);
            TOrderPickForm form(ctx, s ? s->busName : QString(), owner);
            platform::dialogs().runModal(form);
        } catch (const std::exception& e) {
            platform::dialogs().warning(failureOf(e));
        }
    }
    void emailOrder(const OrderContext& ctx, QWidget* owner) override
    {
        if (ctx.orderNo.isEmpty())
            return;
        // The form is given the PDF's path and not its contents, and the file is needed when the
        // user presses Send. The object therefore stays in scope until the dialog has closed.
        OrderPdf pdf(dataFolder_, ctx.coyCode, ctx.orderNo);
        if (!pdf.ok()) {
            platform::dialogs().warning(pdf.error());
            return;
        }
        const std::optional<stock::Supplier> s = supplierOf(dataFolder_, ctx.coyCode, ctx.suppCode);
        TEmailOrderForm form(dataFolder_, programDir_, ctx.coyCode, owner);
        // These must be set before FormActivate(), which copies them into the boxes and loads the
        // standard text of type ORDER. A supplier that is not found, or has no address, leaves the
        // To box for the user to fill.
        form.sEmailAddress = s ? s->email : QString();
        form.sType = QStringLiteral("ORDER");
        form.bUseStandText = true;
        form.sFileLoc = pdf.path();
        form.sAttachName = QStringLiteral("stockorder.pdf");
        form.SubjectBox->setText(MailText::OrderSubject);
        form.RetainMessage->setVisible(true);
        form.FormActivate();
        platform::dialogs().runModal(form);
        // sNewAddr is filled after a successful sending for which no address was known, so this
        // stores the address the user typed and never replaces one that s already had. The next
        // order to the supplier then finds it filled in.
        if (!form.sNewAddr.isEmpty() && s) {
            try {
                data::Table t;
                t.open(dataFolder_, QStringLiteral("JXSupp.DBF"));
                // The row is looked up again by its key, since the supplier was read before the
                // dialog opened. If it has gone meanwhile, nothing is written.
                if (t.locate({QStringLiteral("SUPPCOY")}, {s->suppCoy})) {
                    t.edit();
                    t.field(QStringLiteral("EMAIL")).setString(form.sNewAddr);
                    t.post();
                }
            } catch (const std::exception& e) {
                // The message has been sent by now, so a failure to store the address is a warning
                // and no more.
                platform::dialogs().warning(failureOf(e));
            }
        }
    }
    void supplierCharges(const OrderContext& ctx, QWidget* owner) override { before_.supplierCharges(ctx, owner); }
    void invoiceFromOrder(const OrderContext& ctx, QWidget* owner) override { before_.invoiceFromOrder(ctx, owner); }
    // The stock hub for the order's company, over every group.
    void inventory(const OrderContext& ctx, QWidget* owner) override
    {
        stock::StockHubRequest request;
        request.iCoyCode = ctx.coyCode;
        request.sGroup.clear();
        request.bfrmCash = true;
        stock::forms::runStockHub(dataFolder_, request, owner);
    }

private:
    QString dataFolder_;
    QString programDir_;
    OrderScreenSeams& before_;
};

std::unique_ptr<OrderCompanions>& installedCompanions()
{
    // One instance for the whole program, owned here because the order screen is handed a bare
    // pointer. Being a local static, it is made on first use.
    static std::unique_ptr<OrderCompanions> companions;
    return companions;
}

} // namespace

void installOrderCompanions(const QString& dataFolder, const QString& programDir)
{
    // The removal has to come first. Otherwise orderScreenSeams() would return the companions
    // already installed, and the assignment below would destroy them while the new object still
    // referred to them through before_.
    removeOrderCompanions();
    installedCompanions() = std::make_unique<OrderCompanions>(dataFolder, programDir, orderScreenSeams());
    setOrderScreenSeams(installedCompanions().get());
}

void removeOrderCompanions()
{
    // The order screen is made to let go of the pointer before the object is destroyed. With
    // nothing installed the seams are left alone, so an object set by someone else stays in force.
    if (installedCompanions())
        setOrderScreenSeams(nullptr);
    installedCompanions().reset();
}

// --- replenishment ------------------------------------------------------------

TReplenishStockForm::TReplenishStockForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), coy_(iCoyCode)
{
    // Leaves the supplier box empty; FormActivate() puts the first supplier in, and the change of
    // text loads the grid. Whatever sets the box, typing, the look-up or FormActivate(), goes
    // through supplierChanged().
    auto* v = new QVBoxLayout(this);
    auto* supp = new QHBoxLayout;
    SupplierBox = new QLineEdit(this);
    SupplierName = new QLabel(this);
    supp->addWidget(new QLabel(QStringLiteral("Supplier :"), this));
    supp->addWidget(SupplierBox);
    LookupButton = new QPushButton(QStringLiteral("..."), this);
    supp->addWidget(LookupButton);
    supp->addWidget(SupplierName);
    v->addLayout(supp);
    Heading = new QLabel(QStringLiteral("Current open orders"), this);
    v->addWidget(Heading);
    Grid = purchasingGrid(this, {"Order", "Description", "Order value", "Date"});
    v->addWidget(Grid);
    auto* buttons = new QHBoxLayout;
    ExitButton = new QPushButton(QStringLiteral("Exit"), this);
    ReplenishButton = new QPushButton(QStringLiteral("Replenish"), this);
    ReviewButton = new QPushButton(QStringLiteral("Review order"), this);
    ReportButton = new QPushButton(QStringLiteral("Report"), this);
    RulesButton = new QPushButton(QStringLiteral("Set supplier rules"), this);
    for (QPushButton* b : {ExitButton, ReplenishButton, ReviewButton, ReportButton, RulesButton})
        buttons->addWidget(b);
    v->addLayout(buttons);
    platform::WindowPlacement::keep(*this, QStringLiteral("ReplenishStockForm"));
    connect(LookupButton, &QPushButton::clicked, this, [this] {
        // A cancelled look-up returns no value and keeps the supplier that was there.
        if (const std::optional<QString> code = purchasingPickers().pickSupplier(coy_, true, this))
            SupplierBox->setText(*code);
    });
    connect(ReportButton, &QPushButton::clicked, this, &TReplenishStockForm::report);
    connect(RulesButton, &QPushButton::clicked, this, &TReplenishStockForm::setSupplierRules);
    connect(SupplierBox, &QLineEdit::textChanged, this, [this] { supplierChanged(); });
    connect(ReplenishButton, &QPushButton::clicked, this, &TReplenishStockForm::replenish);
    connect(ExitButton, &QPushButton::clicked, this, &TReplenishStockForm::reject);
    // Opens the order screen on the selected order, or with an empty order number when no row is
    // selected. The grid is read again afterwards, because the order may have been changed, closed
    // or deleted there.
    connect(ReviewButton, &QPushButton::clicked, this, [this] {
        if (supplierCodes(dataFolder_, coy_).isEmpty())
            return;
        const int row = Grid->currentRow();
        TStockOrderForm form(dataFolder_,
                             StockOrderRequest{.iCoyCode = coy_,
                                               .sSuppCode = SupplierBox->text().trimmed(),
                                               .sStkOrder = row >= 0 && Grid->item(row, 0) ? Grid->item(row, 0)->text()
                                                                                          : QString()},
                             this);
        platform::dialogs().runModal(form);
        supplierChanged();
    });
}

void TReplenishStockForm::FormActivate()
{
    bRunning = false;
    setWindowTitle(QStringLiteral("Replenishing stock for :  ") + shell::CompanyControl(dataFolder_).businessName(coy_));
    const QStringList codes = supplierCodes(dataFolder_, coy_);
    // Setting the text triggers supplierChanged(), which fills the name and the open orders. A
    // company without suppliers keeps an empty box.
    if (!codes.isEmpty())
        SupplierBox->setText(codes.first());
}

void TReplenishStockForm::supplierChanged()
{
    // The grid and the order numbers are emptied before anything is read. An unknown code or a
    // failed read then leaves no orders of the previous supplier, which replenish() might
    // otherwise add to.
    const QString code = SupplierBox->text().trimmed();
    Grid->setRowCount(0);
    openOrderNumbers_.clear();
    if (code.isEmpty()) {
        SupplierName->clear();
        return;
    }
    try {
        const std::optional<stock::Supplier> s = supplierOf(dataFolder_, coy_, code);
        SupplierName->setText(s ? s->busName : QStringLiteral("Cannot find this supplier code."));
        if (!s)
            return;
        const std::vector<SupplierOrder> open = Replenishment(dataFolder_, coy_).openOrders(code);
        Grid->setRowCount(int(open.size()));
        for (int i = 0; i < int(open.size()); ++i) {
            const SupplierOrder& o = open[size_t(i)];
            // Kept in the same order as the grid's rows; replenish() offers the last of them.
            openOrderNumbers_ << o.orderNo;
            setPurchasingGridRow(Grid, i, {o.orderNo, o.desc, QString::number(o.ordAmount, 'f', 2),
                                 o.ordDate.toString(QStringLiteral("dd/MM/yyyy"))});
        }
    } catch (const std::exception& e) {
        platform::dialogs().warning(failureOf(e));
    }
}

void TReplenishStockForm::replenish()
{
    // Runs in fixed steps: look for due items, settle which order to use, run, report, reload. The
    // first two can end it before the run has been started.
    if (supplierCodes(dataFolder_, coy_).isEmpty()) {
        companionTwoBeeps();
        platform::dialogs().showMessage(ReplenishText::NoSuppliers);
        return;
    }
    const QString supp = SupplierBox->text().trimmed();
    const Replenishment rep(dataFolder_, coy_);
    for (QPushButton* b : {ExitButton, ReplenishButton, ReviewButton})
        b->setEnabled(false);
    // Each way out after the buttons go off must call this, or the form would be left with its
    // Exit button disabled. The early returns, the normal end and the exception handler all do.
    const auto idle = [this] {
        Heading->setText(QStringLiteral("Current open orders."));
        for (QPushButton* b : {ExitButton, ReplenishButton, ReviewButton})
            b->setEnabled(true);
        bRunning = false;
    };
    try {
        // Checked before the question, so that the user is not asked to confirm an order for a run
        // with nothing to put in it.
        if (rep.dueItems(supp).empty()) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(ReplenishText::NothingDue);
            idle();
            return;
        }
        QString useOrder;
        // The last open order is offered for reuse: with 125 and 130 in the grid the question
        // names 130. A No ends the run and does not start a new order. With no open order there is
        // no question, and the run receives an empty number.
        if (!openOrderNumbers_.isEmpty()) {
            useOrder = openOrderNumbers_.last();
            if (platform::dialogs().ask(ReplenishText::Confirm.arg(useOrder), platform::MessageButtons::YesNo)
                != platform::Answer::Yes) {
                idle();
                return;
            }
        }
        Heading->setText(ReplenishText::Wait);
        // From here until idle(), reject() ignores requests to close, so Escape or the window's
        // close button cannot take the form away during the run.
        bRunning = true;
        const ReplenishOutcome r = Replenishment(dataFolder_, coy_).run(supp, useOrder, QDate::currentDate());
        idle();
        // Three endings: success with an order number, success without one, where the run itself
        // found nothing due although the earlier check did, and failure, whose message carries the
        // order number as well as the reason.
        if (r.ok && !r.orderNo.isEmpty()) {
            platform::dialogs().showMessage(ReplenishText::Created + r.orderNo);
        } else if (r.ok) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(ReplenishText::NothingDue);
        } else {
            platform::dialogs().beep();
            platform::dialogs().showMessage(ReplenishText::Aborted + r.orderNo + QLatin1Char('\n') + r.failure);
        }
    } catch (const std::exception& e) {
        idle();
        platform::dialogs().warning(failureOf(e));
    }
    // Read again after a failure too, since the run may have written something before it stopped.
    supplierChanged();
}

void TReplenishStockForm::report()
{
    // Covers the whole company: the report is given no supplier, so the code in the supplier box
    // does not narrow it. With no supplier on record nothing opens.
    if (report::ReportPreview::isActive(PrintoutText::ReplenishCaption)) {
        companionTwoBeeps();
        platform::dialogs().showMessage(PrintoutText::PreviewActive);
        return;
    }
    try {
        if (!supplierCodes(dataFolder_, coy_).isEmpty())
            previewPurchasingReport(replenishmentReport(dataFolder_, coy_), this);
    } catch (const std::exception& e) {
        platform::dialogs().warning(failureOf(e));
    }
}

void TReplenishStockForm::setSupplierRules()
{
    // Refused when the company has no supplier. Otherwise the rules form gets the trimmed code
    // from the box and the name already shown beside it.
    try {
        if (supplierCodes(dataFolder_, coy_).isEmpty()) {
            companionTwoBeeps();
            platform::dialogs().showMessage(QStringLiteral("Please create a supplier record."));
            return;
        }
        TSupplierReplenishForm rules(dataFolder_, SupplierBox->text().trimmed(), coy_, SupplierName->text(), this);
        platform::dialogs().runModal(rules);
    } catch (const std::exception& e) {
        platform::dialogs().warning(failureOf(e));
    }
}

void TReplenishStockForm::reject()
{
    if (bRunning)
        return;
    QDialog::reject();
}

void runReplenishStock(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    // FormActivate() has to run before the dialog is shown, as the constructor sets neither the
    // title nor the supplier.
    TReplenishStockForm form(dataFolder, iCoyCode, owner);
    form.FormActivate();
    platform::dialogs().runModal(form);
}

// --- requisitions ----------------------------------------------------------------

TRequisitionForm::TRequisitionForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), coy_(iCoyCode),
      reqs_(std::make_unique<Requisitions>(dataFolder_, coy_))
{
    // reqs_ is built from the members dataFolder_ and coy_, because the dataFolder parameter has
    // been moved from by then; the two must stay declared ahead of it in the class.
    setWindowTitle(QStringLiteral("Maintaining requisitions for :  ") + shell::CompanyControl(dataFolder_).businessName(coy_));
    auto* v = new QVBoxLayout(this);
    headerGroup_ = new QWidget(this);
    auto* form = new QFormLayout(headerGroup_);
    NumberBox = new QLineEdit(this);
    NumberBox->setReadOnly(true);
    WhoBox = new QLineEdit(this);
    data::forms::fitToColumn(WhoBox, kRequisitionTable, QStringLiteral("WHOFOR"));
    ReasonBox = new QLineEdit(this);
    data::forms::fitToColumn(ReasonBox, kRequisitionTable, QStringLiteral("REASON"));
    DateBox = new QDateEdit(QDate::currentDate(), this);
    DrawDown = new QCheckBox(QStringLiteral("Draw down stock"), this);
    form->addRow(QStringLiteral("Number :"), NumberBox);
    form->addRow(QStringLiteral("Who by : "), WhoBox);
    form->addRow(QStringLiteral("Reason :"), ReasonBox);
    form->addRow(QStringLiteral("Date :"), DateBox);
    form->addRow(DrawDown);
    v->addWidget(headerGroup_);
    auto* hb = new QHBoxLayout;
    // Makes a button, connects it and adds it to the given row. It returns the button for the two
    // that get a tooltip. The function keys named in the captions are not bound here but in
    // functionKey(), so the two have to be kept in step.
    const auto button = [&](const char* caption, auto slot, QBoxLayout* into) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        connect(b, &QPushButton::clicked, this, slot);
        into->addWidget(b);
        return b;
    };
    button("Add F2", [this] { addHeader(); }, hb);
    button("Edit F3", [this] { editHeader(); }, hb);
    button("Save F4", [this] { saveHeader(); }, hb);
    button("Cancel F5", [this] { cancelHeader(); }, hb);
    button("Delete F6", [this] { deleteHeader(); }, hb);
    button("Print", [this] {
        // Same rule as for printing an order: one open preview per caption, tested before the
        // report is built.
        if (report::ReportPreview::isActive(PrintoutText::RequisitionCaption)) {
            companionTwoBeeps();
            platform::dialogs().showMessage(PrintoutText::PreviewActive);
            return;
        }
        previewPurchasingReport(requisitionReport(dataFolder_, coy_, NumberBox->text()), this);
    }, hb);
    QPushButton* searchButton = button("Search", [this] { search(); }, hb);
    searchButton->setToolTip(QStringLiteral("List, and select, existing requisitions"));
    QPushButton* reportButton = button("Report", [this] { openReport(); }, hb);
    reportButton->setToolTip(QStringLiteral("Report of requisitions between selected dates"));
    button("Exit", [this] { reject(); }, hb);
    v->addLayout(hb);
    v->addWidget(recordNavigator(this, [this](NavStep step) { navigate(int(step)); }));
    Lines = purchasingGrid(this, {"Item Code", "Description", "Quantity"});
    v->addWidget(Lines);
    auto* lb = new QHBoxLayout;
    button("Add F10", [this] { addLine(); }, lb);
    button("Edit F11", [this] { editLine(); }, lb);
    button("Delete F12", [this] { deleteLine(); }, lb);
    v->addLayout(lb);
    linePanel_ = new QWidget(this);
    auto* lp = new QFormLayout(linePanel_);
    CodeBox = new QLineEdit(linePanel_);
    data::forms::fitToColumn(CodeBox, kRequisitionLineTable, QStringLiteral("MATCODE"));
    DescLabel = new QLabel(linePanel_);
    QuantityBox = new QLineEdit(linePanel_);
    lp->addRow(QStringLiteral("Stock Code :"), CodeBox);
    lp->addRow(QStringLiteral("Description :"), DescLabel);
    lp->addRow(QStringLiteral("Quantity"), QuantityBox);
    auto* pb = new QHBoxLayout;
    LineSaveButton = new QPushButton(QStringLiteral("Save"), linePanel_);
    auto* lineCancel = new QPushButton(QStringLiteral("Cancel"), linePanel_);
    pb->addWidget(LineSaveButton);
    pb->addWidget(lineCancel);
    lp->addRow(pb);
    v->addWidget(linePanel_);
    connect(LineSaveButton, &QPushButton::clicked, this, [this] { saveLine(); });
    // Drops the line being typed: back to browsing, then the stored requisition is shown again.
    connect(lineCancel, &QPushButton::clicked, this, [this] {
        setMode(0);
        show(NumberBox->text());
    });
    connect(CodeBox, &QLineEdit::textChanged, this, &TRequisitionForm::codeChanged);
    platform::WindowPlacement::keep(*this, QStringLiteral("RequisitionForm"));
    // Browsing mode is set before the first requisition is shown. With none on file, show() gets
    // an empty number and clears the boxes.
    setMode(0);
    const std::vector<Requisition> all = reqs_->all();
    show(all.empty() ? QString() : all.front().reqNo);
}

TRequisitionForm::~TRequisitionForm() = default;

void TRequisitionForm::setMode(int mode)
{
    // The modes are 0 browsing, 1 adding a header, 2 editing a header, 3 adding a line and 4
    // editing a line. The header boxes are open in 1 and 2, the line panel is visible in 3 and 4,
    // and the grid can be used in 0 alone, so a header and a line are never edited together.
    mode_ = mode;
    headerGroup_->setEnabled(mode == 1 || mode == 2);
    linePanel_->setVisible(mode == 3 || mode == 4);
    Lines->setEnabled(mode == 0);
}

void TRequisitionForm::show(const QString& reqNo)
{
    // An empty or unknown number clears the form instead of failing, which callers rely on when
    // the last requisition has been deleted. The mode is left unchanged; callers set it
    // themselves.
    const std::optional<Requisition> r = reqNo.isEmpty() ? std::nullopt : reqs_->find(reqNo);
    NumberBox->setText(r ? r->reqNo : QString());
    WhoBox->setText(r ? r->whoFor : QString());
    ReasonBox->setText(r ? r->reason : QString());
    // A date box cannot be blank, so without a requisition it keeps the date it had.
    if (r)
        DateBox->setDate(r->reqDate);
    DrawDown->setChecked(r && r->drawDown);
    Lines->setRowCount(0);
    if (!r)
        return;
    const std::vector<RequisitionLine> lines = reqs_->lines(r->reqNo);
    Lines->setRowCount(int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        const RequisitionLine& l = lines[size_t(i)];
        // The description is read from the item as it is now, matched by item code and not by bar
        // code or supplier's code. If the item no longer exists, the line is still listed with an
        // empty description.
        const std::optional<stock::StockItem> item = OrderItemFinder(dataFolder_, coy_).findBy(ItemMatch::MatCode, l.matCode);
        setPurchasingGridRow(Lines, i, {l.matCode, item ? item->matDesc : QString(), QString::number(l.quantity, 'f', 2)});
        // The record number travels with the row, and editLine() and deleteLine() use it to name
        // the line. Two lines for the same item can thus be told apart.
        Lines->item(i, 0)->setData(Qt::UserRole, l.recNo);
    }
    if (!lines.empty())
        Lines->selectRow(0);
}

void TRequisitionForm::addHeader()
{
    try {
        // The number is drawn before anything is typed. By the counter rule, a cancelled
        // requisition leaves a gap: if 126 is drawn and cancelled, the next one gets 127. When
        // drawing fails, the form stays in browsing mode with its contents unchanged.
        NumberBox->setText(reqs_->takeNumber());
    } catch (const std::exception& e) {
        platform::dialogs().warning(failureOf(e));
        return;
    }
    WhoBox->clear();
    ReasonBox->clear();
    DateBox->setDate(QDate::currentDate());
    DrawDown->setChecked(false);
    Lines->setRowCount(0);
    setMode(1);
    WhoBox->setFocus();
}

void TRequisitionForm::editHeader()
{
    // With no requisition on file there is no header to open. Otherwise the boxes already hold the
    // one shown, so changing the mode is enough.
    if (reqs_->all().empty()) {
        platform::dialogs().showMessage(RequisitionText::NothingToEdit);
        return;
    }
    setMode(2);
}

bool TRequisitionForm::saveHeader()
{
    // Does nothing outside the two header modes. The mode also says what kind of save it is: 1
    // adds a new row, 2 changes the existing one. It must be read before setMode(0).
    if (mode_ != 1 && mode_ != 2)
        return false;
    Requisition r;
    r.reqNo = NumberBox->text();
    r.whoFor = WhoBox->text();
    r.reason = ReasonBox->text();
    r.reqDate = DateBox->date();
    r.drawDown = DrawDown->isChecked();
    const RequisitionOutcome out = reqs_->saveHeader(r, mode_ == 1);
    if (!out.ok) {
        // The draw-down refusal is shown in its own words, since the user can act on it; other
        // failures get the general text. The form stays in its mode either way, and the typed
        // values are kept.
        platform::dialogs().showMessage(out.failure == RequisitionText::DrawDownLocked ? out.failure
                                                                                       : RequisitionText::SaveFailed);
        return false;
    }
    setMode(0);
    show(r.reqNo);
    return true;
}

void TRequisitionForm::cancelHeader()
{
    const std::vector<Requisition> all = reqs_->all();
    setMode(0);
    // After a cancelled edit the number is still on file and its stored values come back. After a
    // cancelled add it is not found, so the first requisition is shown, or an empty form when
    // there is none.
    show(reqs_->find(NumberBox->text()) ? NumberBox->text() : (all.empty() ? QString() : all.front().reqNo));
}

void TRequisitionForm::deleteHeader()
{
    // Looked up on file first, so an empty form, or a requisition deleted elsewhere, is refused
    // before the question is asked.
    if (!reqs_->find(NumberBox->text())) {
        platform::dialogs().showMessage(RequisitionText::NotDeleted);
        return;
    }
    if (platform::dialogs().ask(RequisitionText::DeleteQuestion, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    const RequisitionOutcome out = reqs_->deleteRequisition(NumberBox->text());
    if (!out.ok)
        platform::dialogs().showMessage(out.failure);
    const std::vector<Requisition> all = reqs_->all();
    // After a deletion the first remaining requisition is shown; after a failure the same one is
    // read again, so the screen shows what is really stored.
    show(out.ok ? (all.empty() ? QString() : all.front().reqNo) : NumberBox->text());
}

void TRequisitionForm::addLine()
{
    // A line belongs to the requisition shown, so without a number there is nothing to add it to.
    if (NumberBox->text().isEmpty())
        return;
    // An empty lineAt_ is what tells saveLine() that this is a new line and not a change to an
    // existing one.
    lineAt_.reset();
    CodeBox->clear();
    DescLabel->clear();
    QuantityBox->setText(QStringLiteral("0"));
    setMode(3);
    // Called by hand because clearing a box that is already empty sends no change signal, and the
    // Save button could then stay enabled from the line before.
    codeChanged({});
}

void TRequisitionForm::editLine()
{
    const int row = Lines->currentRow();
    if (row < 0 || !Lines->item(row, 0))
        return;
    // The record number must be taken before saving, as it decides which stored line is replaced.
    lineAt_ = Lines->item(row, 0)->data(Qt::UserRole).toUInt();
    CodeBox->setText(Lines->item(row, 0)->text());
    QuantityBox->setText(Lines->item(row, 2)->text());
    // Set after the boxes are filled. The code change then arrives while the mode is still 0, so
    // opening an old line of a discontinued item does not raise the warning; typing such a code
    // afterwards does.
    setMode(4);
}

void TRequisitionForm::codeChanged(const QString& text)
{
    // Looks the item up on each change of the text, by exact item code. Save is enabled only while
    // the code names an item, so a half-typed code cannot be saved.
    const std::optional<stock::StockItem> item =
        text.trimmed().isEmpty() ? std::nullopt : OrderItemFinder(dataFolder_, coy_).findBy(ItemMatch::MatCode, text.trimmed());
    LineSaveButton->setEnabled(item.has_value());
    if (text.trimmed().isEmpty())
        DescLabel->clear();
    else if (!item)
        DescLabel->setText(RequisitionText::ItemNotFound);
    else {
        DescLabel->setText(item->matDesc);
        // A discontinued item gives a warning and nothing more; the Save button stays enabled. The
        // mode test keeps the message away when the box is filled by the program.
        if (item->matActive == 0 && (mode_ == 3 || mode_ == 4)) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(RequisitionText::Discontinued);
        }
    }
}

bool TRequisitionForm::saveLine()
{
    // The quantity is read first, and its own message is shown when it is not accepted. Nothing
    // has been written by then, and the line panel stays open for a correction.
    const platform::TypedNumber quantity = platform::readTypedNumber(QuantityBox->text());
    if (!quantity.ok()) {
        platform::dialogs().showMessage(RequisitionText::LineSaveFailed + QLatin1Char('\n') + quantity.message);
        return false;
    }
    // lineAt_ decides between the two cases: empty adds a line, a record number changes that line.
    const RequisitionOutcome out = reqs_->saveLine(NumberBox->text(), lineAt_, CodeBox->text(), *quantity.value);
    if (!out.ok) {
        platform::dialogs().showMessage(RequisitionText::LineSaveFailed + QLatin1Char('\n') + out.failure);
        return false;
    }
    setMode(0);
    show(NumberBox->text());
    return true;
}

void TRequisitionForm::deleteLine()
{
    const int row = Lines->currentRow();
    // Covers an empty grid as well as one with no current row, since the record number is taken
    // from the selected row below.
    if (Lines->rowCount() == 0 || row < 0) {
        platform::dialogs().showMessage(RequisitionText::NothingToDelete);
        return;
    }
    if (platform::dialogs().ask(RequisitionText::DeleteLineQuestion, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    const RequisitionOutcome out = reqs_->deleteLine(Lines->item(row, 0)->data(Qt::UserRole).toUInt());
    if (!out.ok)
        platform::dialogs().showMessage(out.failure);
    // Read again whatever the outcome, so that a line removed by someone else also disappears from
    // the grid.
    show(NumberBox->text());
}

void TRequisitionForm::search()
{
    // Allowed while browsing only, because show() would overwrite a header that has not been
    // saved.
    if (mode_ != 0)
        return;
    TRequisitionListForm pick(dataFolder_, coy_, this);
    pick.SelectButton->setEnabled(true);
    if (platform::dialogs().runModal(pick) == QDialog::Accepted && !pick.CodeHolder.isEmpty())
        show(pick.CodeHolder);
}

void TRequisitionForm::openReport()
{
    // Refused while a line is being entered, but open during header editing, because the report
    // dialog does not touch the header boxes.
    if (mode_ == 3 || mode_ == 4)
        return;
    TRequisitionsDiaForm dia(dataFolder_, coy_, this);
    platform::dialogs().runModal(dia);
}

void TRequisitionForm::navigate(int step)
{
    if (mode_ != 0)
        return;
    const std::vector<Requisition> all = reqs_->all();
    // The position is found by number in a freshly read list, so requisitions added or deleted
    // meanwhile are taken into account. It stays -1 when the number shown is not on file.
    int at = -1;
    for (int i = 0; i < int(all.size()); ++i)
        if (all[size_t(i)].reqNo == NumberBox->text())
            at = i;
    // A negative row means that there is nowhere to go, and the form stays on the requisition it
    // shows.
    const int row = stock::movedRow(at, int(all.size()), NavStep(step));
    if (row >= 0)
        show(all[size_t(row)].reqNo);
}

bool TRequisitionForm::functionKey(int key)
{
    // Returns whether the key was used, so that the caller knows to pass it on. Which keys count
    // depends on the mode: adding, editing and deleting while browsing, F4 and F5 while a header
    // is open, and none while a line is being entered. F4 counts as used even when the save fails.
    if (mode_ == 0) {
        switch (key) {
        case Qt::Key_F2: addHeader(); return true;
        case Qt::Key_F3: editHeader(); return true;
        case Qt::Key_F6: deleteHeader(); return true;
        case Qt::Key_F10: addLine(); return true;
        case Qt::Key_F11: editLine(); return true;
        case Qt::Key_F12: deleteLine(); return true;
        default: return false;
        }
    }
    if (mode_ == 1 || mode_ == 2) {
        if (key == Qt::Key_F4) {
            saveHeader();
            return true;
        }
        if (key == Qt::Key_F5) {
            cancelHeader();
            return true;
        }
    }
    return false;
}

void TRequisitionForm::keyPressEvent(QKeyEvent* event)
{
    // Only bare keys are taken. Alt+F4 must reach the base class and the window system, and would
    // otherwise save an open header. Escape and Enter are not used by functionKey() and keep their
    // usual meaning in a dialog.
    if (event->modifiers() == Qt::NoModifier && functionKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void runRequisitions(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    // No activation call is needed here, since the constructor already shows the first
    // requisition.
    TRequisitionForm form(dataFolder, iCoyCode, owner);
    platform::dialogs().runModal(form);
}

} // namespace brindle::purchasing
