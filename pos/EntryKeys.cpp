#include "pos/EntryKeys.h"

#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/PriceRules.h"
#include "pos/SaleEntry.h"

#include <array>

namespace brindle::pos {

namespace {

// Key values of NumBtn0 … NumBtn15 (NumBtn14 is not on the pad).
const std::array<const char*, 16> kPadKeys = {"7", "8", "9", "C", "4", "5", "6", "+1",
                                              "1", "2", "3", "-1", "0", ".", "", "Ok"};

void resetMultiItemPrice(SaleEntry& e)
{
    e.bBucketPrice = false;
    e.dBucketPrice = 0;
    e.iBucketUnits = 0;
    e.iBucketId = 0;
}

} // namespace

EntryKeys::EntryKeys(CounterSession& session, LineCommands& lines, DocketLifeCycle& life)
    : s_(session), lines_(lines), life_(life)
{
    ChangeControls();
}

SaleEntry& EntryKeys::entry()
{
    return s_.entry();
}

bool EntryKeys::FormKeyDown(FunctionKey key, const std::optional<DocketLine>& selected)
{
    if (!s_.bLoggedOn)
        return false;
    auto run = [](const std::function<void()>& hook) {
        if (hook)
            hook();
        return bool(hook);
    };
    switch (key) {
    case FunctionKey::F2:
        return run(saveSale);
    case FunctionKey::F3:
        SwitchMode();
        return true;
    case FunctionKey::F4:
        acceptKey();
        return true;
    case FunctionKey::F5:
        life_.CancelSale();
        ChangeControls();
        focus = EntryFocus::Code;
        return true;
    case FunctionKey::F6:
        if (!voidEnabled)
            return false;
        lines_.voidItem(selected);
        ChangeControls();
        focus = EntryFocus::Code;
        return true;
    case FunctionKey::F7:
        if (!changeEnabled)
            return false;
        if (!selected || !lines_.ChangeSale(*selected)) {
            focus = EntryFocus::Code;
            return true;
        }
        ResetKeyPad(true);
        ChangeControls();
        focus = EntryFocus::Quantity;
        return true;
    case FunctionKey::F8:
        return reviewEnabled && run(reviewSale);
    case FunctionKey::F9:
        return run(refundKey);
    case FunctionKey::F12:
        return run(stockList);
    case FunctionKey::F10:
    case FunctionKey::F11:
        return false;
    }
    return false;
}

bool EntryKeys::acceptKey()
{
    SaleEntry& e = entry();
    if (s_.bReviewing) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(KeyText::CannotSaveReviewed);
        focus = EntryFocus::Code;
        return false;
    }
    if (!s_.takes(CounterCommand::Accept))
        return false;
    const bool ok = e.UpDateEntry();
    if (!ok && e.refusedOverLimit()) {
        focus = EntryFocus::UnitPrice;
        return false;
    }
    resetMultiItemPrice(e);
    e.bPriceBreaks = false;
    ChangeControls();
    return ok;
}

void EntryKeys::SwitchMode()
{
    SaleEntry& e = entry();
    if (s_.bReviewing || e.bPriceBreaks || !e.bOverRide) {
        modeCaption = KeyText::ToAuto;
        e.bOverRide = true;
        e.bAdding = false;
        saveVisible = true;
    } else {
        modeCaption = KeyText::ToManual;
        e.bOverRide = false;
        e.bAdding = true;
        saveVisible = false;
    }
    // Both branches leave the pad on.
    ResetKeyPad(true);
    ChangeControls();
    if (!e.bPayment && !s_.bReviewing)
        focus = EntryFocus::Code;
}

void EntryKeys::ResetKeyPad(bool on)
{
    padEnabled = on;
    bChangeQua = on;
}

void EntryKeys::ChangeControls()
{
    SaleEntry& e = entry();
    const bool changing = e.bEditing;
    const bool manual = e.bOverRide;
    saveCaption = KeyText::AcceptF4;
    saveEnabled = saveVisible = manual || changing;
    // The mode button names the other mode, also after an accepted entry
    // returned the screen to the lane's default.
    modeCaption = manual ? KeyText::ToAuto : KeyText::ToManual;
    voidEnabled = true;
    if (manual || changing) {
        cancelCaption = KeyText::CancelF5;
        otherTendersEnabled = changeEnabled = gridEnabled = modeEnabled = !changing;
    } else {
        cancelCaption = KeyText::ClearF5;
        otherTendersEnabled = changeEnabled = gridEnabled = modeEnabled = true;
    }
}

