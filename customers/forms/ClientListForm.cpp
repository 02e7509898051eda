/*
 * Runs the customer list dialog: search boxes, column titles and navigation buttons over one grid.
 * CustomerList does the searching and sorting; each change goes to it first, and refill then
 * copies its rows into the grid's model. Showing the form runs FormActivate, which creates the
 * list for iCoyCode, so the caller must set iCoyCode beforehand. The outcome is left in bSelected
 * and CodeHolder for the caller to read once the dialog has closed.
 */
#include "customers/forms/ClientListForm.h"

#include "customers/forms/CustomerForm.h"
#include "customers/forms/GridParts.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/CompanyControl.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle::customers {

using forms::CustomerGrid;
using forms::GridColumn;
using forms::RowsModel;

namespace {

const QString kClientListSection = QStringLiteral("ClientListForm");
const QColor kSkyBlue(166, 202, 240);

// The order here is relied on twice: cell picks the field by column index, and TitleClick casts
// the same index to ListColumn. Moving a column means changing all three together.
std::vector<GridColumn> clientListColumns()
{
    return {{QStringLiteral("Code"), 100, 0},
            {QStringLiteral("Full Name"), 250, 250},
            {QStringLiteral("Last or Company name"), 250, 150},
            {QStringLiteral("Postal Address"), 350, 150},
            {QStringLiteral("Phone No."), 0, 0, true}};
}

QString cell(const CustomerRow& r, int column)
{
    switch (column) {
    case 0: return r.cliCode;
    case 1: return r.fullName;
    case 2: return r.lName;
    case 3: return r.postAddr1;
    default: return r.phoneNum;
    }
}

QLineEdit* searchBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TClientListForm::TClientListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ClientListForm"));
    NameSrchEdit = searchBox(this, "NameSrchEdit");
    edFName = searchBox(this, "edFName");
    AddressSrchEdit = searchBox(this, "AddressSrchEdit");
    edPhoneSrch = searchBox(this, "edPhoneSrch");
    DBGrid1 = new CustomerGrid(this, clientListColumns());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Closed customers get the yellow that ClosedLegend explains; the others get an invalid
    // QColor, meaning no colour of their own.
    model_ = new RowsModel<CustomerRow>(clientListColumns(), cell,
                                        [](const CustomerRow& r) { return r.closed() ? QColor(Qt::yellow) : QColor(); },
                                        this);
    DBGrid1->setModel(model_);
    ClosedLegend = new QLabel(QStringLiteral("Customer is closed"), this);
    ClosedLegend->setObjectName(QStringLiteral("ClosedLegend"));
    ClosedLegend->setStyleSheet(QStringLiteral("background: yellow; color: black; padding: 2px;"));
    SelectButton = new QPushButton(QStringLiteral("Select"), this);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    // Hidden unless the caller shows it. The double-click handler tests the same visibility, so a
    // list opened only for looking cannot select by double-click either.
    SelectButton->setVisible(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    MaintainButton = new QPushButton(QStringLiteral("Maintain clients"), this);
    MaintainButton->setObjectName(QStringLiteral("MaintainButton"));
    auto navigator = [this](const QString& caption, const char* name, std::function<void()> move) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so without this Enter could click a
        // navigation button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, move);
        return b;
    };

    auto* search = new QGridLayout;
    search->addWidget(new QLabel(QStringLiteral("Last, or company, name"), this), 0, 0);
    search->addWidget(NameSrchEdit, 1, 0);
    search->addWidget(new QLabel(QStringLiteral("First name"), this), 0, 1);
    search->addWidget(edFName, 1, 1);
    search->addWidget(new QLabel(QStringLiteral("Postal address "), this), 0, 2);
    search->addWidget(AddressSrchEdit, 1, 2);
    search->addWidget(new QLabel(QStringLiteral("Pnone number"), this), 0, 3);
    search->addWidget(edPhoneSrch, 1, 3);
    auto* nav = new QHBoxLayout;
    // The buttons do no range checks of their own, because setCurrentRow ignores rows outside the
    // list. Prior on row 0 asks for -1 and nothing moves; Next with no current row goes from -1 to
    // row 0.
    nav->addWidget(navigator(QStringLiteral("|<"), "NavFirst", [this] { setCurrentRow(0); }));
    nav->addWidget(navigator(QStringLiteral("<"), "NavPrior", [this] { setCurrentRow(currentRow() - 1); }));
    nav->addWidget(navigator(QStringLiteral(">"), "NavNext", [this] { setCurrentRow(currentRow() + 1); }));
    nav->addWidget(navigator(QStringLiteral(">|"), "NavLast", [this] { setCurrentRow(model_->rowCount() - 1); }));
    nav->addStretch();
    nav->addWidget(ClosedLegend);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MaintainButton);
    buttons->addStretch();
    buttons->addWidget(SelectButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(nav);
    layout->addLayout(buttons);

    for (QLineEdit* box : {NameSrchEdit, edFName, AddressSrchEdit, edPhoneSrch})
        box->installEventFilter(this);
    // textChanged also fires when code clears a box, so the clear calls in eventFilter drop that
    // box's search as well. list_ is null until FormActivate has succeeded in creating it, hence
    // the test in each handler.
    connect(NameSrchEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { if (list_) { list_->search(ListSearch::LastName, t); refill(); } });
    connect(edFName, &QLineEdit::textChanged, this,
            [this](const QString& t) { if (list_) { list_->search(ListSearch::FirstName, t); refill(); } });
    connect(AddressSrchEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { if (list_) { list_->search(ListSearch::PostalAddress, t); refill(); } });
    connect(edPhoneSrch, &QLineEdit::textChanged, this,
            [this](const QString& t) { if (list_) { list_->search(ListSearch::Phone, t); refill(); } });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TClientListForm::TitleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (SelectButton->isVisible() && SelectButton->isEnabled())
            SelectButtonClick();
    });
    connect(SelectButton, &QPushButton::clicked, this, &TClientListForm::SelectButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        bSelected = false;
        reject();
    });
    connect(MaintainButton, &QPushButton::clicked, this, &TClientListForm::MaintainButtonClick);
}

