// The forms walk's item area: the screens the stock hub opens for an item
// chosen in its list (its package, combo and option parts, details, long
// description, labels and discount sets), the item editor editing an item,
// the buttons of a stock line, and the set-up pickers behind settings a shop
// starts with off (checkout scale, auto backup, a serial EFTPOS terminal);
// last, with the shop's stock lines and items set aside for a moment as a
// new shop has none, the plain item list and the load of a first price list.
// Items and settings are made through the program's own screens; the
// settings it turns on are turned off again before the area ends.
#include "forms_walk.h"

#include "shell/SetupScreenOpeners.h"

#include "platform/IniFile.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "pos/forms/ButtonSetupForms.h"
#include "shell/forms/CompanyForm.h"
#include "shell/forms/SettingsForm.h"
#include "shell/forms/SetupForm.h"
#include "stock/ItemFieldMap.h"
#include "stock/forms/DiscountSetForms.h"
#include "stock/forms/ItemEditorForm.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StockHubForm.h"
#include "stock/forms/StockItemsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace walk_item {

using namespace forms_walk_test;
using brindle::data::Table;
using brindle::stock::ItemBox;
using brindle::stock::forms::TStockMainForm;

// The button of the window captioned text (its accelerator left out), a
// shown one first.
QAbstractButton* buttonOf(const QWidget& window, const QString& text)
{
    QAbstractButton* hidden = nullptr;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (QString(b->text()).remove(u'&').trimmed() != text || b->window() != &window)
            continue;
        if (b->isVisible())
            return b;
        hidden = hidden ? hidden : b;
    }
    return hidden;
}

// Whether the window shows the button and it can be clicked.
bool clickable(const QWidget& window, const QString& text)
{
    const QAbstractButton* b = buttonOf(window, text);
    return b && b->isVisible() && b->isEnabled();
}

// Clicks the button as a person would, when it is shown and enabled.
void click(const QWidget& window, const QString& text)
{
    if (!clickable(window, text)) {
        ADD_FAILURE() << window.metaObject()->className() << ": no button \"" << text.toStdString()
                      << "\" to click";
        return;
    }
    buttonOf(window, text)->click();
}

template <class Widget>
Widget* part(const QWidget& window, const char* name)
{
    auto* w = window.findChild<Widget*>(QLatin1String(name));
    if (!w)
        ADD_FAILURE() << window.metaObject()->className() << " has no " << name;
    return w;
}

// Shows the tab page captioned text, as a person clicks its tab.
void showTab(const QWidget& window, const QString& text)
{
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (QString(tabs->tabText(i)).remove(u'&').trimmed() == text) {
                tabs->setCurrentIndex(i);
                return;
            }
    ADD_FAILURE() << window.metaObject()->className() << " has no tab \"" << text.toStdString() << '"';
}

// Ticks (or clears) a box with a click, as a person would.
void tick(QAbstractButton* box, bool on)
{
    if (box && box->isChecked() != on)
        box->click();
}

// Types into a box key by key, so the form hears it as typed.
void type(QWidget* box, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    QTest::keyClicks(box, text);
}

