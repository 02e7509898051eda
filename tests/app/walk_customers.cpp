// The forms walk of the customers and their job cards, and of the new
// password a cashier whose password has expired is asked for at the logon.
//
// The customer list opens as the coupon-sales report's customer picker
// ("For selected customer.", then the code's "..."); from it a person reaches
// the customer maintenance ("Maintain clients") and, from there, a customer's
// record, contacts, photo and job cards.  On the job card screen the pickers
// of a job's staff, work type, service and contact work while the job is
// edited, so they are opened with the job in edit.
#include "forms_walk.h"

#include "customers/forms/JobCardForms.h"
#include "data/Table.h"
#include "endofday/forms/SalesReportsForm.h"
#include "endofday/forms/SalesTypeDialogs.h"
#include "platform/Clock.h"
#include "shell/CashierTables.h"
#include "shell/Passwords.h"

#include <QCheckBox>
#include <QDate>

namespace forms_walk_customers {

using namespace forms_walk_test;
using namespace brindle;

// Clicks the named button of form when it is there, shown and enabled.
void clickIfOpen(QWidget& form, const char* name)
{
    auto* b = form.findChild<QAbstractButton*>(QLatin1String(name));
    if (b && b->isVisible() && b->isEnabled())
        b->click();
}

// The sales reports menu, then the coupon-sales report's customer picker.
void walkCustomers(Area& a)
{
    std::map<QString, std::function<int(QDialog&)>>& answers = a.walk.answers;
    answers["brindle::endofday::TSalesReportsForm"] = [](QDialog& menu) {
        auto& reports = static_cast<endofday::TSalesReportsForm&>(menu);
        if (QPushButton* coupons = reports.button(QStringLiteral("TCouponSalesForm")))
            coupons->click();
        return int(QDialog::Rejected);
    };
    answers["brindle::endofday::TCouponSalesForm"] = [](QDialog& dialog) {
        auto& coupons = static_cast<endofday::TCouponSalesForm&>(dialog);
        if (!coupons.CheckBox2->isChecked())
            coupons.CheckBox2->click();
        clickIfOpen(*coupons.customerBox, "PickButton");
        return int(QDialog::Rejected);
    };
    // The job card screen, walked with its job in browse: a job put in edit
    // (the walk has clicked "New"; "Edit" when it is back in browse) opens
    // the pickers, and is cancelled.
    answers["brindle::customers::TVUXJobsForm"] = [](QDialog& jobs) {
        clickIfOpen(jobs, "EditButton");
        for (const char* picker : {"EmpPickButton", "TypePickButton", "ServicePickButton", "ContactPickButton"})
            clickIfOpen(jobs, picker);
        clickIfOpen(jobs, "CancelButton");
        return int(QDialog::Rejected);
    };
    a.menu.form.menuButton(shell::MenuButton::SalesReports)->click();
    for (const char* form : {"brindle::endofday::TSalesReportsForm", "brindle::endofday::TCouponSalesForm",
                             "brindle::customers::TVUXJobsForm"})
        answers.erase(QLatin1String(form));
}

// Answers one question OK, and every other message and form as the walk
// does, while it lives.
class AnswerOk : public platform::Dialogs {
public:
    AnswerOk(WalkDialogs& walk, QString question) : walk_(walk), question_(std::move(question))
    {
        platform::setDialogs(this);
    }
    ~AnswerOk() override { platform::setDialogs(&walk_); }
    AnswerOk(const AnswerOk&) = delete;
    AnswerOk& operator=(const AnswerOk&) = delete;

    platform::Answer message(const platform::Message& m) override
    {
        if (m.text == question_) {
            asked = true;
            return platform::Answer::Ok;
        }
        return walk_.message(m);
    }
    int runModal(QDialog& dialog) override { return walk_.runModal(dialog); }
    void beep() override { walk_.beep(); }

    bool asked = false;

private:
    WalkDialogs& walk_;
    QString question_;
};

// Sets the password access of the shop's settings row.
void setPasswordAccess(const QString& dataDir, int secOn)
{
    data::Table settings;
    settings.open(dataDir, QStringLiteral("WZGlobal.dbf"));
    settings.first();
    ASSERT_FALSE(settings.eof());
    settings.editRow([secOn](data::Table& t) { t.field("SECON").setInteger(secOn); });
}

// A second lane of the shop, with password access on, started by a cashier
// whose password expired yesterday: the logon takes it, the program asks
// for a new one, and the walk answers that question OK.
void walkExpiredPassword(Area& a)
{
    const QString dataDir = a.lane.data.path();
    {
        data::Table passwords;
        passwords.open(dataDir, shell::kPasswordTable);
        passwords.append();
        passwords.field("USERNO").setString(QStringLiteral("107"));
        passwords.field("FNAME").setString(QStringLiteral("Ana"));
        passwords.field("LNAME").setString(QStringLiteral("Ngata"));
        passwords.field("PWORD").setString(shell::GetEncryptedPassword(QStringLiteral("kea_9")));
        passwords.field("ACCESLEVEL").setInteger(3);
        passwords.field("ACTIVE").setBoolean(true);
        passwords.field("EXPIRES").setBoolean(true);
        passwords.field("EXPIREDAYS").setInteger(30);
        passwords.field("EXPIREDATE").setDate(platform::appClock().today().addDays(-1));
        passwords.post();
    }
    setPasswordAccess(dataDir, 1);
    bool loggedOn = false;
    a.walk.answers["brindle::shell::TLogonForm"] = [&loggedOn](QDialog& logon) {
        auto* user = logon.findChild<QLineEdit*>(QStringLiteral("UserNoEdit"));
        auto* password = logon.findChild<QLineEdit*>(QStringLiteral("PasswordEdit"));
        QApplication::setActiveWindow(&logon);
        user->setFocus(Qt::MouseFocusReason);
        user->setText(QStringLiteral("107"));
        password->setFocus(Qt::TabFocusReason);
        password->setText(QStringLiteral("kea_9"));
        logon.findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
        loggedOn = logon.result() == QDialog::Accepted;
        return logon.result();
    };
    {
        AnswerOk expired(a.walk, QStringLiteral("Your password has expired - enter a new one?"));
        shell::TWZMainForm lane(*a.lane.paths, a.lane.eftpos, a.lane.runner, a.lane.backup);
        a.walk.keepOpen.insert(&lane);
        lane.show();
        QCoreApplication::processEvents();
        lane.FormActivate();
        a.walk.keepOpen.remove(&lane);
        EXPECT_TRUE(loggedOn) << "the logon refused the cashier";
        EXPECT_TRUE(expired.asked) << "the logon did not find the password expired";
        // The new password was left unset: the lane closes.
        EXPECT_FALSE(lane.bTablesOpen);
    }
    a.walk.answers.erase(QStringLiteral("brindle::shell::TLogonForm"));
    setPasswordAccess(dataDir, 0);
}

const bool registered = registerAreaWalk(QStringLiteral("customers"), [](Area& a) {
    walkCustomers(a);
    walkExpiredPassword(a);
});

} // namespace forms_walk_customers
