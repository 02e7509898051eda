/*
 * Builds the two dialogs that set up the sale screen's touch buttons: one links stock lines to
 * buttons, the other gives a stock line its item buttons. The first opens the second, setting its
 * public fields before running it, because each dialog reads its data on first show and not in its
 * constructor. Changes go through ButtonSetup to the tables, after which the buttons are usually
 * deleted and drawn again from a fresh read. Grid rows, the vectors behind them and the drawn
 * buttons must stay in step: rows are matched by index, buttons by their BTNID.
 */
#include "pos/forms/ButtonSetupForms.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "pos/ButtonSetup.h"
#include "pos/ColourCodec.h"
#include "pos/TouchButtonTables.h"
#include "pos/forms/FlowLayout.h"
#include "pos/seams/StockScreens.h"
#include "shell/GetImageFile.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::pos::forms {

namespace {

// The colours shared by both dialogs. Lime marks the button being pointed at or clicked, and the
// others are the resting faces and bevels.
const QColor kSetupMoneyGreen(192, 220, 192);
const QColor kSetupSkyBlue(166, 202, 240);
const QColor kSetupLime(0, 255, 0);
const QColor kSetupGreen(0, 128, 0);
const QColor kSetupBlack(0, 0, 0);
constexpr int kLimitBlinkMs = 2000;

// The face and bevel of an item button by its number: odd money green with a
// green bevel, even sky blue with a sky-blue bevel.
QColor numberFace(int number) { return number % 2 ? kSetupMoneyGreen : kSetupSkyBlue; }
QColor numberBevel(int number) { return number % 2 ? kSetupGreen : kSetupSkyBlue; }

QPushButton* setupPlainButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Starts with no rows: callers set the row count and then fill the cells with setGridRow. The
// handlers read the grid's current row, so a cell set from code counts just like one the user
// picked.
QTableWidget* setupGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: blue; color: white; }"));
    return g;
}

// The grid owns the new cells and deletes those they replace. Each refill therefore starts with
// plain cells, and a background colour set on an earlier fill does not carry over.
void setGridRow(QTableWidget* g, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// The text may be empty or no colour at all; when the codec reads no value from it, the caller's
// fallback is used.
QColor storedFace(const QString& colourText, const QColor& fallback)
{
    const std::optional<quint32> v = ColourCodec::read(colourText);
    return v ? ColourCodec::colourOf(*v) : fallback;
}

// The button area is as wide as the area's view and as high as its
// buttons need at that width, so the area scrolls over them.  The area
// does not size it itself (the flow does not tell it when buttons come and
// go): each drawing and each resize fits it again.
void fitSetupArea(QScrollArea* area)
{
    // The area must already have its widget, which is why scrollingArea sets it straight after
    // creating the area.
    QWidget* inner = area->widget();
    const int width = area->viewport()->width();
    // The larger height wins. In a view 600 wide and 300 high, buttons that need 420 give a 600 by
    // 420 widget that scrolls, while buttons that need 170 still give one that fills the 300.
    inner->resize(width, std::max(inner->heightForWidth(width), area->viewport()->height()));
}

class SetupScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // The base class handles the event first, so the viewport already has its new size when the
    // fit measures it.
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        fitSetupArea(this);
    }
};

// Returns the inner widget, which holds the flow layout and is the parent of the buttons, and
// hands back the area for fitting. The vertical bar is always on, so the viewport keeps its width
// when the buttons grow past the view; a bar that came and went would change the width the flow
// wraps at.
QWidget* scrollingArea(QWidget* parent, QScrollArea** area)
{
    *area = new SetupScrollArea(parent);
    (*area)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (*area)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QWidget(*area);
    inner->setObjectName(QStringLiteral("ButtonArea"));
    (*area)->setWidget(inner);
    return inner;
}

void clearSetupFlow(FlowLayout* flow)
{
    // Taking an item out of a layout hands it to the caller, and deleting the item does not delete
    // its widget, so both are deleted. The loop ends when takeAt finds nothing left at position 0.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The colour dialog; nullopt when none was chosen.
std::optional<QColor> chooseSetupColour(QWidget* parent, const QColor& start)
{
    QColorDialog dialog(start, parent);
    // A cancelled dialog and an accepted one without a valid colour both count as no choice, so
    // callers store nothing in either case.
    if (platform::dialogs().runModal(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

} // namespace

// The id is the button's BTNID, carried by its signals and used by the forms to find it again. It
// also ends the object name: id 7 gives SetupButton7.
SetupButton::SetupButton(const QString& caption, int btnId, QWidget* parent) : QPushButton(caption, parent), btnId_(btnId)
{
    setObjectName(QStringLiteral("SetupButton%1").arg(btnId));
}

// Keeps both colours as well as drawing them, because the forms read face() and bevel() back to
// restore a button after highlighting it. The names go into the style sheet as hex text: money
// green (192, 220, 192) becomes #c0dcc0.
void SetupButton::paint(const QColor& face, const QColor& bevel)
{
    face_ = face;
    bevel_ = bevel;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px solid %2; }")
                      .arg(face.name(), bevel.name()));
}

// The first click of a double-click has already sent clicked, so the form's click handler has run
// before this signal arrives.
void SetupButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    emit doubleClicked(btnId_);
}

void SetupButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    emit pointerEntered(btnId_);
}

void SetupButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    emit pointerLeft(btnId_);
}

// ---------------------------------------------------------------- stock-line buttons

THospPackageDefForm::THospPackageDefForm(QString dataFolder, StockScreens& stock, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), stock_(stock)
{
    setObjectName(QStringLiteral("HospPackageDefForm"));
    setWindowTitle(QStringLiteral("Link buttons to stock lines"));
    // With CustomizeWindowHint the title bar gets just what is listed here, a title and a maximize
    // button. No close button is asked for, so Exit is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* top = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;
    auto* linesBox = new QGroupBox(QStringLiteral("  Select line to create a new button  "), this);
    DBGrid1 = setupGrid(linesBox, "DBGrid1", {"Line code", "Description", "Additional desc"});
    DBGrid1->setAccessibleName(QStringLiteral("Stock lines"));
    (new QVBoxLayout(linesBox))->addWidget(DBGrid1);
    auto* linksBox = new QGroupBox(QStringLiteral("  Linked lines and menu buttons  "), this);
    DBGrid2 = setupGrid(linksBox, "DBGrid2", {"Stock line to", "Button caption"});
    DBGrid2->setAccessibleName(QStringLiteral("Linked stock lines"));
    auto* linksLayout = new QVBoxLayout(linksBox);
    linksLayout->addWidget(DBGrid2);
    linksLayout->addWidget(new QLabel(QStringLiteral("Double-click the stock line to manage that line's item buttons."), linksBox));
    grids->addWidget(linesBox);
    grids->addWidget(linksBox);
    top->addLayout(grids);

    top->addWidget(new QLabel(QStringLiteral("Select the stock line to add to the buttons - in the order of use - "
                                             "Double-click to change colour"),
                              this));
    QScrollArea* area = nullptr;
    ButtonArea = scrollingArea(this, &area);
    area_ = area;
    flow_ = new FlowLayout(ButtonArea);
    top->addWidget(area, 1);
    top->addWidget(new QLabel(QStringLiteral("Double-click the button to change colours"), this));

    auto* row = new QHBoxLayout;
    SmthBtn20 = setupPlainButton(this, "SmthBtn20", QStringLiteral("Create link"));
    SmthBtn19 = setupPlainButton(this, "SmthBtn19", QStringLiteral("Remove link"));
    BitBtn3 = setupPlainButton(this, "BitBtn3", QStringLiteral("Item buttons"));
    SpeedButton1 = setupPlainButton(this, "SpeedButton1", QStringLiteral("Line settings"));
    SpeedButton2 = setupPlainButton(this, "SpeedButton2", QStringLiteral("Stock items"));
    CheckBox1 = new QCheckBox(QStringLiteral("Selected item buttons have pictures"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    AdvSmoothButton19 = setupPlainButton(this, "AdvSmoothButton19", QStringLiteral("Exit"));
    for (QWidget* w : std::initializer_list<QWidget*>{SmthBtn20, SmthBtn19, BitBtn3, SpeedButton1, SpeedButton2,
                                                      CheckBox1, AdvSmoothButton19})
        row->addWidget(w);
    top->addLayout(row);

    connect(SmthBtn20, &QPushButton::clicked, this, &THospPackageDefForm::SmthBtn20Click);
    connect(SmthBtn19, &QPushButton::clicked, this, &THospPackageDefForm::SmthBtn19Click);
    connect(BitBtn3, &QPushButton::clicked, this, &THospPackageDefForm::BitBtn3Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &THospPackageDefForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &THospPackageDefForm::SpeedButton2Click);
    // Connected to clicked and not toggled: clicked comes from the user alone, so the setChecked
    // calls that show a link's stored setting do not write it back to the table.
    connect(CheckBox1, &QCheckBox::clicked, this, &THospPackageDefForm::CheckBox1Click);
    connect(AdvSmoothButton19, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { updateCreate(); });
    // HospBtnTableAfterScroll: moving through the links selects the row's
    // button, except while a link is being created or removed.
    connect(DBGrid2, &QTableWidget::currentCellChanged, this, [this](int r) {
        if (!linking_ && r >= 0 && r < int(links_.size()))
            iBtnIndex = links_[size_t(r)].btnId;
    });
    // A click does more than a move of the current row: selectLink also sets the picture check box
    // from the link.
    connect(DBGrid2, &QTableWidget::cellClicked, this, [this](int r, int) {
        if (r >= 0 && r < int(links_.size()))
            selectLink(links_[size_t(r)].btnId);
    });
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this, [this] { BitBtn3Click(); });
    platform::WindowPlacement::keep(*this, QStringLiteral("HospPackageDefForm"));
}

// Defined here, where ButtonSetup.h is included, so that setup_ can delete a complete type.
THospPackageDefForm::~THospPackageDefForm() = default;

void THospPackageDefForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Runs on each show but does its work once. It waits for the show because iCoyCode is a field the
// caller sets after construction. If reading the settings or the lines fails, the message is shown
// and no buttons are drawn; activated_ is already set, so showing the form again does not retry.
void THospPackageDefForm::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    setup_ = std::make_unique<ButtonSetup>(dataFolder_, iCoyCode);
    try {
        const auto settings = shell::readCompanySettings(dataFolder_, iCoyCode);
        // A company without settings is treated as one without pictures.
        usePictures_ = settings && settings->imageOptn != 0;
        loadLines();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (!usePictures_) {
        CheckBox1->hide();
        CheckBox1->setChecked(false);
    }
    const bool haveLines = !lines_.empty();
    ButtonArea->setEnabled(haveLines);
    SmthBtn20->setEnabled(haveLines);
    SmthBtn19->setEnabled(haveLines);
    // Comes after the enabling above, because it decides again whether Create link may be used,
    // from the limit and the selected line.
    GenerateLineButtons();
}

// Lets a DataError pass to the caller. The read throws before the assignment, so a failure leaves
// the previous lines and the grid as they were.
void THospPackageDefForm::loadLines()
{
    lines_ = setup_->stockLines();
    DBGrid1->setRowCount(int(lines_.size()));
    for (size_t i = 0; i < lines_.size(); ++i)
        setGridRow(DBGrid1, int(i), {lines_[i].cntrlCode, lines_[i].stkDesc, lines_[i].fdesc});
    if (!lines_.empty())
        DBGrid1->setCurrentCell(0, 0);
}

// The pointer goes into lines_ and holds only until loadLines next replaces it. Null when no row
// is current.
const SetupLine* THospPackageDefForm::selectedLine() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < int(lines_.size()) ? &lines_[size_t(r)] : nullptr;
}

