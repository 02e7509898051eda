// The forms walk: the program's main menu on a shop's data, offscreen, with
// the screens its buttons open through the program's own openers
// (app/ProgramScreens.h) and, from every form, the sub-forms a person opens
// with its buttons, and what a screen reader would miss listed: entry fields
// without an accessible name and windows without a title (or titled only
// after they showed).  The walk also checks that it reached every form class
// of the sources, but for the few listed here that cannot open offscreen.
#include "app/ProgramScreens.h"
#include "data/catalogue/Catalogue.h"
#include "platform/Dialogs.h"
#include "platform/FieldNames.h"
#include "platform/Paths.h"
#include "shell/BackupProgram.h"
#include "shell/MainMenuModel.h"
#include "shell/TableUpgrade.h"
#include "shell/forms/MainMenu.h"
#include "support/DataFixture.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"
#include "support/SourceTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace forms_walk_test {

using namespace brindle;

// Buttons the walk leaves alone: they leave the form or the program.
bool leavesTheForm(const QAbstractButton& b)
{
    static const QRegularExpression caption(QStringLiteral("^(cancel|close|exit|back|quit|shutdown|log ?off)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("^(cancel|close|exit|back|quit)(btn|button)?\\d*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return caption.match(QString(b.text()).remove(QLatin1Char('&')).trimmed()).hasMatch()
           || name.match(b.objectName()).hasMatch();
}

// Buttons that usually end the form (accept a choice or a save) or lock it;
// clicked after the others.
bool endsTheForm(const QAbstractButton& b)
{
    static const QRegularExpression end(
        QStringLiteral("^(ok|accept|select|proceed|confirm|yes|no|done|finish|lock)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return end.match(QString(b.text()).remove(QLatin1Char('&')).trimmed()).hasMatch();
}

// Answers every message as its Escape would; every modal form it shows, lists
// what it misses on each of its tab pages, clicks each of its buttons that
// does not leave it (once for each form class and name), and closes.
class WalkDialogs : public platform::Dialogs {
public:
    WalkDialogs()
    {
        platform::setDialogs(this);
        // A report preview that waits for its own close is closed as it
        // waits, once looked at.
        previews_.setInterval(20);
        QObject::connect(&previews_, &QTimer::timeout, [this] { lookAtOtherWindows(); });
        previews_.start();
    }
    ~WalkDialogs() override { platform::setDialogs(nullptr); }

    platform::Answer message(const platform::Message& m) override { return platform::escapeAnswer(m.buttons); }
    void beep() override {}

    int runModal(QDialog& dialog) override
    {
        dialog.show();
        look(dialog);
        const QString key = QString::fromLatin1(dialog.metaObject()->className()) + u'/' + dialog.objectName();
        if (depth_ < kDepth && !opened_.contains(key)) {
            opened_.insert(key);
            ++depth_;
            walkButtons(dialog);
            --depth_;
        }
        int result = QDialog::Rejected;
        if (const auto answer = answers.find(QString::fromLatin1(dialog.metaObject()->className()));
            answer != answers.end() && dialog.isVisible())
            result = answer->second(dialog);
        dialog.hide();
        return result;
    }

    // The windows shown without a modal run (report previews), but those
    // kept open, listed and closed.
    void lookAtOtherWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || qobject_cast<QDialog*>(w) || keepOpen.contains(w))
                continue;
            look(*w);
            w->close();
        }
    }

    void look(const QWidget& window)
    {
        for (const QMetaObject* m = window.metaObject(); m; m = m->superClass())
            shown << QString::fromLatin1(m->className()).section(QStringLiteral("::"), -1);
        // Qt's own choosers name their own parts.
        if (!window.inherits("QColorDialog") && !window.inherits("QFileDialog") && !window.inherits("QFontDialog")
            && !window.inherits("QInputDialog"))
            problems << platform::unnamedParts(window);
    }

    // The forms of a class walked already are walked again when they next
    // show.
    void walkAgain(const QString& form)
    {
        opened_.removeIf([&form](const QString& key) { return key.startsWith(form + u'/'); });
    }

    // Form class → how a person gets past it once it has been walked (a
    // logon that opens the screen behind it); other forms are closed as by
    // Escape.
    std::map<QString, std::function<int(QDialog&)>> answers;

    // Every form class the walk looked at, with the classes it derives from.
    QSet<QString> shown;
    QStringList problems;
    QSet<const QWidget*> keepOpen;

private:
    static constexpr int kDepth = 7;

    void walkButtons(QDialog& dialog)
    {
        // The first row of each list chosen, as a person would before the
        // buttons that work on a row.
        for (const QPointer<QAbstractItemView>& view : pointers(dialog.findChildren<QAbstractItemView*>()))
            if (view && view->model() && view->model()->rowCount() > 0 && !view->currentIndex().isValid())
                view->setCurrentIndex(view->model()->index(0, 0));
        QSet<const QAbstractButton*> clicked;
        if (!clickShown(dialog, clicked))
            return;
        for (const QPointer<QTabWidget>& tabs : pointers(dialog.findChildren<QTabWidget*>())) {
            for (int i = 0; tabs && i < tabs->count(); ++i) {
                if (!tabs->isTabEnabled(i) || !tabs->isVisible())
                    continue;
                tabs->setCurrentIndex(i);
                look(dialog);
                if (!clickShown(dialog, clicked))
                    return;
            }
        }
    }

    // Clicks the buttons shown and not clicked yet; false once the form
    // has closed.
    bool clickShown(QDialog& dialog, QSet<const QAbstractButton*>& clicked)
    {
        QList<QPointer<QAbstractButton>> first, last;
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
            if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
                continue;
            // A button with a menu waits in the menu's own loop.
            if (const auto* p = qobject_cast<QPushButton*>(b); p && p->menu())
                continue;
            if (const auto* t = qobject_cast<QToolButton*>(b); t && t->menu())
                continue;
            if (b->window() != &dialog || clicked.contains(b) || leavesTheForm(*b))
                continue;
            (endsTheForm(*b) ? last : first) << b;
        }
        for (const QPointer<QAbstractButton>& b : first + last) {
            if (!b || !b->isVisible() || !b->isEnabled() || clicked.contains(b))
                continue;
            clicked.insert(b);
            b->click();
            lookAtOtherWindows();
            if (!dialog.isVisible())
                return false;
        }
        return true;
    }

    template <typename T>
    static QList<QPointer<T>> pointers(const QList<T*>& list)
    {
        QList<QPointer<T>> out;
        for (T* p : list)
            out << p;
        return out;
    }

    QSet<QString> opened_;
    int depth_ = 0;
    QTimer previews_;
};

