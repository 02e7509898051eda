// The forms walk: the program's main menu on a shop's data, offscreen, with
// the screens its buttons open through the program's own openers
// (app/ProgramScreens.h) and, from every form, the sub-forms a person opens
// with its buttons, and what a screen reader would miss listed: entry fields
// without an accessible name and windows without a title (or titled only
// after they showed).  The walk also checks that it reached every form class
// of the sources, but for the few listed here that cannot open offscreen.
#include "forms_walk.h"

#include "support/SourceTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFormLayout>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

namespace forms_walk_test {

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

// The form classes the walk cannot open, each with the reason.  It reaches
// every form of the sources now; a form that truly cannot open offscreen
// would be listed here, and a listed form that the walk reaches fails the
// test, so the list only shrinks.
const std::map<QString, QString> kNotWalked = {};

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
        if (provider.isEmpty()) {
            for (const auto& [name, areaWalk] : areaWalks()) {
                SCOPED_TRACE(name.toStdString());
                Area area{walk, lane, menu};
                areaWalk(area);
                walk.lookAtOtherWindows();
            }
        }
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
