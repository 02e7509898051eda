#pragma once
// The counter's keys as explicit events: the function keys, the numeric
// pad, the automatic and manual entry modes with the mode button, the
// accept, clear and void buttons' captions and enabling, and where the
// focus goes.  The sale screen forwards its keys, pad buttons and focus
// changes here and draws the buttons from the public fields; tests drive
// the same events in the order a cashier makes them.
//
//   EntryKeys keys(session, lineCommands, lifeCycle);
//   keys.FormKeyDown(FunctionKey::F3, selected);  // to manual entry
//   keys.NumberBtnClick(10);                      // the pad's "3"
//   keys.FormKeyDown(FunctionKey::F4, selected);  // accept, with the limit test
//
// The F4 key and the "Accept item F4" button differ: the key says
// "Cannot save a reviewed sale." during a review, accepts an entry of no
// charge without a word and ends a pending multi-item price; the button
// (LineCommands::SaveBtnClick) names "Clear review" and refuses an entry
// without a charge.
//
// The commands of other parts of the counter (saving the sale, review,
// refund mode, the stock list) are reached through the hooks the screen
// sets; an unset hook does nothing.
#include "pos/SaleRecords.h"

#include <QString>

#include <functional>
#include <optional>

namespace brindle::pos {

class CounterSession;
class DocketLifeCycle;
class LineCommands;
class SaleEntry;

namespace KeyText {
inline const QString ToManual = QStringLiteral("To manual F3");
inline const QString ToAuto = QStringLiteral("To auto F3");
inline const QString AcceptF4 = QStringLiteral("Accept F4");
inline const QString AcceptItemF4 = QStringLiteral("Accept item F4");
inline const QString ClearF5 = QStringLiteral("Clear F5");
inline const QString CancelF5 = QStringLiteral("Cancel F5");
inline const QString CannotSaveReviewed = QStringLiteral("Cannot save a reviewed sale.");
inline const QString EnterCashOut = QStringLiteral("Cannot accept. Enter the cash out amount!");
inline const QString SelectOrScan = QStringLiteral("Cannot accept. Select or scan a stock item!");
} // namespace KeyText

enum class FunctionKey { F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

// The field that holds the focus after an event.
enum class EntryFocus { Unchanged, Code, Quantity, UnitPrice, Amount };

class EntryKeys {
public:
    EntryKeys(CounterSession& session, LineCommands& lines, DocketLifeCycle& life);

    // Hooks of the commands other parts of the counter own.
    std::function<void()> saveSale;      // F2
    std::function<void()> reviewSale;    // F8
    std::function<void()> refundKey;     // F9
    std::function<void()> stockList;     // F12

    // The buttons as they should be drawn.
    QString modeCaption = KeyText::ToManual;       // BitBtn6
    QString saveCaption = KeyText::AcceptItemF4;   // SaveBtn
    bool saveVisible = false;
    bool saveEnabled = false;
    QString cancelCaption = KeyText::ClearF5;      // CancelBtn
    bool voidEnabled = true;                       // "Void item F6"
    bool changeEnabled = true;                     // "Change item F7"
    bool otherTendersEnabled = true;
    bool gridEnabled = true;
    bool modeEnabled = true;
    bool reviewEnabled = true;                     // "Review sale F8"
    bool padEnabled = true;                        // AdvSmoothPanel1
    bool bChangeQua = true;
    bool codeHighlighted = false;                  // sky blue while focused
    bool unitsHighlighted = false;
    EntryFocus focus = EntryFocus::Unchanged;

    // Every key reaches the form first; true when the key had an action.
    bool FormKeyDown(FunctionKey key, const std::optional<DocketLine>& selected = {});
    void SwitchMode();
    void ResetKeyPad(bool on);
    // Captions and enabling from the entry's mode and change state; the
    // screen runs it before each redraw.
    void ChangeControls();
    // A pad button by its index (NumBtn0 … NumBtn15).
    void NumberBtnClick(int index);
    // A pad key by its value ("0"…"9", ".", "C", "+1", "-1", "Ok").
    void padKey(const QString& key);
    // Focus events of the entry fields.
    void MatCodeEditEnter();
    void MatCodeEditExit();
    void NoUnitsEditEnter();
    void NoUnitsEditExit();
    void TotalEditEnter();
    // The F4 key.
    bool acceptKey();

private:
    void ChangeAmount(const QString& key);
    void ChangeQuantity(const QString& key);
    void ChangeCode(const QString& key);
    // The pad's "Ok" on the amount or the quantity.
    void acceptFromPad(bool amount);
    // Applies a pad key to a number field's text; nullopt for "Ok".
    static std::optional<QString> keyed(const QString& text, const QString& key);
    SaleEntry& entry();

    CounterSession& s_;
    LineCommands& lines_;
    DocketLifeCycle& life_;
};

} // namespace brindle::pos