// Redraws the link grid and the buttons from one read of the table. links_ is filled before the
// grid is resized, since resizing can move the current row and so call the handler that indexes
// links_. After a failed read links_ stays empty and the form shows no buttons.
void THospPackageDefForm::GenerateLineButtons()
{
    clearSetupFlow(flow_);
    links_.clear();
    try {
        // Every menu's buttons of the company, as the set-up numbers them.
        for (const StockLineButton& b : TouchButtonTables(dataFolder_, iCoyCode).stockLineButtons())
            links_.push_back(b);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    DBGrid2->setRowCount(int(links_.size()));
    for (size_t i = 0; i < links_.size(); ++i) {
        const StockLineButton& l = links_[i];
        setGridRow(DBGrid2, int(i), {l.stkLine, l.btnCaption});
        auto* b = new SetupButton(l.caption(), l.btnId, ButtonArea);
        b->setFixedSize(200, 80);
        QFont f = b->font();
        f.setPointSize(12);
        f.setBold(true);
        b->setFont(f);
        b->paint(storedFace(l.btnColor, kSetupMoneyGreen), kSetupGreen);
        // The id is captured by value because links_ is rebuilt on each drawing, which would leave
        // a reference into it dangling.
        connect(b, &QPushButton::clicked, this, [this, id = l.btnId] { SetButtonColor(id); });
        connect(b, &SetupButton::doubleClicked, this, &THospPackageDefForm::ChangeColour);
        connect(b, &SetupButton::pointerEntered, this, &THospPackageDefForm::ResetBtnColor);
        connect(b, &SetupButton::pointerLeft, this, &THospPackageDefForm::ColorToDefault);
        flow_->addWidget(b);
        b->show();   // now, so the area is fitted to it
    }
    fitSetupArea(area_);
    // Kept as a member because CheckSmthButton needs it later: pointing at a button must not turn
    // Create link on again once the limit is reached.
    atLimit_ = int(links_.size()) >= kMaxStockLineButtons;
    if (atLimit_) {
        SmthBtn20->setEnabled(false);
        platform::dialogs().beep();
        platform::dialogs().information(buttonLimitMessage(kMaxStockLineButtons));
    } else {
        updateCreate();
    }
}

// Create link needs a selected line that no button uses yet and room below the limit. The link's
// code is trimmed before comparing, so trailing blanks in the table do not make a linked line look
// free.
void THospPackageDefForm::updateCreate()
{
    if (int(links_.size()) >= kMaxStockLineButtons || lines_.empty()) {
        SmthBtn20->setEnabled(false);
        return;
    }
    const SetupLine* line = selectedLine();
    bool linked = false;
    if (line)
        for (const StockLineButton& l : links_)
            linked = linked || l.stkLine.trimmed() == line->cntrlCode;
    SmthBtn20->setEnabled(line && !linked);
}

void THospPackageDefForm::selectLink(int btnId)
{
    iBtnIndex = btnId;
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i].btnId == btnId) {
            DBGrid2->setCurrentCell(int(i), 0);
            CheckBox1->setChecked(links_[i].hasPics);
        }
}

