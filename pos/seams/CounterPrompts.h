#pragma once
// The counter's own small dialogs, as the counter session asks for them:
// the cashier logon (TQSCashierLogonForm), the lock and authorisation dialog
// (TQPOSSuspendForm), the yes/no question (TConfirmForm), the change
// notice (TChangeForm), and the option-button and detail-items dialogs of
// the entry.  pos/forms/CounterDialogs.h shows the real forms
// (through platform::dialogs(), so tests can script them too); tests of the
// session install a fake that drives the same rules objects directly.
#include <QString>

namespace brindle::pos {

class CashierLogon;
class DetailsPrompt;
class OptionButtons;
class SuspendCheck;

class CounterPrompts {
public:
    virtual ~CounterPrompts() = default;

    // Shows the logon with its caption and the receipt message pre-filled;
    // true when rules.bLoggedOn, with message holding the receipt message.
    virtual bool cashierLogon(CashierLogon& rules, const QString& caption, QString& message) = 0;
    // Shows the lock or authorisation dialog; true only after rules accepted
    // a user (the modal result OK).  Without cancelVisible the dialog cannot
    // be left without a valid user and password.
    virtual bool suspend(SuspendCheck& rules, const QString& caption, bool cancelVisible) = 0;
    // True only when the first button ("Yes" unless given) was pressed; any
    // other way of closing the dialog is No.
    virtual bool confirm(const QString& question, const QString& yesCaption = QStringLiteral("Yes"),
                         const QString& noCaption = QStringLiteral("No")) = 0;
    // "Change : " and the change, until "Close F5" or F5.
    virtual void showChange(double change) = 0;
    // The same notice for the cash-out given with a card payment:
    // "Cash out : " and the amount.
    virtual void showCashOut(double amount) = 0;
    // The option dialog of one level (TPOSQSOptionsListForm,
    // TPOSQSSubOptionsForm, TPOSQSSubOptions3Form), modal, until "Finished"
    // or until the rules ask it to close (pos/OptionButtons.h).
    virtual void showOptions(OptionButtons& dialog) = 0;
    // The detail-items dialog TDetailsPromptForm, modal, until the rules
    // ask it to close or "Return to POS" (pos/DetailItems.h).
    virtual void showDetails(DetailsPrompt& dialog) = 0;
    // "Enter a reason for the pay out." (TPayOutDescForm): the reason typed;
    // the dialog has no way out without one.
    virtual QString payOutReason() = 0;
};

} // namespace brindle::pos
