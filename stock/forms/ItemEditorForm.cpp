/*
 * Shows one stock item for adding, editing or browsing, as tabs of boxes over an ItemEditor that
 * holds the values and the rules. The constructor builds the boxes from itemFieldMap(), and the
 * signal handlers hand user changes to the editor mostly through act(), which then calls push() to
 * redraw the form from the editor's state. pushing_ is set during that redraw so that the signals
 * it causes are not taken for input. The item is loaded in setVisible() before the first show, and
 * done() closes the editor once. showItemEditor() runs the form for the hub and tells it when
 * items were written.
 */
#include "stock/forms/ItemEditorForm.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/GetImageFile.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/StockLineLookupForms.h"
#include "stock/forms/SupplierForms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brindle::stock::forms {

namespace {

// In a QDialog a push button is auto-default, so Enter in an edit box would press one. Switching
// that off keeps Enter from saving or closing the form by accident.
QPushButton* editorButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Indexed by the tab value of a field map row, so the order here must match that enumeration.
const char* const kTabCaptions[] = {"Stock item details", "Item sales details", "Item restocking"};

} // namespace

// ---- TExtrasForm ----

TExtrasForm::TExtrasForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtrasForm"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("  Prompt   "), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Text to display :"), group));
    PromptEdit = new QLineEdit(group);
    PromptEdit->setObjectName(QStringLiteral("PromptEdit"));
    data::forms::fitToColumn(PromptEdit, kSubRowTable, QStringLiteral("ITEMDESC"));
    row->addWidget(PromptEdit, 1);
    outer->addWidget(group);
    auto* buttons = new QHBoxLayout;
    SaveButton = editorButton(this, "SaveButton", QStringLiteral("Save"));
    CancelButton = editorButton(this, "CancelButton", QStringLiteral("Cancel "));
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);
    // The dialog stores nothing itself: the caller reads PromptEdit after runModal() and uses the
    // text only when the result is Accepted.
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("ExtrasForm"));
}

// ---- TStockMainForm ----

