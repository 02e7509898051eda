// The sale screen's keys, pad and line commands: TJXPOSaleQSForm binds its
// buttons, function keys and focus changes to EntryKeys, LineCommands,
// DocketLifeCycle and LineDialogs, and draws their captions.
#include "pos/DocketLifeCycle.h"
#include "pos/EntryKeys.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/SaleEntry.h"
#include "pos/forms/DocketReviewForm.h"
#include "pos/forms/LineDialogForms.h"
#include "pos/forms/SaleScreen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace brindle::pos {

namespace {

// Pad captions of NumBtn0 … NumBtn13 and NumBtn15.
const std::array<const char*, 15> kPadCaptions = {"7", "8", "9", "Clear", "4", "5", "6", "+1",
                                                  "1", "2", "3", "-1", "0", ".", "Ok"};

// Focus changes of the code and quantity fields, for the colour cue and
// the automatic acceptance.
class FocusWatch : public QObject {
public:
    // The callback gets the field and true for focus gained, false for focus lost. As a child of
    // the parent, the watch needs no delete of its own.
    FocusWatch(QObject* parent, std::function<void(QObject*, bool)> onFocus)
        : QObject(parent), onFocus_(std::move(onFocus))
    {
    }
    // Returning false hands every event on, so the field still does its own focus handling. The
    // filter runs before the field sees the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            onFocus_(watched, event->type() == QEvent::FocusIn);
        return false;
    }

private:
    std::function<void(QObject*, bool)> onFocus_;
};

// The cast counts from F2 as 0, so F5 gives 3 and F12 gives 10. FunctionKey has to list its values
// in that unbroken order. Other keys give nullopt.
std::optional<FunctionKey> functionKey(int key)
{
    if (key < Qt::Key_F2 || key > Qt::Key_F12)
        return std::nullopt;
    return FunctionKey(key - Qt::Key_F2);
}

} // namespace

// Builds the command objects in the order they depend on one another: DocketLifeCycle takes the
// LineCommands, and EntryKeys takes both. session_ and docketScreens_ must exist before the call.
void TJXPOSaleQSForm::connectEntryKeys()
{
    CounterSession& s = *session_;
    lineCommands_ = std::make_unique<LineCommands>(s);
    lifeCycle_ = std::make_unique<DocketLifeCycle>(s, *lineCommands_, *docketScreens_);
    keys_ = std::make_unique<EntryKeys>(s, *lineCommands_, *lifeCycle_);
    lineDialogs_ = std::make_unique<LineDialogs>(s, formLineDialogs(this));
    keys_->reviewSale = [this] { BitBtn14Click(); };
    keys_->stockList = [this] { SmthBtn3Click(); };
    // F2 and F9 act as their buttons do, and not while those are off.
    keys_->saveSale = [this] { BitBtn2->click(); };
    keys_->refundKey = [this] { BitBtn7->click(); };

    EntryKeys& k = *keys_;
    // Makes a button's slot from a function key, so that button and key run the same FormKeyDown
    // path. The selected line is read at the press, not when the slot is made.
    auto key = [this](FunctionKey f) {
        return [this, f] {
            keys_->FormKeyDown(f, selectedLine());
            afterCommand();
        };
    };
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        lineCommands_->SaveBtnClick();
        keys_->ChangeControls();
        afterCommand();
    });
    connect(CancelBtn, &QPushButton::clicked, this, key(FunctionKey::F5));
    connect(BitBtn1, &QPushButton::clicked, this, key(FunctionKey::F6));
    connect(BitBtn5, &QPushButton::clicked, this, key(FunctionKey::F7));
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        keys_->SwitchMode();
        afterCommand();
    });
    connect(SmthBtn1, &QPushButton::clicked, this, [this] {
        lifeCycle_->SmthBtn1Click();
        afterCommand();
    });
    connect(SmthBtn2, &QPushButton::clicked, this, [this] {
        lifeCycle_->ReleaseSale();
        afterCommand();
    });
    connect(AdvSmoothButton7, &QPushButton::clicked, this, [this] {
        lifeCycle_->voidDocket();
        afterCommand();
    });
    connect(AdvSmoothButton10, &QPushButton::clicked, this, [this] {
        lineDialogs_->AdvSmoothButton10Click(selectedLine());
        keys_->ChangeControls();
        afterCommand();
    });
    connect(AdvSmoothButton11, &QPushButton::clicked, this, [this] {
        lineDialogs_->AdvSmoothButton11Click(selectedLine());
        // shownDocket_ stands for docket, total and postings, which a new item text need not
        // change. Emptying it keeps the redraw from taking the grid as up to date.
        shownDocket_.clear();
        afterCommand();
    });
    for (int i = 0; i < int(NumBtn.size()); ++i) {
        NumBtn[size_t(i)]->setText(QString::fromLatin1(kPadCaptions[size_t(i)]));
        // There is no NumBtn14: array places 0 to 13 keep their number, and place 14, the "Ok"
        // button, is reported as 15.
        const int index = i < 14 ? i : 15;
        connect(NumBtn[size_t(i)], &QPushButton::clicked, this, [this, index] {
            keys_->NumberBtnClick(index);
            afterCommand();
        });
    }
    // textEdited comes from typing only, not from setText, so the text drawEntryKeys writes is not
    // sent back to the session.
    connect(CashEdit, &QLineEdit::textEdited, this, [&s](const QString& t) { s.entry().cashEditText = t; });
    auto* watch = new FocusWatch(this, [this, &k](QObject* field, bool in) {
        if (field == MatCodeEdit) {
            if (in) {
                k.MatCodeEditEnter();
            } else {
                k.MatCodeEditExit();
            }
        } else if (field == NoUnitsEdit) {
            if (in)
                k.NoUnitsEditEnter();
            else
                k.NoUnitsEditExit();
        }
    });
    MatCodeEdit->installEventFilter(watch);
    NoUnitsEdit->installEventFilter(watch);
    // The members, keys_ among them, are destroyed before the base class deletes the child fields.
    // A focus change in between would call into a freed EntryKeys, so the pointer is kept to let
    // the watch go first.
    focusWatch_ = watch;
}

