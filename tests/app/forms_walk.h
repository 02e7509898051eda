#pragma once
// The forms walk's harness: a lane on a shop's data with the program's main
// menu, and the dialogs seam that walks every form the lane shows (lists what
// a screen reader would miss, clicks each button that does not leave the
// form, and closes it).  Areas of the program a menu button alone does not
// reach (a form that opens for a chosen row, a docket with a line on it)
// register a walk of their own with registerAreaWalk(); the main walk runs
// them all on its shop lane, a manager logged on, after the menu's buttons.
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

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

namespace forms_walk_test {

using namespace brindle;

// Buttons the walk leaves alone: they leave the form or the program.
inline bool leavesTheForm(const QAbstractButton& b)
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
inline bool endsTheForm(const QAbstractButton& b)
{
    static const QRegularExpression end(
        QStringLiteral("^(ok|accept|select|proceed|confirm|yes|no|done|finish|lock)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return end.match(QString(b.text()).remove(QLatin1Char('&')).trimmed()).hasMatch();
}

// Buttons that put the form in a mode the buttons after them would meet
// (the counter's refund key, its hold, a line opened for change or a
// pay-out): clicked after the others, before those that end the form, so the
// rest are clicked on the form as it opened.
inline bool changesTheFormsMode(const QAbstractButton& b)
{
    static const QRegularExpression mode(QStringLiteral("^(refund|hold|pay out|change item|item disc)\\b"), QRegularExpression::CaseInsensitiveOption);
    return mode.match(QString(b.text()).remove(QLatin1Char('&')).trimmed()).hasMatch();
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
            problems << platform::unnamedParts(window) << platform::unclearNames(window);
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
        QList<QPointer<QAbstractButton>> first, modes, last;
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
            (endsTheForm(*b) ? last : changesTheFormsMode(*b) ? modes : first) << b;
        }
        for (const QPointer<QAbstractButton>& b : first + modes + last) {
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
inline brindle::testing::DataFixture::Options startUpTables(bool newShop)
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

// A walk of one area of the program, run on the shop lane with its main
// menu shown and a manager logged on.  Register it at namespace scope in the
// area's own file:
//
//     const bool registered = registerAreaWalk("customers", [](Area& a) { ... });
struct Area {
    WalkDialogs& walk;
    Lane& lane;
    MainMenu& menu;
};
using AreaWalk = std::function<void(Area&)>;

inline std::map<QString, AreaWalk>& areaWalks()
{
    static std::map<QString, AreaWalk> walks;
    return walks;
}

inline bool registerAreaWalk(const QString& name, AreaWalk walk)
{
    return areaWalks().emplace(name, std::move(walk)).second;
}

} // namespace forms_walk_test