class NoBackupProgram : public shell::BackupProgram {
public:
    bool isRunning() override { return false; }
    bool start(const QString&) override { return true; }
    void requestClose() override {}
};

// Options for a data folder with only the tables the start-up and the
// set-up menu read, which a lane walked for its start-up or its EFTPOS
// buttons needs.
brindle::testing::DataFixture::Options startUpTables(bool newShop)
{
    static const QStringList keep = {"JXCntrl.DBF", "WZGlobal.dbf", "Vuxpword.DBF", "Seclog.DBF", "WZStaff.dbf",
                                     "Timcode.DBF"};
    brindle::testing::DataFixture::Options options;
    for (const auto& t : data::schema::catalogue())
        if (const QString name = QString::fromStdString(t.fileName); !keep.contains(name, Qt::CaseInsensitive))
            options.leaveOut << name;
    options.newShopRow = newShop;
    return options;
}

// A lane on a shop's data: program and data folders installed, the program's
// screens set, fake printers and EFTPOS.
struct Lane {
    explicit Lane(const brindle::testing::DataFixture::Options& options)
    {
        data.create(options);
        programDir = data.root() + "/program";
        QDir().mkpath(programDir);
        paths = std::make_unique<platform::Paths>(programDir, data.path());
        platform::setPaths(paths.get());
        shell::setBackupProgram(&backup);
    }
    ~Lane()
    {
        shell::setBackupProgram(nullptr);
        platform::setPaths(nullptr);
    }

    // A row in every table but those the start-up and logon read, so the
    // lists show a row and the forms that open on a chosen row open.
    void fillTables()
    {
        static const QStringList keepEmpty = {"JXCntrl.DBF", "WZGlobal.dbf", "Vuxpword.DBF", "Seclog.DBF"};
        for (const auto& t : data::schema::catalogue()) {
            const QString name = QString::fromStdString(t.fileName);
            if (keepEmpty.contains(name, Qt::CaseInsensitive))
                continue;
            brindle::testing::Row row;
            for (const auto& c : t.columns) {
                if (c.autoinc)
                    continue;
                const QString column = QString::fromStdString(c.name);
                QVariant value = brindle::testing::DataFixture::sampleValue(c);
                if (column.compare(QLatin1String("COYCODE"), Qt::CaseInsensitive) == 0)
                    value = value.typeId() == QMetaType::QString ? QVariant(QStringLiteral("1")) : QVariant(1);
                row.emplace_back(column, value);
            }
            data.insert(name, row);
        }
    }

