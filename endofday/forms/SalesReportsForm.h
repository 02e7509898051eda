#pragma once
// The sales reports menu (TSalesReportsForm) and the library reports menu
// (TLibraryReportsForm): a button per report dialog, in the grid the rules
// give (endofday/SalesReportsMenu.h), and "Back".  Each button creates its
// dialog owned by the menu with the company and the report printer, shows
// it modally and frees it; a report that is not part of this version yet
// says so (openReportDialog, the one place that knows which are built).
//
//   runSalesReports(dataFolder, iCoyCode, mainMenu);   // the main menu's "Sales reports"
#include "endofday/SalesReportsMenu.h"

#include <QDialog>
#include <QHash>

class QPushButton;

namespace brindle::endofday {

class TSalesReportsForm : public QDialog {
    Q_OBJECT
public:
    TSalesReportsForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    ~TSalesReportsForm() override;

    SalesReportsMenu menu;

    // The button that opens a dialog class (or the library menu, the
    // charts), and "Back" as "BackBtn".
    QPushButton* button(const QString& opens) const { return buttons_.value(opens); }

public slots:
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Opens what the button opens.
    void openFrom(const ReportMenuButton& b);

    QHash<QString, QPushButton*> buttons_;
    bool activated_ = false;
};

class TLibraryReportsForm : public QDialog {
    Q_OBJECT
public:
    TLibraryReportsForm(QString dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;
    int iCurrPrnt = -1;

    QPushButton* button(const QString& opens) const { return buttons_.value(opens); }

private:
    QString dataFolder_;
    QHash<QString, QPushButton*> buttons_;
};

// True when the report dialog of that class is part of this version.
bool reportDialogBuilt(const QString& dialogClass);
// Creates the dialog of that class over owner with the company and the
// report printer index, shows it modally and frees it.  A dialog that is
// not built yet (and the sales charts) answers "... is not part of this
// version of Brindle Cash Register yet." naming its report instead.
void openReportDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                      QWidget* owner);

// The main menu's "Sales reports": the menu over owner, modally, freed.
void runSalesReports(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::endofday