TClientListForm::~TClientListForm() = default;

// FormActivate comes last, so the geometry it sets overrides the one in place before it.
void TClientListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement::keep(*this, kClientListSection);
    FormActivate();
}

// Runs on every show and again after customer maintenance, to bring the list up to date and forget
// an earlier choice. The list object is made only once, so a later change of iCoyCode would alter
// the title but not the company listed. On an error the message is shown and the rest is skipped.
void TClientListForm::FormActivate()
{
    try {
        if (!list_)
            list_ = std::make_unique<CustomerList>(platform::paths().dataDir(), iCoyCode);
        list_->activate();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    CodeHolder.clear();
    bSelected = false;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(105, 105, 105));
    setPalette(p);
    setAutoFillBackground(true);
    // Fills the primary screen less the space the system reserves: a 1920 by 1080 screen with a 40
    // pixel taskbar gives a window of 1920 by 1040 at the top left corner.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), screen->availableGeometry().size()));
    setWindowTitle(QStringLiteral("Customer list for : ")
                   + shell::CompanyControl(platform::paths().dataDir()).businessName(iCoyCode));
    refill();
}

// Replaces all rows and goes back to the first, so a search or sort does not keep the current
// customer. The bold column is set before the rows, so they arrive with the right title already
// chosen. fit comes last, once the rows are in.
void TClientListForm::refill()
{
    model_->boldColumn = list_ ? list_->boldColumn() : -1;
    model_->setRows(list_ ? list_->rows() : std::vector<CustomerRow>{});
    if (model_->rowCount() > 0)
        setCurrentRow(0);
    DBGrid1->fit();
}

// Gives -1 when the grid has no current row, as with an empty list.
int TClientListForm::currentRow() const
{
    return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
}

void TClientListForm::setCurrentRow(int row)
{
    // Callers depend on this check: the navigation buttons pass -1 or the row count at the ends,
    // and NavLast passes -1 for an empty list.
    if (row < 0 || row >= model_->rowCount())
        return;
    DBGrid1->selectRow(row);
    DBGrid1->setCurrentIndex(model_->index(row, 0));
}

void TClientListForm::TitleClick(int column)
{
    if (!list_)
        return;
    list_->sortBy(ListColumn(column));
    refill();
}

// The choice is made by the list and copied to the form, where callers look for it. The dialog is
// accepted whatever the list decided, so callers must test bSelected and not the dialog's result.
void TClientListForm::SelectButtonClick()
{
    if (list_) {
        list_->select(currentRow());
        bSelected = list_->bSelected;
        CodeHolder = list_->CodeHolder;
    } else {
        bSelected = true;
        CodeHolder.clear();
    }
    accept();
}

// The maintenance form is modal and may change customers, so the list is activated again when it
// closes. That also clears bSelected and CodeHolder.
void TClientListForm::MaintainButtonClick()
{
    TCustomerForm maintenance(this);
    maintenance.iCoyCode = iCoyCode;
    maintenance.bFromClList = true;
    maintenance.bFromJob = false;
    platform::dialogs().runModal(maintenance);
    FormActivate();
}

// Tints the box that has the focus and keeps the name and postal address searches apart: entering
// one clears the other. The phone box starts blank each time it is entered, while the first name
// box is left alone and can narrow the others. Clearing a box that is already empty sends no
// textChanged, so it costs no refill.
bool TClientListForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        box->setStyleSheet(QStringLiteral("background: rgb(166, 202, 240);"));
        if (box == NameSrchEdit)
            AddressSrchEdit->clear();
        else if (box == AddressSrchEdit)
            NameSrchEdit->clear();
        else if (box == edPhoneSrch)
            edPhoneSrch->clear();
    } else if (box && event->type() == QEvent::FocusOut) {
        box->setStyleSheet({});
    }
    // Passing the event on lets the box still do its own focus handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace brindle::customers