void TJXPOSaleQSForm::keyPressEvent(QKeyEvent* event)
{
    // Without keys_ a function key is only passed on. Otherwise it runs its command and still goes
    // to QDialog afterwards.
    if (const std::optional<FunctionKey> f = functionKey(event->key()); f && keys_) {
        keys_->FormKeyDown(*f, selectedLine());
        afterCommand();
    }
    QDialog::keyPressEvent(event);
}

// Takes the grid row as an index into the session's lines, so both must keep the same order. With
// three lines, row 1 gives the second; row -1, or a row past the end, gives the third.
std::optional<DocketLine> TJXPOSaleQSForm::selectedLine() const
{
    const std::vector<DocketLine> lines = session_->lines();
    if (lines.empty())
        return std::nullopt;
    const int row = DBGrid1->currentRow();
    // Without a chosen row the current line is the last one posted.
    return row >= 0 && row < int(lines.size()) ? lines[size_t(row)] : lines.back();
}

// Ends a command: redraws first, so that the fields' enabled state is current, then moves the
// focus where EntryKeys asked. While Panel2 is hidden the request stays pending.
void TJXPOSaleQSForm::afterCommand()
{
    redraw();
    if (!keys_ || !Panel2->isVisible())
        return;
    QLineEdit* field = nullptr;
    switch (keys_->focus) {
    case EntryFocus::Code:
        field = MatCodeEdit;
        break;
    case EntryFocus::Quantity:
        field = NoUnitsEdit;
        break;
    case EntryFocus::UnitPrice:
        field = edUnitPrice;
        break;
    case EntryFocus::Amount:
        field = CashEdit;
        break;
    case EntryFocus::Unchanged:
        break;
    }
    // Cleared before setFocus, because the focus change runs the enter and exit handlers through
    // FocusWatch at once. Clearing it afterwards would wipe a request they make.
    keys_->focus = EntryFocus::Unchanged;
    if (field && field->isEnabled())
        field->setFocus();
}

void TJXPOSaleQSForm::drawEntryKeys()
{
    if (!keys_)
        return;
    // Works out the captions and enabled flags anew; the lines below only copy them to the
    // widgets, so this must come first.
    keys_->ChangeControls();
    const EntryKeys& k = *keys_;
    const bool on = session_->panelsEnabled();
    BitBtn6->setText(k.modeCaption);
    BitBtn6->setEnabled(k.modeEnabled);
    SaveBtn->setText(k.saveCaption);
    SaveBtn->setVisible(k.saveVisible);
    SaveBtn->setEnabled(k.saveEnabled);
    CancelBtn->setText(k.cancelCaption);
    BitBtn1->setEnabled(k.voidEnabled);
    BitBtn5->setEnabled(k.changeEnabled);
    BitBtn2->setEnabled(k.otherTendersEnabled);
    DBGrid1->setEnabled(on && k.gridEnabled);
    AdvSmoothPanel1->setEnabled(on && k.padEnabled);
    // Written only when different, since setText moves the cursor to the end and would disturb
    // typing in the middle of the amount.
    if (CashEdit->text() != session_->entry().cashEditText) {
        const QSignalBlocker quiet(CashEdit);
        CashEdit->setText(session_->entry().cashEditText);
    }
}

} // namespace brindle::pos