TStockMainForm::TStockMainForm(StockContext& context, const EditorSetup& setup, QWidget* parent)
    : QDialog(parent), editor_(std::make_unique<ItemEditor>(context, setup))
{
    setObjectName(QStringLiteral("StockMainForm"));
    auto* outer = new QHBoxLayout(this);
    Tabs = new QTabWidget(this);
    outer->addWidget(Tabs, 1);

    // These names and lookup buttons are created before the field loop because beside() moves them
    // onto the page of the box they belong to.
    LineName = new QLabel(this);
    GroupName = new QLabel(this);
    SupplierName = new QLabel(this);
    LineButton = editorButton(this, "LineButton", QStringLiteral("..."));
    GroupButton = editorButton(this, "GroupButton", QStringLiteral("..."));
    SupplierButton = editorButton(this, "SupplierButton", QStringLiteral("..."));
    PublisherButton = editorButton(this, "PublisherButton", QStringLiteral("..."));
    AltCodeButton = editorButton(this, "AltCodeButton", QStringLiteral("..."));
    CheckDigitButton = editorButton(this, "CheckDigitButton", QStringLiteral("Barcode check digit"));
    CheckDigitButton->setToolTip(QStringLiteral("Generate the EAN13/ISBN/UPC check digit for barcode labels"));
    SameCodeButton = editorButton(this, "SameCodeButton", QStringLiteral("Make Code/PLU the same as the bar code"));
    KeepPackagePrice = new QCheckBox(QStringLiteral("Do not update package price"), this);
    KeepPackagePrice->setObjectName(QStringLiteral("KeepPackagePrice"));
    KeepPackagePrice->setStyleSheet(QStringLiteral("color: red"));

    // The boxes, tab by tab, from the field map.
    QGridLayout* grids[3];
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(Tabs);
        grids[i] = new QGridLayout(page);
        Tabs->addTab(page, QLatin1String(kTabCaptions[i]));
    }
    // Holds the next free grid row of each tab. Rows of different tabs may be mixed in the field
    // map; each tab still fills from the top in map order.
    int rows[3] = {0, 0, 0};
    for (const ItemFieldRow& r : itemFieldMap()) {
        QGridLayout* grid = grids[int(r.tab)];
        QWidget* page = grid->parentWidget();
        QWidget* w = makeBox(r, page);
        // Boxes and Captions are indexed by the ItemBox value, not by the position in the map.
        // push() and eventFilter() find the widgets the same way.
        Boxes[size_t(r.box)] = w;
        const int row = rows[int(r.tab)]++;
        // Ticks and choice groups show the caption themselves, so they get no label and span both
        // columns.
        if (r.kind != BoxKind::Tick && r.kind != BoxKind::Choice) {
            auto* label = new QLabel(r.caption, page);
            Captions[size_t(r.box)] = label;
            grid->addWidget(label, row, 0);
            grid->addWidget(w, row, 1);
        } else {
            grid->addWidget(w, row, 0, 1, 2);
        }
        // Puts up to two helper widgets in columns 2 and 3 of the current row. They were created
        // on the form, so they are given the tab page as parent first.
        auto beside = [&](QWidget* a, QWidget* b = nullptr) {
            a->setParent(page);
            grid->addWidget(a, row, 2);
            if (b) {
                b->setParent(page);
                grid->addWidget(b, row, 3);
            }
        };
        switch (r.box) {
        case ItemBox::BarCode:
            beside(CheckDigitButton, SameCodeButton);
            break;
        case ItemBox::Line:
            beside(LineButton, LineName);
            break;
        case ItemBox::Group:
            beside(GroupButton, GroupName);
            break;
        case ItemBox::Supplier:
            beside(SupplierButton, SupplierName);
            break;
        case ItemBox::Publisher:
            beside(PublisherButton);
            break;
        case ItemBox::AltSearch:
            beside(AltCodeButton);
            break;
        case ItemBox::Retail:
            beside(KeepPackagePrice);
            break;
        default:
            break;
        }
        // Has to follow the assignment to Boxes, since connectBox() looks the widget up there.
        connectBox(r.box);
    }
    // The stretch goes to the row after the last used one, which takes the spare height and keeps
    // the boxes together at the top.
    for (QGridLayout* g : grids)
        g->setRowStretch(g->rowCount(), 1);

    PictureTab = new QWidget(Tabs);
    auto* pictureLayout = new QVBoxLayout(PictureTab);
    Picture = new QLabel(PictureTab);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setMinimumSize(240, 240);
    Picture->setAlignment(Qt::AlignCenter);
    pictureLayout->addWidget(Picture, 1);
    auto* pictureButtons = new QHBoxLayout;
    LoadButton = editorButton(PictureTab, "LoadButton", QStringLiteral("Load"));
    ClearPictureButton = editorButton(PictureTab, "ClearPictureButton", QStringLiteral("Clear"));
    pictureButtons->addWidget(LoadButton);
    pictureButtons->addWidget(ClearPictureButton);
    pictureLayout->addLayout(pictureButtons);
    Tabs->addTab(PictureTab, QStringLiteral("Item picture"));

    auto* column = new QVBoxLayout;
    CloseButton = editorButton(this, "CloseButton", QStringLiteral("Close"));
    SaveCloseButton = editorButton(this, "SaveCloseButton", QStringLiteral("Save and close"));
    CancelButton = editorButton(this, "CancelButton", QStringLiteral("Cancel"));
    ClearButton = editorButton(this, "ClearButton", QStringLiteral("Clear fields"));
    SaveAddButton = editorButton(this, "SaveAddButton", QStringLiteral("Save and add"));
    for (QPushButton* b : {CloseButton, SaveCloseButton, CancelButton, ClearButton, SaveAddButton})
        column->addWidget(b);
    column->addStretch();
    outer->addLayout(column);

    ItemEditor& ed = *editor_;
    // Folder and company are locals that the lookup handlers capture by value, because those
    // handlers run long after the constructor has returned.
    const QString folder = context.dataFolder();
    const int coy = context.coyCode();
    // Close and Cancel do the same thing; push() decides from the editor's button state which of
    // them is visible.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveCloseButton, &QPushButton::clicked, this, [this] {
        // Stays false if saveAndClose() throws or refuses. The form then remains open with the
        // user's input, and act() has already shown any error.
        bool saved = false;
        act([this, &saved] { saved = editor_->saveAndClose(); });
        if (saved)
            accept();
    });
    connect(SaveAddButton, &QPushButton::clicked, this, [this] { act([this] { editor_->saveAndAdd(); }); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { act([this] { editor_->clearFields(); }); });
    connect(CheckDigitButton, &QPushButton::clicked, this, [this] { act([this] { editor_->checkDigitClick(); }); });
    connect(SameCodeButton, &QPushButton::clicked, this, [this] { act([this] { editor_->sameAsBarCodeClick(); }); });
    // Does not go through act(), as nothing else on the form is redrawn for it. push() also
    // triggers it through setChecked(), but then it writes back the value the editor already has.
    connect(KeepPackagePrice, &QCheckBox::toggled, this, [this](bool on) { editor_->keepPackagePrice = on; });
    connect(LineButton, &QPushButton::clicked, this,
            [this, folder, coy] { act([&] { editor_->lineChosen(pickStockLine(folder, coy, this)); }); });
    connect(GroupButton, &QPushButton::clicked, this, [this, folder, coy] {
        // Passes the text of the line box as it is at the click, so a line chosen a moment ago is
        // taken into account.
        act([&] { editor_->groupChosen(pickStockGroup(folder, coy, editor_->boxes().text(ItemBox::Line), this)); });
    });
    connect(SupplierButton, &QPushButton::clicked, this,
            [this, folder, coy] { act([&] { editor_->supplierChosen(pickSupplier(folder, coy, this)); }); });
    connect(PublisherButton, &QPushButton::clicked, this,
            [this, folder, coy] { act([&] { editor_->publisherSupplierChosen(pickSupplier(folder, coy, this)); }); });
    connect(AltCodeButton, &QPushButton::clicked, this, [this, folder, coy] {
        act([&] {
            const PickedItem got = pickItem(folder, coy, this);
            // A closed picker is passed on as nullopt, which keeps it apart from a chosen item
            // whose alternative code is empty.
            editor_->altCodeChosen(got.bSelected ? std::optional(got.sAltCodeHolder) : std::nullopt);
        });
    });
    connect(LoadButton, &QPushButton::clicked, this, [this] {
        // The file picker runs before act(), so loading and the redraw happen only once a file has
        // been chosen.
        shell::TGetImageFile picker(this);
        picker.setWindowTitle(PictureText::LoadCaption);
        platform::dialogs().runModal(picker);
        if (picker.bFileSel)
            act([&] { editor_->pictureLoad(picker.sFileLoc); });
    });
    connect(ClearPictureButton, &QPushButton::clicked, this, [this] { act([this] { editor_->pictureClear(); }); });

    // The editor asks for the prompt text through this callback and so needs no knowledge of the
    // dialog. Cancel returns nullopt, while Save with an empty box returns an empty string; the
    // two are different answers.
    ed.askExtrasPrompt = [this](const QString& caption, const QString& text) -> std::optional<QString> {
        TExtrasForm dialog(this);
        dialog.setWindowTitle(caption);
        dialog.PromptEdit->setText(text);
        if (platform::dialogs().runModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.PromptEdit->text();
    };
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("StockMainForm"));
}

