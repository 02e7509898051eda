// The forms walk's purchasing area: the stock hub's supplier orders with an
// order's line, batch, fulfilment, pick list from sales, order list and
// e-mail; the supplier charges and invoice from the order with the payables
// screens behind them; replenishment rules, the requisition picker, and the
// hub's stock reports and stock card.  Each is opened as a person would:
// the hub from the main menu, then its buttons, then the buttons of the
// screen it opened, on the shop lane's sample rows and a supplier of the
// company.
#include "forms_walk.h"

#include "data/Table.h"
#include "payables/forms/InvoiceOrderForm.h"
#include "payables/forms/SuppChargesForm.h"
#include "purchasing/forms/StockOrderForms.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace walk_orders {

using namespace forms_walk_test;

// The sample rows' text: the order's supplier code, its order key and the
// item's code all read so.
const QString kSample = QStringLiteral("Ab-1xyz");

// A form's button by its caption (without its '&') or its object name.
QAbstractButton* buttonOf(QWidget& form, const QString& name)
{
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(u'&').trimmed() == name || b->objectName() == name)
            return b;
    return nullptr;
}

// Clicks the button as a person would; a button missing, hidden or
// disabled is a fault of the walk's way in.
void click(const QWidget& form, QAbstractButton* b, const QString& name)
{
    if (!b) {
        ADD_FAILURE() << form.metaObject()->className() << ": no button " << name.toStdString();
        return;
    }
    if (!b->isVisible() || !b->isEnabled()) {
        ADD_FAILURE() << form.metaObject()->className() << ": " << name.toStdString() << " is not open to the user";
        return;
    }
    b->click();
}

void click(QWidget& form, const QString& name)
{
    click(form, buttonOf(form, name), name);
}

// How the walk gets past a form class while it lives; the answer given
// before it comes back after.
class Answer {
public:
    Answer(WalkDialogs& walk, const char* form, std::function<int(QDialog&)> answer)
        : walk_(walk), form_(QString::fromLatin1(form))
    {
        if (const auto it = walk_.answers.find(form_); it != walk_.answers.end())
            before_ = it->second;
        walk_.answers[form_] = std::move(answer);
    }
    ~Answer()
    {
        if (before_)
            walk_.answers[form_] = before_;
        else
            walk_.answers.erase(form_);
    }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

private:
    WalkDialogs& walk_;
    QString form_;
    std::function<int(QDialog&)> before_;
};

// Sets one column of the company's settings row; the value it held is
// put back when the object goes.
class SettingFor {
public:
    SettingFor(const QString& dataDir, const QString& column, int value) : dataDir_(dataDir), column_(column)
    {
        was_ = set(value);
    }
    ~SettingFor() { set(was_); }
    SettingFor(const SettingFor&) = delete;
    SettingFor& operator=(const SettingFor&) = delete;

private:
    int set(int value)
    {
        data::Table t;
        t.open(dataDir_, QStringLiteral("WZGlobal.dbf"));
        t.first();
        const int old = int(t.field(column_).asInteger());
        t.edit();
        t.field(column_).setInteger(value);
        t.post();
        return old;
    }
    QString dataDir_;
    QString column_;
    int was_ = 0;
};