    // The settings row: password access, and the EFTPOS provider when not
    // empty.
    void setSettings(int secOn, const QString& eftProv = {})
    {
        data.insert("WZGlobal.dbf",
                    {{"COYCODE", 1}, {"SECON", secOn}, {"EFTPOSON", eftProv.isEmpty() ? 0 : 1}, {"EFTPROV", eftProv},
                     {"OCXLOC", eftProv.isEmpty() ? QString() : QStringLiteral("dps.xml")}});
    }

    brindle::testing::DataFixture data;
    QString programDir;
    std::unique_ptr<platform::Paths> paths;
    brindle::testing::ScopedFakePrinters printers;
    brindle::testing::FakeEftposProvider eftpos;
    NoBackupProgram backup;
    shell::SqlUpgradeRunner runner;
};

// The main menu of the lane, shown, with its start-up run.
struct MainMenu {
    MainMenu(Lane& lane, WalkDialogs& walk)
        : screens(*lane.paths, lane.eftpos, [this] { return form.AccessLevel; })
        , form(*lane.paths, lane.eftpos, lane.runner, lane.backup)
    {
        walk.keepOpen.insert(&form);
        form.show();
        walk.look(form);
        QCoreApplication::processEvents();
        form.FormActivate();
    }

    app::ProgramScreens screens;
    shell::TWZMainForm form;
};

// The form classes of the sources: every class that derives, directly or
// through another such class, from QDialog or QMainWindow.
QStringList formClassesInSources()
{
    static const QRegularExpression declaration(
        QStringLiteral("class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(?:\\w+::)*(\\w+)"));
    const QDir root(brindle::testing::sourceFile(QStringLiteral(".")));
    std::map<QString, QString> baseOf;
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder == QLatin1String("fuzz")
            || folder.startsWith(QLatin1String("build")) || folder.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = declaration.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                baseOf[match.captured(1)] = match.captured(2);
            }
        }
    }
    QSet<QString> forms = {QStringLiteral("QDialog"), QStringLiteral("QMainWindow")};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, base] : baseOf)
            if (forms.contains(base) && !forms.contains(name)) {
                forms.insert(name);
                grew = true;
            }
    }
    forms.remove(QStringLiteral("QDialog"));
    forms.remove(QStringLiteral("QMainWindow"));
    QStringList list(forms.begin(), forms.end());
    list.sort();
    return list;
}