TStockMainForm::~TStockMainForm() = default;

// Creates the widget that suits the row's kind and names it "Box" plus the column. The widget type
// chosen here is what connectBox() and push() test with qobject_cast, so a new kind needs a branch
// in all three.
QWidget* TStockMainForm::makeBox(const ItemFieldRow& r, QWidget* parent)
{
    const QString name = QStringLiteral("Box") + r.column;
    switch (r.kind) {
    case BoxKind::Text:
    case BoxKind::Number: {
        // The publisher is an editable list: the user may type a name that is not in it, and
        // NoInsert keeps such a name from being added to the list on Enter.
        if (r.box == ItemBox::Publisher) {
            publisherBox_ = new QComboBox(parent);
            publisherBox_->setEditable(true);
            publisherBox_->setInsertPolicy(QComboBox::NoInsert);
            publisherBox_->setObjectName(name);
            data::forms::fitToColumn(publisherBox_, kItemTable, r.column);
            return publisherBox_;
        }
        auto* e = new QLineEdit(parent);
        // The new stock box has a fixed object name instead of one made from its column.
        e->setObjectName(r.box == ItemBox::NewStock ? QStringLiteral("BoxNEWSTOCK") : name);
        if (r.kind == BoxKind::Text)
            data::forms::fitToColumn(e, kItemTable, r.column);
        // The form sees key presses of number boxes before the box does, which lets eventFilter()
        // drop a key that is not allowed.
        if (r.kind == BoxKind::Number)
            e->installEventFilter(this);
        return e;
    }
    case BoxKind::Tick: {
        auto* c = new QCheckBox(r.caption, parent);
        c->setObjectName(name);
        return c;
    }
    case BoxKind::Date: {
        auto* d = new QDateEdit(parent);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    }
    case BoxKind::Choice: {
        auto* g = new QGroupBox(r.caption, parent);
        g->setObjectName(name);
        auto* l = new QVBoxLayout(g);
        PosResponse = new QButtonGroup(g);
        const std::vector<PosChoice>& choices = posChoices();
        for (size_t i = 0; i < choices.size(); ++i) {
            auto* rb = new QRadioButton(choices[i].caption, g);
            // The button id is the index in posChoices(), so the third choice has id 2.
            // posResponseClick() receives that id, and push() looks the button up by it.
            PosResponse->addButton(rb, int(i));
            l->addWidget(rb);
        }
        return g;
    }
    }
    return nullptr;
}