// The click handler. It keeps the bevel and leaves remembered_ alone: the pointer is usually on
// the button already, so its face is lime by now and must not be remembered as the colour to
// restore.
void THospPackageDefForm::SetButtonColor(int btnId)
{
    iBtnIndex = btnId;
    for (auto* b : ButtonArea->findChildren<SetupButton*>())
        if (b->btnId() == btnId)
            b->paint(kSetupLime, b->bevel());
    CheckSmthButton();
}

// Pointing at a button is enough to make it current: iBtnIndex changes, and CheckSmthButton moves
// the link grid to its row, which is the row Remove link and Item buttons act on.
void THospPackageDefForm::ResetBtnColor(int btnId)
{
    iBtnIndex = btnId;
    for (auto* b : ButtonArea->findChildren<SetupButton*>())
        if (b->btnId() == btnId) {
            // Must come before the paint, which replaces face(). A money-green button is
            // remembered as money green, turns lime with a black bevel, stays lime through a
            // click, and gets money green back when the pointer leaves.
            remembered_ = b->face();
            b->paint(kSetupLime, kSetupBlack);
        }
    CheckSmthButton();
}

void THospPackageDefForm::ColorToDefault(int btnId)
{
    for (auto* b : ButtonArea->findChildren<SetupButton*>())
        if (b->btnId() == btnId)
            b->paint(remembered_.isValid() ? remembered_ : kSetupMoneyGreen, kSetupGreen);
}

// Returns true when iBtnIndex belongs to no link. For a drawn button it finds the link, selects
// its grid row, shows its picture setting and turns Create link off; updateCreate decides again
// when the stock-line grid's current cell changes.
bool THospPackageDefForm::CheckSmthButton()
{
    bool free = true;
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i].btnId == iBtnIndex) {
            free = false;
            DBGrid2->setCurrentCell(int(i), 0);
            CheckBox1->setChecked(links_[i].hasPics);
        }
    if (free)
        CheckBox1->setChecked(false);
    SmthBtn20->setEnabled(free && !atLimit_ && !lines_.empty());
    return free;
}

void THospPackageDefForm::ChangeColour(int btnId)
{
    QColor start = kSetupMoneyGreen;
    for (const StockLineButton& l : links_)
        if (l.btnId == btnId)
            start = storedFace(l.btnColor, kSetupMoneyGreen);
    if (const auto colour = chooseSetupColour(this, start)) {
        try {
            setup_->setLinkColour(btnId, ColourCodec::write(*colour));
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromLocal8Bit(e.what()));
        }
    }
    // Redrawn even when the dialog was cancelled, which also replaces the lime highlight with the
    // stored colour.
    GenerateLineButtons();
}

void THospPackageDefForm::SmthBtn20Click()
{
    const SetupLine* line = selectedLine();
    if (!line)
        return;
    // Held until the redraw is done: refilling the link grid can move its current row, and without
    // the flag that move would change iBtnIndex.
    linking_ = true;
    try {
        setup_->createLink({line->cntrlCode, line->stkDesc, line->fdesc}, links_.empty() ? iBtnIndex : 0);
    } catch (const data::DataError&) {
        // The row was not added; the buttons are drawn from the table.
    }
    GenerateLineButtons();
    linking_ = false;
}

void THospPackageDefForm::SmthBtn19Click()
{
    if (links_.empty())
        return;
    const int r = DBGrid2->currentRow();
    // The grid's current row decides which link goes. The last button pointed at or clicked is
    // used only when no row is current.
    const int id = r >= 0 && r < int(links_.size()) ? links_[size_t(r)].btnId : iBtnIndex;
    linking_ = true;
    try {
        setup_->removeLink(id);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    GenerateLineButtons();
    linking_ = false;
}

void THospPackageDefForm::BitBtn3Click()
{
    const int r = DBGrid2->currentRow();
    if (links_.empty() || r < 0 || r >= int(links_.size())) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().information(QStringLiteral("No stock lines have been set to buttons!"));
        return;
    }
    // The fields must be set before runModal, because the dialog reads them when it is first
    // shown. The code is trimmed here because the dialog also puts it in its caption and compares
    // it with the lines' codes.
    THospDefineItemBtns items(dataFolder_, stock_, this);
    items.iCoyCode = iCoyCode;
    items.sStkLine = links_[size_t(r)].stkLine.trimmed();
    items.bUsePics = CheckBox1->isChecked();
    platform::dialogs().runModal(items);
}