// The form classes the walk does not open yet, each with the reason.  The
// list only shrinks: a form listed here that the walk reaches fails the test.
const QString kDocket = QStringLiteral("The sale screen opens it for a line on the docket or a tender; the walk puts no line on the docket yet.");
const QString kCustomers = QStringLiteral("Customers and job cards: the walk does not reach the customer list yet.");
const QString kItem = QStringLiteral("An item's parts, labels, prices and discount sets, opened for an item chosen in the stock hub or the item editor in edit: not reached by the walk yet.");
const QString kPayables = QStringLiteral("Supplier invoices, notes and accounts: the walk does not reach the supplier payables yet.");
const QString kOrders = QStringLiteral("Stock orders, requisitions and their mail, opened for an order or order line chosen: not reached by the walk yet.");
const QString kStockReports = QStringLiteral("The stock reports and the item card: not reached by the walk yet.");
const QString kSettingPickers = QStringLiteral("Set-up pickers behind settings the walk does not turn on (serial terminal, backup drive, checkout scale).");
const QString kPasswordAge = QStringLiteral("Opens at the logon only for a password that has expired; the walk's lanes log on without one.");
const std::map<QString, QString> kNotWalked = {
    {"StockPickerBase", kDocket},
    {"TCafeVoucherForm", kDocket},
    {"TChangeForm", kDocket},
    {"TConfirmForm", kDocket},
    {"TDetailsPromptForm", kDocket},
    {"TPOSListCodesForm", kDocket},
    {"TPOSQSOptionsForm", kDocket},
    {"TPOSQSOptionsListForm", kDocket},
    {"TPOSQSSubOptions3Form", kDocket},
    {"TPOSQSSubOptionsForm", kDocket},
    {"TPOSStockListForm", kDocket},
    {"TPackageListForm", kDocket},
    {"TPayOutDescForm", kDocket},
    {"TQSQtyDiscountForm", kDocket},
    {"TSalesTextForm", kDocket},
    {"TSelRefundForm", kDocket},
    {"TTSEFTPOSPayForm", kDocket},
    {"TTSPayForm", kDocket},
    {"TTSQSPayMethodForm", kDocket},
    {"TenderFormBase", kDocket},
    {"ClientRecordFormBase", kCustomers},
    {"ContactFormBase", kCustomers},
    {"TClientContactForm", kCustomers},
    {"TClientListForm", kCustomers},
    {"TContactListForm", kCustomers},
    {"TCustomerForm", kCustomers},
    {"TCustomerImageForm", kCustomers},
    {"TEmpListForm", kCustomers},
    {"TJobChangePrinterForm", kCustomers},
    {"TJobSheetForm", kCustomers},
    {"TListJobsForm", kCustomers},
    {"TListPOSServicesForm", kCustomers},
    {"TNewClientForm", kCustomers},
    {"TNewContactForm", kCustomers},
    {"TPOSServiceForm", kCustomers},
    {"TVUXJobsForm", kCustomers},
    {"TViewClients", kCustomers},
    {"TWorkTypeForm", kCustomers},
    {"SubRowScreen", kItem},
    {"TBarCodesForm", kItem},
    {"TBucketItemsLink", kItem},
    {"TBucketPricesForm", kItem},
    {"TComboItemsForm", kItem},
    {"TComponentItemsForm", kItem},
    {"TEditItemsForm", kItem},
    {"TExtrasForm", kItem},
    {"TItemChangePrinterForm", kItem},
    {"TLongDescForm", kItem},
    {"TOptionItemsForm", kItem},
    {"TPackageItemsForm", kItem},
    {"TPrintPriceLabelsForm", kItem},
    {"TStockItemsForm", kItem},
    {"THospDefineItemBtns", kItem},
    {"TListMatCodesForm", kItem},
    {"TLoadpricesForm", kItem},
    {"TAcctsListForm", kPayables},
    {"TCrDrNotesListForm", kPayables},
    {"TDeptAcctListForm", kPayables},
    {"TInvOrderForm", kPayables},
    {"TJXCashAccountForm", kPayables},
    {"TSuppChargesForm", kPayables},
    {"TSuppCrDrForm", kPayables},
    {"TSuppRptDiaForm", kPayables},
    {"TSupplierChargesForm", kPayables},
    {"TEmailOrderForm", kOrders},
    {"TItemsPromptForm", kOrders},
    {"TMailServerForm", kOrders},
    {"TOrderBatchForm", kOrders},
    {"TOrderFullForm", kOrders},
    {"TOrderPickForm", kOrders},
    {"TStockListForm", kOrders},
    {"TSuppOrderDetailForm", kOrders},
    {"TSupplierReplenishForm", kOrders},
    {"TRequisitionListForm", kOrders},
    {"StockReportDialog", kStockReports},
    {"TBatchPrintForm", kStockReports},
    {"TMatStatsForm", kStockReports},
    {"TReOrderStockForm", kStockReports},
    {"TStockRptsForm", kStockReports},
    {"TSupplierAuditForm", kStockReports},
    {"TGetBackupDrive", kSettingPickers},
    {"TSerialSectionForm", kSettingPickers},
    {"TWZScalesForm", kSettingPickers},
    {"TChangePWordForm", kPasswordAge},
};