// textEdited, clicked and idClicked fire for user actions alone, not for changes made by code.
// editTextChanged and userDateChanged fire for both, so for the publisher and the dates it is the
// pushing_ test in act() that stops a loop of redraws.
void TStockMainForm::connectBox(ItemBox box)
{
    QWidget* w = Boxes[size_t(box)];
    if (box == ItemBox::Publisher) {
        connect(publisherBox_, &QComboBox::editTextChanged, this, [this](const QString& t) {
            act([this, &t] { editor_->setBox(ItemBox::Publisher, t); });
        });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        connect(e, &QLineEdit::textEdited, this,
                [this, box](const QString& t) { act([this, box, &t] { editor_->setBox(box, t); }); });
        if (box == ItemBox::Code)
            connect(e, &QLineEdit::editingFinished, this, [this, e] {
                // editingFinished comes on Enter and on leaving the box, and also when a redraw
                // takes the focus away. The code is checked only while the box can be edited and
                // no redraw is running.
                if (pushing_ || !e->isEnabled())
                    return;
                // Starts as true, so an error thrown by codeExit() leaves the focus where it went.
                // Only a plain refusal brings the user back to the code box.
                bool keep = true;
                act([this, &keep] { keep = editor_->codeExit(); });
                if (!keep)
                    e->setFocus();
            });
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        connect(c, &QCheckBox::clicked, this, [this, box](bool on) {
            act([this, box, on] {
                // These two ticks have handlers of their own in the editor; the extras prompt, for
                // one, can ask for a text. If the editor turns the tick down, the redraw after
                // act() sets the check box back.
                if (box == ItemBox::OnSpecial)
                    editor_->specialClick(on);
                else if (box == ItemBox::ExtrasPrompt)
                    editor_->extrasPromptClick(on);
                else
                    editor_->setBox(box, on);
            });
        });
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        connect(d, &QDateEdit::userDateChanged, this,
                [this, box](const QDate& day) { act([this, box, day] { editor_->setBox(box, day); }); });
    } else if (box == ItemBox::PosResponse) {
        connect(PosResponse, &QButtonGroup::idClicked, this,
                [this](int id) { act([this, id] { editor_->posResponseClick(id); }); });
    }
}