const bool registered = registerAreaWalk("orders", [](Area& a) {
    WalkDialogs& walk = a.walk;
    brindle::testing::DataFixture& data = a.lane.data;
    // A supplier of the company, whose code the sample order and item
    // carry; an item of it with detail items, which the order line asks
    // after when the shop sells by detail item; and a second order of it,
    // not invoiced yet.
    data.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", kSample}, {"SUPPCOY", "1-" + kSample},
                               {"BUSNAME", "Acme Wholesale"}});
    data.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "SHIRT"}, {"MATCODECOY", "SHIRT-1"},
                                  {"MATDESC", "Shirt"}, {"SUPPCODE", kSample}, {"HASITEMS", 1}, {"MATACTIVE", 1}});
    data.insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "2"}, {"ORDCOYNO", "2-1"}, {"ORDSUPNO", "2-" + kSample},
                                 {"SUPPCODE", kSample}, {"DESC", "Restock"}, {"ORDDATE", QDate(2024, 3, 1)},
                                 {"ORDAMOUNT", 120.0}});
    const SettingFor detailItems(data.path(), QStringLiteral("CLOTHING"), 1);

    // The order screen, on the sample order: a line edited, its batch, the
    // fulfilment of chosen lines, the order list, the pick list from sales,
    // the e-mail and a line added; then on the second order the invoice
    // from it and the supplier charges.
    int ordersShown = 0;
    const Answer orders(walk, "brindle::purchasing::TStockOrderForm", [&](QDialog& form) {
        ++ordersShown;
        for (const char* b : {"Edit F11", "Order batch", "Selected", "Find", "From sales", "Email", "Add F10",
                              "LastButton", "Invoice", "Charges"})
            click(form, QString::fromLatin1(b));
        return int(QDialog::Rejected);
    });
    // The line added: the item with detail items typed.
    const Answer line(walk, "brindle::purchasing::TSuppOrderDetailForm", [](QDialog& dialog) {
        auto& form = dynamic_cast<purchasing::TSuppOrderDetailForm&>(dialog);
        if (form.entry().status() == purchasing::LineStatus::Add) {
            QTest::keyClicks(form.CodeEdit, QStringLiteral("SHIRT"));
            emit form.CodeEdit->editingFinished();
        }
        return int(QDialog::Rejected);
    });
    // The invoice from the order: the supplier's number typed, the
    // account the walk chose kept, saved.
    int invoicesSaved = 0;
    const Answer invoice(walk, "brindle::payables::TInvOrderForm", [&](QDialog& dialog) {
        auto& form = dynamic_cast<payables::TInvOrderForm&>(dialog);
        QTest::keyClicks(form.InvoiceNoEdit, QStringLiteral("INV-2"));
        if (form.AccountEdit->text().trimmed().isEmpty())
            QTest::keyClicks(form.AccountEdit, kSample);
        click(form, QStringLiteral("Save"));
        invoicesSaved += form.result() == QDialog::Accepted;
        return form.result();
    });
    // The supplier charges, back from what the walk left open: the note of
    // the invoice's line, the list of notes and the reports.
    const Answer charges(walk, "brindle::payables::TSuppChargesForm", [](QDialog& dialog) {
        auto& form = dynamic_cast<payables::TSuppChargesForm&>(dialog);
        if (form.CancelBtn->isEnabled())
            form.CancelBtn->click();
        if (form.LineCancelBtn->isVisible() && form.LineCancelBtn->isEnabled())
            form.LineCancelBtn->click();
        for (QAbstractButton* b : {form.CrDrBtn, form.ListNotesBtn, form.PrintBtn})
            click(form, b, b->text());
        return int(QDialog::Rejected);
    });
    // Replenishment: the rules of the supplier it shows first.
    const Answer replenish(walk, "brindle::purchasing::TReplenishStockForm", [](QDialog& form) {
        click(form, QStringLiteral("Set supplier rules"));
        return int(QDialog::Rejected);
    });
    // Requisitions: the picker.
    const Answer requisitions(walk, "brindle::purchasing::TRequisitionForm", [](QDialog& form) {
        click(form, QStringLiteral("Search"));
        return int(QDialog::Rejected);
    });
    // The stock hub: the purchasing screens and the stock reports.
    const Answer hub(walk, "brindle::stock::forms::TMaterialsForm", [](QDialog& form) {
        for (const char* b : {"Supplier orders", "Replenish stock", "Requisitions", "Stock statistics", "Full list",
                              "By supplier", "Suppliers - details", "Batch report", "Reorder items"})
            click(form, QString::fromLatin1(b));
        return int(QDialog::Rejected);
    });
    a.menu.form.menuButton(shell::MenuButton::StockManagement)->click();
    walk.lookAtOtherWindows();
    EXPECT_EQ(ordersShown, 1) << "the hub's supplier orders";
    EXPECT_EQ(invoicesSaved, 1) << "the invoice from the second order";

    // The e-mail screen sent nothing: no message was even composed.
    EXPECT_FALSE(QFile::exists(QDir(a.lane.programDir).filePath(QStringLiteral("email.eml"))));
});

} // namespace walk_orders