TEST(FormsWalk, EveryFormHasNamedFieldsAndATitleBeforeItShows)
{
    WalkDialogs walk;

    // A new shop with password access: the start-up shows the company form
    // and the logon, which the walk leaves unanswered, so the program closes.
    {
        Lane lane(startUpTables(true));
        lane.setSettings(1);
        MainMenu menu(lane, walk);
        EXPECT_FALSE(menu.form.bTablesOpen);
    }

    // A shop at work, a manager logged on, the lane without integrated
    // EFTPOS: every button of the main menu but its shutdown and the EFTPOS
    // ones it hides; then a Payment Express lane's EFTPOS buttons and its
    // settings.
    const std::vector<shell::MenuButton> eftposButtons = {
        shell::MenuButton::EftposBalances, shell::MenuButton::LogonToEftpos, shell::MenuButton::SettlementCutover};
    // The counter's cashier logon: the administrator the start-up made.
    walk.answers["brindle::pos::TQSCashierLogonForm"] = [](QDialog& logon) {
        logon.findChild<QLineEdit*>(QStringLiteral("IdEdit"))->setText(QStringLiteral("100"));
        logon.findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
        return logon.result();
    };
    for (const QString& provider : {QString(), QStringLiteral("Payment Express")}) {
        Lane lane(provider.isEmpty() ? brindle::testing::DataFixture::Options{} : startUpTables(false));
        lane.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
        lane.setSettings(0, provider);
        if (provider.isEmpty())
            lane.fillTables();
        // The settings' EFTPOS page differs on this lane: walked again.
        walk.walkAgain(QStringLiteral("brindle::shell::TJXSetupForm"));
        walk.walkAgain(QStringLiteral("brindle::shell::TWZGlobalSettings"));
        MainMenu menu(lane, walk);
        ASSERT_TRUE(menu.form.bTablesOpen);
        ASSERT_EQ(menu.form.AccessLevel, 1);
        for (const shell::MenuButtonInfo& info : shell::menuButtons()) {
            const bool eftpos = std::find(eftposButtons.begin(), eftposButtons.end(), info.button)
                                != eftposButtons.end();
            if (info.button == shell::MenuButton::Shutdown
                || (eftpos == provider.isEmpty() && info.button != shell::MenuButton::SystemSettings))
                continue;
            QPushButton* b = menu.form.menuButton(info.button);
            if (!b->isVisible() || !b->isEnabled()) {
                ADD_FAILURE() << info.objectName << " is not open to the manager";
                continue;
            }
            b->click();
            walk.lookAtOtherWindows();
        }
        walk.look(menu.form);
    }

    walk.problems.removeDuplicates();
    EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();

    const QStringList forms = formClassesInSources();
    ASSERT_GE(forms.size(), 100) << "the sources were not found: " << qPrintable(qgetenv("BRINDLE_SOURCE_DIR"));
    QStringList notReached, reachedAfterAll;
    for (const QString& form : forms) {
        const bool listed = kNotWalked.count(form) > 0;
        if (!walk.shown.contains(form) && !listed)
            notReached << form;
        if (walk.shown.contains(form) && listed)
            reachedAfterAll << form;
    }
    EXPECT_TRUE(notReached.isEmpty()) << "not reached: " << notReached.join(u' ').toStdString();
    EXPECT_TRUE(reachedAfterAll.isEmpty()) << "listed as not walked: " << reachedAfterAll.join(u' ').toStdString();
    for (const auto& [form, reason] : kNotWalked)
        EXPECT_TRUE(forms.contains(form)) << form.toStdString() << " is not a form of the sources";
}

// The walk itself: a form with a field no caption names, or without a
// title, is listed; the same form with its caption and title is not.
TEST(FormsWalk, ListsAnUncaptionedFieldAndAnUntitledForm)
{
    struct Case {
        const char* name;
        bool caption;
        bool title;
        int problems;
    };
    for (const Case c : {Case{"named", true, true, 0}, Case{"no caption", false, true, 1},
                         Case{"no title", true, false, 1}, Case{"neither", false, false, 2}}) {
        WalkDialogs walk;
        QDialog form;
        form.setObjectName(QStringLiteral("PriceForm"));
        if (c.title)
            form.setWindowTitle(QStringLiteral("Prices"));
        auto* layout = new QFormLayout(&form);
        auto* price = new QLineEdit(&form);
        price->setObjectName(QStringLiteral("PriceEdit"));
        if (c.caption)
            layout->addRow(QStringLiteral("&Price :"), price);
        else
            layout->addRow(price);
        walk.runModal(form);
        walk.problems.removeDuplicates();
        EXPECT_EQ(walk.problems.size(), c.problems) << c.name << ": " << walk.problems.join(u'\n').toStdString();
        EXPECT_EQ(price->accessibleName(), c.caption ? QStringLiteral("Price") : QString()) << c.name;
    }
}

} // namespace forms_walk_test