void THospPackageDefForm::CheckBox1Click()
{
    try {
        // Stored first and copied into links_ afterwards, so a failed write leaves links_ matching
        // the table.
        setup_->setHasPics(iBtnIndex, CheckBox1->isChecked());
        for (StockLineButton& l : links_)
            if (l.btnId == iBtnIndex)
                l.hasPics = CheckBox1->isChecked();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
}

void THospPackageDefForm::SpeedButton1Click()
{
    stock_.openStockControl(iCoyCode);
    try {
        loadLines();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    // loadLines has just selected the first line; this moves on to the last one. The Create link
    // check follows because the new selection may already be linked.
    if (!lines_.empty())
        DBGrid1->setCurrentCell(int(lines_.size()) - 1, 0);
    updateCreate();
}

void THospPackageDefForm::SpeedButton2Click()
{
    StockHubRequest request;
    request.iCoyCode = iCoyCode;
    request.bfrmCash = false;
    request.bFrmCashReg = bFrmCashReg;
    stock_.openStockHub(request);
}

// ---------------------------------------------------------------- item buttons

THospDefineItemBtns::THospDefineItemBtns(QString dataFolder, StockScreens& stock, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), stock_(stock)
{
    setObjectName(QStringLiteral("HospDefineItemBtns"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Search for description: "), this), 0, 0);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setStyleSheet(QStringLiteral("QLineEdit:focus { background: rgb(166,202,240); }"));
    head->addWidget(edSearch, 0, 1);
    SearchResult = new QLabel(this);
    SearchResult->setObjectName(QStringLiteral("SearchResult"));
    head->addWidget(SearchResult, 1, 1);
    auto* order = new QGroupBox(QStringLiteral("Items list display order"), this);
    auto* orderLayout = new QVBoxLayout(order);
    // The order of the captions matters: UpDateLineQu turns the position of the checked button
    // into a LineItemOrder. The third caption, "By group order", has index 2 and gives
    // LineItemOrder(2).
    for (const char* caption :
         {"By stock code/PLU", "By alphabetical order", "By group order", "By entry order"}) {
        auto* r = new QRadioButton(QLatin1String(caption), order);
        r->setObjectName(QStringLiteral("RadioGroup1_%1").arg(RadioGroup1.size()));
        orderLayout->addWidget(r);
        RadioGroup1.push_back(r);
        // Changing the order toggles two buttons, one off and one on, and only the one turned on
        // reloads the list. Before activation nothing is loaded, because setup_ does not exist
        // when the first button is checked below.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && activated_)
                UpDateLineQu();
        });
    }
    RadioGroup1.front()->setChecked(true);
    head->addWidget(order, 0, 2, 2, 1);
    top->addLayout(head);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    QScrollArea* area = nullptr;
    ButtonArea = scrollingArea(this, &area);
    area_ = area;
    flow_ = new FlowLayout(ButtonArea);
    left->addWidget(area, 1);
    left->addWidget(new QLabel(QStringLiteral("Double-click the button to change colour"), this));
    middle->addLayout(left, 2);
    auto* right = new QVBoxLayout;
    auto* settings = new QGroupBox(QStringLiteral("  Button settings  "), this);
    auto* settingsLayout = new QGridLayout(settings);
    EdMatCode = new QLineEdit(settings);
    EdMatCode->setObjectName(QStringLiteral("EdMatCode"));
    EdMatCode->setReadOnly(true);
    EdShortDesc = new QLineEdit(settings);
    EdShortDesc->setObjectName(QStringLiteral("EdShortDesc"));
    EdShortDesc->setReadOnly(true);
    settingsLayout->addWidget(new QLabel(QStringLiteral("Item Code :"), settings), 0, 0);
    settingsLayout->addWidget(EdMatCode, 0, 1);
    settingsLayout->addWidget(new QLabel(QStringLiteral("Short Description/Caption :"), settings), 1, 0);
    settingsLayout->addWidget(EdShortDesc, 1, 1);
    right->addWidget(settings);
    BitBtn1 = setupPlainButton(this, "BitBtn1", QStringLiteral("Accept"));
    BitBtn2 = setupPlainButton(this, "BitBtn2", QStringLiteral("Clear button"));
    right->addWidget(BitBtn1);
    right->addWidget(BitBtn2);
    right->addWidget(new QLabel(QStringLiteral("Click to select the item then Accept to create a new button."), this));
    DBGrid1 = setupGrid(this, "DBGrid1", {"Code ", "Description"});
    right->addWidget(DBGrid1, 1);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setStyleSheet(QStringLiteral("background: yellow;"));
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    right->addWidget(Label6);
    right->addWidget(Label7);
    middle->addLayout(right, 1);
    top->addLayout(middle, 1);

    auto* row = new QHBoxLayout;
    AdvSmoothButton3 = setupPlainButton(this, "AdvSmoothButton3", QStringLiteral("Get picture"));
    AdvSmoothButton1 = setupPlainButton(this, "AdvSmoothButton1", QStringLiteral("Stock items"));
    AdvSmoothButton2 = setupPlainButton(this, "AdvSmoothButton2", QStringLiteral("Clear all buttons"));
    BitBtn3 = setupPlainButton(this, "BitBtn3", QStringLiteral("Back"));
    for (QWidget* w : std::initializer_list<QWidget*>{AdvSmoothButton3, AdvSmoothButton1, AdvSmoothButton2, BitBtn3})
        row->addWidget(w);
    top->addLayout(row);

    connect(BitBtn1, &QPushButton::clicked, this, &THospDefineItemBtns::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &THospDefineItemBtns::BitBtn2Click);
    connect(AdvSmoothButton2, &QPushButton::clicked, this, &THospDefineItemBtns::ClearAllButtons);
    connect(AdvSmoothButton3, &QPushButton::clicked, this, &THospDefineItemBtns::AdvSmoothButton3Click);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &THospDefineItemBtns::AdvSmoothButton1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(edSearch, &QLineEdit::textChanged, this, &THospDefineItemBtns::SearchForDescription);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] {
        if (const LineItem* item = selectedItem()) {
            EdMatCode->setText(item->matCode);
            EdShortDesc->setText(item->matDesc);
        }
        // Also runs with no item selected, and then turns Accept off without touching setup_.
        CheckForButton();
    });
    Timer1 = platform::appClock().createTimer(kLimitBlinkMs, [this] { Timer1Timer(); });
    paintLimitMessage();
    platform::WindowPlacement::keep(*this, QStringLiteral("HospDefineItemBtns"));
}

