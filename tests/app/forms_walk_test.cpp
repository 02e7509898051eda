// The forms walk: every screen the menus open, opened offscreen through the
// program's own openers (app/ProgramScreens.h), with the sub-forms a person
// opens from them, and what a screen reader would miss listed: entry fields
// without an accessible name and windows without a title.
#include "app/ProgramScreens.h"
#include "platform/Dialogs.h"
#include "platform/FieldNames.h"
#include "platform/Paths.h"
#include "shell/EndOfDayOpener.h"
#include "shell/SaleScreenOpener.h"
#include "shell/SetupScreenOpeners.h"
#include "support/DataFixture.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>

#include <map>

namespace forms_walk_test {

using namespace brindle;

// Answers every message as its Escape would and, for every modal form,
// lists what it misses, opens the sub-forms the table names by clicking
// their buttons, and closes it.
class WalkDialogs : public platform::Dialogs {
public:
    WalkDialogs() { platform::setDialogs(this); }
    ~WalkDialogs() override { platform::setDialogs(nullptr); }

    platform::Answer message(const platform::Message& m) override { return platform::escapeAnswer(m.buttons); }
    void beep() override {}

    int runModal(QDialog& dialog) override
    {
        dialog.show();
        look(dialog);
        const QString form = QString::fromLatin1(dialog.metaObject()->className());
        const QString key = form + u'/' + dialog.objectName();
        const auto opens = subForms.find(form);
        if (depth_ < 4 && opens != subForms.end() && !opened_.contains(key)) {
            opened_.insert(key);
            ++depth_;
            for (const QString& name : buttonsOf(dialog, opens->second)) {
                auto* b = dialog.findChild<QAbstractButton*>(name);
                if (!b || !b->isEnabled()) {
                    missing << key + u'.' + name;
                    continue;
                }
                b->click();
                lookAtOtherWindows();
                if (!dialog.isVisible())
                    break;   // the button closed the form
            }
            --depth_;
        }
        dialog.hide();
        return QDialog::Rejected;
    }

    // The windows shown without a modal run (report previews), listed and
    // closed.
    void lookAtOtherWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || qobject_cast<QDialog*>(w))
                continue;
            look(*w);
            w->close();
        }
    }

    void look(const QWidget& window)
    {
        shown << QString::fromLatin1(window.metaObject()->className());
        problems << platform::unnamedParts(window);
    }

    // Form class → the buttons (object names) that open its sub-forms; "*"
    // stands for every push button of a menu form but its "Back".
    std::map<QString, QStringList> subForms;
    QStringList shown;
    QStringList problems;
    QStringList missing;

private:
    static QStringList buttonsOf(const QDialog& dialog, const QStringList& names)
    {
        if (names != QStringList{QStringLiteral("*")})
            return names;
        QStringList all;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->isVisibleTo(&dialog) && b->objectName() != QLatin1String("BackBtn") && !b->objectName().isEmpty())
                all << b->objectName();
        return all;
    }

    QSet<QString> opened_;
    int depth_ = 0;
};

struct Shop {
    Shop()
    {
        data.create();
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
        programDir = data.root() + "/program";
        QDir().mkpath(programDir);
        paths = std::make_unique<platform::Paths>(programDir, data.path());
        platform::setPaths(paths.get());
    }
    ~Shop() { platform::setPaths(nullptr); }

    brindle::testing::DataFixture data;
    QString programDir;
    std::unique_ptr<platform::Paths> paths;
    brindle::testing::ScopedFakePrinters printers;
    brindle::testing::FakeEftposProvider eftpos;
};

TEST(FormsWalk, EveryFieldHasANameAndEveryWindowATitle)
{
    Shop shop;
    WalkDialogs walk;
    app::ProgramScreens screens(*shop.paths, shop.eftpos, [] { return 1; });
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Main menu"));
    walk.subForms = {
        {"brindle::stock::forms::TMaterialsForm", {"Add F2", "Suppliers"}},
        {"brindle::endofday::TSalesReportsForm", {"*"}},
        {"brindle::endofday::ReportDialog", {"PreviewBtn"}},
    };

    ASSERT_TRUE(shell::openSaleScreen(1, false, &owner));
    walk.lookAtOtherWindows();
    ASSERT_TRUE(shell::openEndOfDay(1, false, &owner));
    walk.lookAtOtherWindows();
    for (shell::SetupScreen screen :
         {shell::SetupScreen::ReceiptLayouts, shell::SetupScreen::OrderLayout, shell::SetupScreen::StockHub,
          shell::SetupScreen::CheckoutScales, shell::SetupScreen::SalesReports, shell::SetupScreen::Housekeeping,
          shell::SetupScreen::DiscountSets, shell::SetupScreen::StockLineButtons}) {
        EXPECT_TRUE(shell::runSetupScreen(screen, 1, &owner).has_value()) << int(screen);
        walk.lookAtOtherWindows();
    }

    walk.shown.removeDuplicates();
    walk.problems.removeDuplicates();
    EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();
    EXPECT_TRUE(walk.missing.isEmpty()) << walk.missing.join(u' ').toStdString();
    EXPECT_GE(walk.shown.size(), 10) << walk.shown.join(u' ').toStdString();
}

} // namespace forms_walk_test