// How the area gets past the forms it opens while it lives: one answer per
// form class; the answers it found are put back when it goes.
class Answers {
public:
    explicit Answers(WalkDialogs& walk) : walk_(walk) {}
    ~Answers()
    {
        for (auto& [form, before] : saved_) {
            if (before)
                walk_.answers[form] = *before;
            else
                walk_.answers.erase(form);
        }
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    void set(const QString& form, std::function<int(QDialog&)> answer)
    {
        if (!saved_.count(form)) {
            const auto found = walk_.answers.find(form);
            saved_[form] = found == walk_.answers.end() ? std::nullopt : std::optional(found->second);
        }
        walk_.answers[form] = std::move(answer);
    }

private:
    WalkDialogs& walk_;
    std::map<QString, std::optional<std::function<int(QDialog&)>>> saved_;
};

// The class name the walk knows a form by.
template <class Form>
QString formClass()
{
    return QString::fromLatin1(Form::staticMetaObject.className());
}

const QString kSetup = formClass<brindle::shell::TJXSetupForm>();
const QString kCompany = formClass<brindle::shell::TJXCompanyForm>();
const QString kSettings = formClass<brindle::shell::TWZGlobalSettings>();
const QString kHub = formClass<brindle::stock::forms::TMaterialsForm>();
const QString kEditor = formClass<TStockMainForm>();
const QString kDiscountSets = formClass<brindle::stock::TBucketPricesForm>();
const QString kDetails = formClass<brindle::stock::TStockItemsForm>();
const QString kDetail = formClass<brindle::stock::TEditItemsForm>();
const QString kLineControl = formClass<brindle::stock::forms::TStockControlForm>();
const QString kLineButtons = formClass<brindle::pos::forms::THospPackageDefForm>();

// The settings a shop starts with off that the item screens and pickers
// need, ticked or cleared in the settings screen's own boxes.
struct ShopSettings {
    bool clothing = false;   // "Enable multi-item selection": the hub's "Item details"
    bool options = false;    // the lane's options selection: the hub's "Options settings"
};

// Opens the set-up menu from the main menu and runs what on it.
void onSetupMenu(Area& a, Answers& answers, const std::function<void(QDialog&)>& what)
{
    answers.set(kSetup, [what](QDialog& setup) {
        what(setup);
        return int(QDialog::Rejected);
    });
    a.menu.form.menuButton(brindle::shell::MenuButton::SystemSettings)->click();
}

// The company form's "Use checkout scale", edited and saved.
void setCheckoutScale(Area& a, Answers& answers, bool on)
{
    onSetupMenu(a, answers, [&answers, on](QDialog& setup) {
        answers.set(kCompany, [on](QDialog& company) {
            click(company, QStringLiteral("Edit"));
            tick(part<QCheckBox>(company, "ScaleCheck"), on);
            click(company, QStringLiteral("Save"));
            return company.result();
        });
        click(setup, QStringLiteral("Company control"));
    });
}

// The settings screen with its boxes set and saved, then what run on it
// (not saved).
void onSettings(Area& a, Answers& answers, const ShopSettings& s, const std::function<void(QDialog&)>& what = {})
{
    onSetupMenu(a, answers, [&answers, s, what](QDialog& setup) {
        answers.set(kSettings, [s, what](QDialog& settings) {
            tick(part<QCheckBox>(settings, "ClothingCheck"), s.clothing);
            tick(part<QCheckBox>(settings, "HasOptionsCheck"), s.options);
            // Saved when a box changed.
            if (clickable(settings, QStringLiteral("Save")))
                click(settings, QStringLiteral("Save"));
            if (what)
                what(settings);
            return int(QDialog::Rejected);
        });
        click(setup, QStringLiteral("POS settings"));
    });
}

// The pickers behind the checkout scale, the auto backup and a serial
// EFTPOS terminal: each setting turned on where a person turns it on.
void walkSettingsPickers(Area& a, const ShopSettings& s)
{
    Answers answers(a.walk);
    setCheckoutScale(a, answers, true);
    // Auto backup is offered where the backup program is installed.
    const QString backupProgram = a.lane.programDir + QStringLiteral("/VRDBackup.exe");
    EXPECT_TRUE(QFile(backupProgram).open(QIODevice::WriteOnly));
    onSettings(a, answers, s, [](QDialog& settings) {
        click(settings, QStringLiteral("Change scales settings"));
        showTab(settings, QStringLiteral("Auto backup"));
        click(settings, QStringLiteral("Get drive"));
        // A serial terminal chosen on the EFTPOS page (the choice is not
        // saved).
        showTab(settings, QStringLiteral("EFTPOS integration"));
        tick(part<QCheckBox>(settings, "EftposOnCheck"), true);
        if (auto* providers = part<QComboBox>(settings, "ProviderCombo")) {
            const int serial = providers->findText(QStringLiteral("Wolfstrike - Two-way interface"));
            EXPECT_GE(serial, 0);
            providers->setCurrentIndex(serial);
            emit providers->activated(serial);
        }
        click(settings, QStringLiteral("Select serial port"));
    });
    QFile::remove(backupProgram);
    setCheckoutScale(a, answers, false);
}

// Adds an item through the hub's "Add F2".
void addItem(const QDialog& hub, Answers& answers, const QString& code, const QString& description, bool package)
{
    answers.set(kEditor, [code, description, package](QDialog& d) {
        auto& editor = static_cast<TStockMainForm&>(d);
        type(editor.Boxes[size_t(ItemBox::Code)], code);
        type(editor.Boxes[size_t(ItemBox::Description)], description);
        if (package)
            tick(qobject_cast<QCheckBox*>(editor.Boxes[size_t(ItemBox::IsPackage)]), true);
        click(editor, QStringLiteral("Save and close"));
        return editor.result();
    });
    click(hub, QStringLiteral("Add F2"));
}

// Stands the hub on the item with the code, typed in "By code:".
void choose(const QDialog& hub, const QString& code)
{
    if (auto* byCode = part<QLineEdit>(hub, "CodeEdit")) {
        byCode->clear();
        byCode->setText(code);
    }
}

// The hub's screens for a package and for a plain item, its discount sets
// and labels.
void walkItemScreens(Area& a)
{
    Answers answers(a.walk);
    answers.set(kHub, [&answers](QDialog& hub) {
        addItem(hub, answers, QStringLiteral("GIFTPACK"), QStringLiteral("Gift pack"), true);
        addItem(hub, answers, QStringLiteral("SOUPBOWL"), QStringLiteral("Soup bowl"), false);

        choose(hub, QStringLiteral("GIFTPACK"));
        click(hub, QStringLiteral("Package items"));

        choose(hub, QStringLiteral("SOUPBOWL"));
        click(hub, QStringLiteral("Combo deals"));
        click(hub, QStringLiteral("Long Description"));
        // The editor editing the item: its extras prompt.
        answers.set(kEditor, [](QDialog& d) {
            auto& editor = static_cast<TStockMainForm&>(d);
            tick(qobject_cast<QCheckBox*>(editor.Boxes[size_t(ItemBox::ExtrasPrompt)]), true);
            return int(QDialog::Rejected);
        });
        click(hub, QStringLiteral("Edit F3"));
        // The editor's refresh stands the hub on its first row.
        choose(hub, QStringLiteral("SOUPBOWL"));
        // A detail of the item (the form's first "Add" is the walk's), then
        // its labels.
        answers.set(kDetails, [&answers](QDialog& details) {
            answers.set(kDetail, [](QDialog& detail) {
                type(part<QLineEdit>(detail, "DescEdit"), QStringLiteral("Blue"));
                type(part<QLineEdit>(detail, "RetailEdit"), QStringLiteral("4.50"));
                click(detail, QStringLiteral("Save"));
                return detail.result();
            });
            click(details, QStringLiteral("Add"));
            click(details, QStringLiteral("Print labels - no bar codes"));
            return int(QDialog::Rejected);
        });
        click(hub, QStringLiteral("Item details"));
        tick(part<QCheckBox>(hub, "PriceLabelsBox"), true);

        // A discount set with the item in it.
        answers.set(kDiscountSets, [](QDialog& sets) {
            if (clickable(sets, QStringLiteral("Cancel changes")))
                click(sets, QStringLiteral("Cancel changes"));
            const QLineEdit* units = part<QLineEdit>(sets, "UnitsEdit");
            if (!clickable(sets, QStringLiteral("Change discount settings"))
                || (units && units->text() == QLatin1String("0"))) {
                click(sets, QStringLiteral("New price discount"));
                type(part<QLineEdit>(sets, "UnitsEdit"), QStringLiteral("2"));
                type(part<QLineEdit>(sets, "PriceEdit"), QStringLiteral("5.00"));
                click(sets, QStringLiteral("Save discount"));
            }
            click(sets, QStringLiteral("Select stock item"));
            return int(QDialog::Rejected);
        });
        click(hub, QStringLiteral("Multi-item discounts"));
        return int(QDialog::Rejected);
    });
    a.menu.form.menuButton(brindle::shell::MenuButton::StockManagement)->click();
}

// With options on, the option buttons of the plain item.
void walkOptionScreens(Area& a)
{
    Answers answers(a.walk);
    answers.set(kHub, [](QDialog& hub) {
        choose(hub, QStringLiteral("SOUPBOWL"));
        click(hub, QStringLiteral("Options settings"));
        return int(QDialog::Rejected);
    });
    a.menu.form.menuButton(brindle::shell::MenuButton::StockManagement)->click();
}

// The item buttons of a new stock line linked to a button of the sale
// screen; the link is removed again.
void walkLineButtons(Area& a)
{
    Answers answers(a.walk);
    onSetupMenu(a, answers, [&answers](QDialog& setup) {
        answers.set(kLineButtons, [&answers](QDialog& lines) {
            answers.set(kLineControl, [](QDialog& control) {
                click(control, QStringLiteral("New"));
                type(part<QLineEdit>(control, "LineCodeEdit"), QStringLiteral("BOWLS"));
                type(part<QLineEdit>(control, "LineDescEdit"), QStringLiteral("Bowls"));
                click(control, QStringLiteral("Save"));
                return int(QDialog::Rejected);
            });
            click(lines, QStringLiteral("Line settings"));
            click(lines, QStringLiteral("Create link"));
            if (auto* links = part<QTableWidget>(lines, "DBGrid2"); links && links->rowCount() > 0)
                links->setCurrentCell(0, 0);
            click(lines, QStringLiteral("Item buttons"));
            click(lines, QStringLiteral("Remove link"));
            return int(QDialog::Rejected);
        });
        click(setup, QStringLiteral("Stock line buttons"));
    });
}

// Rows of a table set aside (deleted) while the object lives and recalled
// when it goes: the shop looks, for a moment, like a new shop without them.
class SetAside {
public:
    SetAside(const QString& dataFolder, const QString& table, const std::function<bool(const Table&)>& which)
    {
        table_.open(dataFolder, table);
        for (table_.first(); !table_.eof(); table_.next())
            if (which(table_))
                rows_.push_back(table_.recNo());
        for (const uint32_t row : rows_) {
            table_.goTo(row);
            table_.deleteRecord();
        }
    }
    ~SetAside()
    {
        try {
            for (const uint32_t row : rows_) {
                table_.goTo(row);
                table_.recall();
            }
        } catch (const brindle::data::DataError& e) {
            ADD_FAILURE() << "rows set aside not put back: " << e.what();
        }
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    Table table_;
    std::vector<uint32_t> rows_;
};

// A shop without stock lines and without items of its own yet: the hub's
// item list without lines, and its load of a first price list.
void walkNewShopScreens(Area& a)
{
    const int company = a.menu.form.iCoyCode();
    const SetAside lines(a.lane.data.path(), QStringLiteral("StkLine.dbf"), [](const Table&) { return true; });
    const SetAside items(a.lane.data.path(), QStringLiteral("Materials.DBF"), [company](const Table& t) {
        return t.field(QStringLiteral("COYCODE")).asInteger() == company;
    });
    Answers answers(a.walk);
    answers.set(kHub, [](QDialog& hub) {
        click(hub, QStringLiteral("List/Select"));
        click(hub, QStringLiteral("Load from file"));
        return int(QDialog::Rejected);
    });
    a.menu.form.menuButton(brindle::shell::MenuButton::StockManagement)->click();
}

// The settings screen's boxes set and saved.
void saveSettings(Area& a, const ShopSettings& s)
{
    Answers answers(a.walk);
    onSettings(a, answers, s);
}

const bool registered = registerAreaWalk(QStringLiteral("item"), [](Area& a) {
    ShopSettings s;
    s.clothing = true;
    walkSettingsPickers(a, s);
    walkItemScreens(a);
    s.options = true;
    saveSettings(a, s);
    walkOptionScreens(a);
    walkLineButtons(a);
    saveSettings(a, ShopSettings{});
    walkNewShopScreens(a);
});

// The checkout scale area: the scale set-up through the program's opener on
// a lane whose Scales.ini names a model the list does not offer, so the
// driver location and its "..." picker show.
const bool registeredScales = registerAreaWalk(QStringLiteral("scales"), [](Area& a) {
    const QString file = a.lane.paths->dataDir() + QStringLiteral("/Scales.ini");
    platform::IniFile(file).writeString(QStringLiteral("ScaleSet"), QStringLiteral("Scale"),
                                        QStringLiteral("WEDDER1"));
    a.walk.walkAgain(QStringLiteral("brindle::pos::TWZScalesForm"));
    EXPECT_TRUE(shell::runSetupScreen(shell::SetupScreen::CheckoutScales, 1, &a.menu.form).has_value());
    EXPECT_TRUE(a.walk.shown.contains(QStringLiteral("TFindScalesActiveXFile")));
    QFile::remove(file);
});

} // namespace walk_item