THospDefineItemBtns::~THospDefineItemBtns() = default;

void THospDefineItemBtns::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Accept, reject and closing the dialog all pass through here, so the limit message stops blinking
// however the dialog ends.
void THospDefineItemBtns::done(int result)
{
    Timer1->stop();
    QDialog::done(result);
}

bool THospDefineItemBtns::blinking() const { return Timer1->isActive(); }

// Red on yellow at rest, yellow on red when swapped.
void THospDefineItemBtns::paintLimitMessage()
{
    const QColor text = swapped_ ? QColor(Qt::yellow) : QColor(Qt::red);
    const QColor back = swapped_ ? QColor(Qt::red) : QColor(Qt::yellow);
    Label7->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }").arg(text.name(), back.name()));
}

void THospDefineItemBtns::Timer1Timer()
{
    swapped_ = !swapped_;
    paintLimitMessage();
}

// Depends on bUsePics, so the caller must set that before the dialog is shown. Text buttons and
// picture buttons have separate limits.
int THospDefineItemBtns::limit() const { return bUsePics ? kMaxPictureItemButtons : kMaxTextItemButtons; }

const LineItem* THospDefineItemBtns::selectedItem() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < int(items_.size()) ? &items_[size_t(r)] : nullptr;
}

void THospDefineItemBtns::FormActivate()
{
    if (activated_) {
        CheckForButton();
        return;
    }
    activated_ = true;
    setup_ = std::make_unique<ButtonSetup>(dataFolder_, iCoyCode);
    try {
        const auto settings = shell::readCompanySettings(dataFolder_, iCoyCode);
        Label6->setText(settings && settings->discBtns != 0
                            ? QStringLiteral("Item has been discontinued and will not display on POS")
                            : QStringLiteral("Item has been discontinued"));
        // The order of steps matters. The line's items are read first, their codes go to
        // clearOldButtons, and SetButtons below then draws what the table holds afterwards. If
        // reading the items fails, the exception skips the clearing, so an error is never taken
        // for a line without items.
        UpDateLineQu();
        QStringList codes;
        for (const LineItem& i : items_)
            codes << i.matCode;
        setup_->clearOldButtons(sStkLine, codes);
        QString caption = QStringLiteral("No items for stock line: ") + sStkLine;
        for (const SetupLine& l : setup_->stockLines())
            if (l.cntrlCode == sStkLine.trimmed())
                caption = QStringLiteral("Setting up buttons for stock line: ") + l.cntrlCode + QLatin1Char('-') + l.stkDesc;
        setWindowTitle(caption);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    AdvSmoothButton3->setVisible(bUsePics);
    SetButtons();
}

// Loads the items in the checked order and shows them, inactive ones in yellow like the label that
// explains them. items_ and the grid keep the same order, so a row number is also an index into
// items_. A DataError goes to the caller.
void THospDefineItemBtns::UpDateLineQu()
{
    LineItemOrder order = LineItemOrder::ByCode;
    for (size_t i = 0; i < RadioGroup1.size(); ++i)
        if (RadioGroup1[i]->isChecked())
            order = LineItemOrder(i);
    items_ = setup_->lineItems(sStkLine, order);
    DBGrid1->setRowCount(int(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i) {
        setGridRow(DBGrid1, int(i), {items_[i].matCode, items_[i].matDesc});
        if (!items_[i].active)
            for (int c = 0; c < 2; ++c)
                DBGrid1->item(int(i), c)->setBackground(Qt::yellow);
    }
    if (!items_.empty())
        DBGrid1->setCurrentCell(0, 0);
    // Needed besides the grid's own signal: when cell (0, 0) is already current, setting it again
    // signals nothing, and Accept would keep the state of the previous list.
    CheckForButton();
}

void THospDefineItemBtns::CheckForButton()
{
    const LineItem* item = selectedItem();
    bool free = item != nullptr;
    if (item) {
        try {
            free = !setup_->itemHasButton(item->matCode);
        } catch (const data::DataError&) {
            // When the table cannot be asked, the item counts as having a button, so Accept stays
            // off.
            free = false;
        }
    }
    BitBtn1->setEnabled(free && !atLimit_);
}

void THospDefineItemBtns::SetButtons()
{
    clearSetupFlow(flow_);
    try {
        buttons_ = TouchButtonTables(dataFolder_, iCoyCode).itemButtons(sStkLine.trimmed());
    } catch (const data::DataError& e) {
        // Emptied because the widgets are already deleted; old rows would otherwise still be found
        // by the handlers that search buttons_.
        buttons_.clear();
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    // Counts from 0, so without stored colours the first text button is sky blue, the second money
    // green and the third sky blue again.
    int number = 0;
    for (const ItemButton& row : buttons_) {
        auto* b = new SetupButton(bUsePics ? row.shortDesc : row.caption(), row.btnId, ButtonArea);
        if (bUsePics) {
            b->setFixedSize(150, 145);
            b->paint(kSetupSkyBlue, kSetupSkyBlue);
            // A path that names no file on disk leaves the button with its caption alone.
            if (!row.imageLoc.isEmpty() && QFileInfo(row.imageLoc).isFile()) {
                b->setIcon(QIcon(row.imageLoc));
                b->setIconSize(QSize(120, 100));
            }
        } else {
            b->setFixedSize(235, 70);
            b->paint(storedFace(row.colour, numberFace(number)), numberBevel(number));
            // Connected for text buttons only: picture buttons have a fixed face, so a
            // double-click offers no colour.
            connect(b, &SetupButton::doubleClicked, this, &THospDefineItemBtns::ChangeColour);
        }
        connect(b, &SetupButton::pointerLeft, this,
                bUsePics ? &THospDefineItemBtns::ChangeBtnState : &THospDefineItemBtns::ColorToDefault);
        connect(b, &QPushButton::clicked, this, [this, id = row.btnId] { StockItemsClicked(id); });
        flow_->addWidget(b);
        b->show();   // now, so the area is fitted to it
        ++number;
    }
    fitSetupArea(area_);
    BitBtn2->setEnabled(!buttons_.empty());
    // Must be set before CheckForButton below, which reads it to decide on Accept. Reaching the
    // limit exactly already counts as full.
    atLimit_ = int(buttons_.size()) >= limit();
    Label7->setText(atLimit_ ? buttonLimitMessage(limit()) : QString());
    if (atLimit_ && !Timer1->isActive()) {
        Timer1->start();
    } else if (!atLimit_ && Timer1->isActive()) {
        Timer1->stop();
        // Back to red on yellow, so the next time the limit is reached the blinking starts from
        // the resting colours.
        swapped_ = false;
        paintLimitMessage();
    }
    CheckForButton();
}

void THospDefineItemBtns::ResetButtonColors()
{
    int number = 0;
    // The children come in the order they were created, the same order in which SetButtons
    // numbered them, so each position gives the same number here.
    for (auto* b : ButtonArea->findChildren<SetupButton*>()) {
        if (b->btnId() == iBtnIdx)
            b->paint(kSetupLime, kSetupBlack);
        else
            b->paint(numberFace(number), numberBevel(number));
        ++number;
    }
}

void THospDefineItemBtns::ColorToDefault(int btnId)
{
    for (auto* b : ButtonArea->findChildren<SetupButton*>())
        if (b->btnId() == btnId)
            b->paint(remembered_.isValid() ? remembered_ : kSetupMoneyGreen, kSetupGreen);
    remembered_ = QColor();
}

void THospDefineItemBtns::ChangeBtnState(int btnId)
{
    for (auto* b : ButtonArea->findChildren<SetupButton*>())
        if (b->btnId() == btnId)
            b->paint(kSetupSkyBlue, b->bevel());
    ResetButtonColors();
}

void THospDefineItemBtns::StockItemsClicked(int btnId)
{
    iBtnIdx = btnId;
    // The face is remembered before ResetButtonColors paints the clicked button lime;
    // ColorToDefault restores it when the pointer leaves.
    for (auto* b : ButtonArea->findChildren<SetupButton*>())
        if (b->btnId() == btnId)
            remembered_ = b->face();
    ResetButtonColors();
    for (const ItemButton& row : buttons_) {
        if (row.btnId != btnId)
            continue;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].matCode == row.matCode.trimmed()) {
                // Moving the grid comes first because its handler fills both fields from the item
                // list and sets Accept. The lines after it then replace that with the button's own
                // caption, turn Accept off since the item has a button, and allow Clear button.
                DBGrid1->setCurrentCell(int(i), 0);
                EdMatCode->setText(row.matCode);
                EdShortDesc->setText(row.shortDesc);
                BitBtn1->setEnabled(false);
                BitBtn2->setEnabled(true);
                return;
            }
    }
    // Reached when the clicked button's item is not in the line's list: there is nothing to show,
    // so Clear button is turned off and Accept depends on the limit alone.
    BitBtn1->setEnabled(!atLimit_);
    BitBtn2->setEnabled(false);
}

void THospDefineItemBtns::ChangeColour(int btnId)
{
    if (const auto colour = chooseSetupColour(this, kSetupMoneyGreen)) {
        try {
            setup_->setItemColour(sStkLine, btnId, ColourCodec::write(*colour));
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromLocal8Bit(e.what()));
        }
    }
    SetButtons();
}