void EntryKeys::NumberBtnClick(int index)
{
    if (index < 0 || index >= int(kPadKeys.size()) || !*kPadKeys[size_t(index)])
        return;
    padKey(QString::fromLatin1(kPadKeys[size_t(index)]));
}

void EntryKeys::padKey(const QString& key)
{
    SaleEntry& e = entry();
    if (!e.bOverRide && !bChangeQua && !e.bAdding && !s_.bRefund)
        return;
    if (e.bCashOut || e.bPayment)
        ChangeAmount(key);
    else if (e.bEditing || s_.bRefund || e.bOverRide)
        ChangeQuantity(key);
    else
        ChangeCode(key);
    if (focus != EntryFocus::Amount && focus != EntryFocus::UnitPrice)
        focus = EntryFocus::Code;
}

std::optional<QString> EntryKeys::keyed(const QString& text, const QString& key)
{
    const double value = entryNumber(text).value_or(0);
    if (key == QLatin1String("C"))
        return QStringLiteral("0");
    if (key == QLatin1String("."))
        return text.contains(QLatin1Char('.')) ? text : text + key;
    if (key == QLatin1String("+1"))
        return QString::number(value + 1);
    if (key == QLatin1String("-1"))
        return value - 1 < 0 ? text : QString::number(value - 1);
    if (key == QLatin1String("Ok"))
        return std::nullopt;
    return text == QLatin1String("0") ? key : text + key;
}

void EntryKeys::ChangeAmount(const QString& key)
{
    if (const std::optional<QString> text = keyed(entry().cashEditText, key)) {
        entry().cashEditText = *text;
        if (s_.onChanged)
            s_.onChanged();
        return;
    }
    acceptFromPad(true);
}

void EntryKeys::ChangeQuantity(const QString& key)
{
    SaleEntry& e = entry();
    if (const std::optional<QString> text = keyed(e.noUnitsText, key)) {
        e.setNoUnitsText(*text);
        return;
    }
    acceptFromPad(false);
}

void EntryKeys::acceptFromPad(bool amount)
{
    SaleEntry& e = entry();
    if (!e.bOverRide && !e.bEditing) {
        bChangeQua = false;
        return;
    }
    const double value = amount ? entryNumber(entry().cashEditText).value_or(0) : e.dCharge;
    if (value == 0) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(amount ? KeyText::EnterCashOut : KeyText::SelectOrScan);
        focus = amount ? EntryFocus::Amount : EntryFocus::Code;
        return;
    }
    if (amount)
        e.dCharge = value;
    e.UpDateEntry();
    resetMultiItemPrice(e);
    e.bPriceBreaks = false;
    if (!s_.settings.bManDef && e.bOverRide)
        SwitchMode();
    ChangeControls();
}

void EntryKeys::ChangeCode(const QString& key)
{
    SaleEntry& e = entry();
    if (key == QLatin1String("C")) {
        e.MatCodeEditChange(QString());
        e.codeDescLabel.clear();
        focus = EntryFocus::Code;
    } else if (key == QLatin1String(".") || (key.size() == 1 && key[0].isDigit())) {
        e.MatCodeEditChange(e.matCodeText + key);
    }
}

void EntryKeys::MatCodeEditEnter()
{
    codeHighlighted = true;
}

void EntryKeys::MatCodeEditExit()
{
    codeHighlighted = false;
    SaleEntry& e = entry();
    if (!e.bOverRide && !e.bEditing && e.bValidCode) {
        e.UpDateEntry();
        ChangeControls();
    }
}

void EntryKeys::NoUnitsEditEnter()
{
    unitsHighlighted = true;
}

void EntryKeys::NoUnitsEditExit()
{
    unitsHighlighted = false;
}

void EntryKeys::TotalEditEnter()
{
    if (s_.panelsEnabled())
        focus = EntryFocus::Code;
}

} // namespace brindle::pos