// The gate for user actions: runs one against the editor, shows a standard exception as a message,
// then redraws. The redraw also follows a failure, so the boxes show what the editor really holds.
// Calls made during a redraw are dropped.
void TStockMainForm::act(const std::function<void()>& action)
{
    if (pushing_)
        return;
    try {
        action();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    push();
}

// Copies the editor's state into the widgets and reads nothing back, apart from taking the focus
// request. A value that must survive a redraw therefore has to be in the editor first.
void TStockMainForm::push()
{
    pushing_ = true;
    const ItemEditor& ed = *editor_;
    setWindowTitle(ed.caption());
    for (const ItemFieldRow& r : itemFieldMap()) {
        QWidget* w = Boxes[size_t(r.box)];
        const QVariant& v = ed.boxes().v[size_t(r.box)];
        if (r.box == ItemBox::Publisher) {
            const QStringList names = ed.publishers().names();
            QStringList listed;
            for (int i = 0; i < publisherBox_->count(); ++i)
                listed << publisherBox_->itemText(i);
            // The list is rebuilt only when the names differ. Clearing and refilling a combo box
            // changes its edit text, so the typed text is kept aside and put back.
            if (listed != names) {
                const QString text = publisherBox_->currentText();
                publisherBox_->clear();
                publisherBox_->addItems(names);
                publisherBox_->setEditText(text);
            }
            if (publisherBox_->currentText() != v.toString())
                publisherBox_->setEditText(v.toString());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // setText() moves the cursor to the end, so it is skipped when the text is already
            // right. Typing 5 after the 1 in 1234 gives 15234 in both box and editor, and the
            // cursor stays behind the 5.
            if (e->text() != v.toString())
                e->setText(v.toString());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(v.toBool());
            c->setText(ed.caption(r.box));
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            d->setDate(v.toDate());
        } else if (r.box == ItemBox::PosResponse) {
            const int choice = ed.boxes().choice(ItemBox::PosResponse);
            if (QAbstractButton* b = PosResponse->button(choice)) {
                b->setChecked(true);
            } else if (QAbstractButton* checked = PosResponse->checkedButton()) {
                // An exclusive group does not let its checked button be unchecked, so exclusivity
                // is lifted for the moment it takes to show that no choice is set.
                PosResponse->setExclusive(false);
                checked->setChecked(false);
                PosResponse->setExclusive(true);
            }
        }
        w->setVisible(ed.shown(r.box));
        w->setEnabled(ed.enabled(r.box));
        if (QLabel* l = Captions[size_t(r.box)]) {
            l->setText(ed.caption(r.box));
            l->setVisible(ed.shown(r.box));
        }
    }
    LineName->setText(ed.lineName());
    GroupName->setText(ed.groupName());
    SupplierName->setText(ed.supplierName());
    const ItemEditor::Buttons& b = ed.buttons();
    // The lookups change the item, so they work only while it is being added or edited, not while
    // browsing.
    const bool editing = ed.bAppending || ed.bEditing;
    for (QPushButton* lookup : {LineButton, GroupButton, SupplierButton, AltCodeButton})
        lookup->setEnabled(editing);
    PublisherButton->setVisible(b.publisherButtonVisible);
    PublisherButton->setEnabled(editing);
    CheckDigitButton->setVisible(b.checkDigitVisible);
    // Needs both the editor's flag and adding mode; for an existing item the button stays hidden.
    SameCodeButton->setVisible(b.sameAsBarCodeVisible && ed.bAppending);
    KeepPackagePrice->setVisible(b.keepPackagePriceVisible);
    KeepPackagePrice->setChecked(ed.keepPackagePrice);
    CloseButton->setVisible(b.closeVisible);
    SaveCloseButton->setVisible(b.saveAndCloseVisible);
    CancelButton->setVisible(b.cancelVisible);
    ClearButton->setVisible(b.clearFieldsVisible);
    ClearButton->setEnabled(b.clearFieldsVisible);
    SaveAddButton->setVisible(b.saveAndAddVisible);
    // The index is looked up from the page, so tabs can be added or moved without breaking this
    // line.
    Tabs->setTabEnabled(Tabs->indexOf(PictureTab), b.pictureTabEnabled);
    LoadButton->setVisible(b.pictureButtonsVisible);
    ClearPictureButton->setVisible(b.pictureButtonsVisible);
    // Null means there is no picture; the label is then hidden and its old pixmap dropped.
    // Otherwise the image is fitted into 240 by 240 with its proportions kept, so 800 by 400
    // becomes 240 by 120.
    const QImage* image = ed.picture();
    Picture->setVisible(image != nullptr);
    Picture->setPixmap(image ? QPixmap::fromImage(image->scaled(Picture->minimumSize(), Qt::KeepAspectRatio))
                             : QPixmap());
    // Comes after the loop because a box has to be enabled before it can take the focus. It also
    // runs while pushing_ is set, so a code box that loses the focus here does not start
    // codeExit().
    if (const std::optional<ItemBox> f = editor_->takeFocusRequest(); f && Boxes[size_t(*f)]->isEnabled())
        Boxes[size_t(*f)]->setFocus();
    pushing_ = false;
}

// Offers printable keys and Backspace (character 8) in a number box to the editor before the box
// handles them. Other keys, such as Tab or the arrows, pass straight through.
bool TStockMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (e && !text.isEmpty() && (text.front().isPrint() || text.front() == QChar(8))) {
            for (const ItemFieldRow& r : itemFieldMap())
                if (Boxes[size_t(r.box)] == e) {
                    // The editor gets the box's present text first, so that numberKey() judges the
                    // key and cursor position against what is on screen. Returning true swallows
                    // the key and leaves the text as it was.
                    editor_->setBox(r.box, e->text());
                    if (!editor_->numberKey(r.box, text.front(), e->cursorPosition()))
                        return true;
                    break;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStockMainForm::setVisible(bool visible)
{
    // The item is loaded before the window shows, so it shows with its
    // caption ("Adding stock item.", or the item's description).
    if (visible && !shown_) {
        // Set before loading, so hiding and showing the window again does not load the item a
        // second time. The constructor does not redraw, so this act() fills the boxes for the
        // first time. If FormShow() throws, the message appears and the window still opens.
        shown_ = true;
        Tabs->setCurrentIndex(0);
        act([this] { editor_->FormShow(); });
    }
    QDialog::setVisible(visible);
}

// accept(), reject() and the window's close button all end here, so FormClose() runs however the
// form is left. closed_ keeps a second call from closing the editor twice.
void TStockMainForm::done(int result)
{
    if (!closed_) {
        closed_ = true;
        editor_->FormClose();
    }
    QDialog::done(result);
}

// ---- the hub's commands ----

void showItemEditor(StockHub& hub, EditorMode mode, QWidget* owner)
{
    StockContext& ctx = hub.context();
    const HubButtons& hb = hub.buttons();
    // Whether the editor offers package items and options follows the hub's own buttons, so both
    // screens agree on what this user can reach.
    EditorSetup setup{mode, ctx.iAccess, hb.packageItemsVisible, hb.optionsVisible};
    const QString keyBefore = ctx.currentKey();
    {
        // The inner block destroys the form, and the editor with it, before the key is put back
        // below.
        TStockMainForm form(ctx, setup, owner);
        platform::dialogs().runModal(form);
        // Counts what was written rather than how the form closed: after "Save and add" followed
        // by Cancel, the hub still has to hear of the saved item.
        if (form.editor().itemsWritten() > 0)
            hub.itemsSaved();
    }
    // Browsing leaves the context on the key it had before. After adding or editing, the key stays
    // where the editor left it.
    if (mode == EditorMode::Browse)
        ctx.setCurrentKey(keyBefore);
}

} // namespace brindle::stock::forms