void THospDefineItemBtns::BitBtn1Click()
{
    const LineItem* item = selectedItem();
    if (!item)
        return;
    ButtonRefusal refused = ButtonRefusal::HasButton;
    try {
        // The limit goes along with the row so that it is checked again when adding; atLimit_ only
        // tells how full the line was at the last drawing.
        if (!setup_->addItemButton(sStkLine, {item->matCode, item->matDesc, item->fdesc}, limit(), &refused)) {
            // Another lane took the line's last place since the buttons
            // were drawn: drawn again, they show the limit message.
            if (refused == ButtonRefusal::Full)
                SetButtons();
            return;
        }
    } catch (const data::DataError&) {
        return;   // the row was not added; the screen stays as it was
    }
    SetButtons();
    BitBtn2->setEnabled(true);
}

void THospDefineItemBtns::BitBtn2Click()
{
    if (buttons_.empty())
        return;
    try {
        // Clears the button last clicked, which need not be the one of the item selected in the
        // grid.
        setup_->clearButton(sStkLine, iBtnIdx);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    SetButtons();
}

void THospDefineItemBtns::ClearAllButtons()
{
    try {
        setup_->clearAllButtons(sStkLine);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    SetButtons();
}

void THospDefineItemBtns::AdvSmoothButton3Click()
{
    // iBtnIdx keeps its value when the buttons are redrawn, so it may no longer name one of them.
    // It is looked up in buttons_ before the user is asked for a file.
    bool found = false;
    for (const ItemButton& row : buttons_)
        found = found || row.btnId == iBtnIdx;
    if (!found) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().information(
            QStringLiteral("Make sure the button has a caption before attaching a picture. Did you click 'Accept'?."));
        return;
    }
    shell::TGetImageFile picker(this);
    platform::dialogs().runModal(picker);
    if (!picker.bFileSel)
        return;
    // Redraws only when setPicture returns true. After a DataError the buttons stay as they are,
    // and no message is shown.
    try {
        // The path as picked: letter case names the file.
        if (setup_->setPicture(sStkLine, iBtnIdx, picker.sFileLoc))
            SetButtons();
    } catch (const data::DataError&) {
    }
}

void THospDefineItemBtns::AdvSmoothButton1Click()
{
    StockHubRequest request;
    request.iCoyCode = iCoyCode;
    request.bfrmCash = true;
    request.bFrmCashReg = bFrmCashReg;
    stock_.openStockHub(request);
    // Same sequence as on activation: reload the items, clear the old buttons by the new codes,
    // then redraw. If the reload fails, the clearing is skipped but the buttons are still drawn
    // again.
    try {
        UpDateLineQu();
        QStringList codes;
        for (const LineItem& i : items_)
            codes << i.matCode;
        setup_->clearOldButtons(sStkLine, codes);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    SetButtons();
    // After SetButtons, so the grid's handler decides on Accept with the new atLimit_. It moves
    // from the first row, where the reload left it, to the last.
    if (!items_.empty())
        DBGrid1->setCurrentCell(int(items_.size()) - 1, 0);
}

// Runs on each change of the text. A match moves the grid, whose handler then fills the item
// fields; an empty text or one without a match leaves the selected row alone.
void THospDefineItemBtns::SearchForDescription()
{
    const QString text = edSearch->text();
    if (text.isEmpty()) {
        SearchResult->clear();
        return;
    }
    const std::optional<size_t> at = findByDescription(items_, text);
    if (!at) {
        SearchResult->setText(QStringLiteral("No items like that description."));
        return;
    }
    SearchResult->setText(items_[*at].matDesc);
    // The index found in items_ is used as the row number, which holds because UpDateLineQu fills
    // the grid in the order of items_.
    DBGrid1->setCurrentCell(int(*at), 0);
}

} // namespace brindle::pos::forms
