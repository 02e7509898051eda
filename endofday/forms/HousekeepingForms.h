#pragma once
// Housekeeping from the set-up menu: the options form (THKOptionForm), the
// copy of the sales into the library (TLibraryForm) and the clear of old
// sales (TSalesHousekeepingForm).  Rules: endofday/Housekeeping.h.  Both
// runs work on the window's thread and show the table at work with its rows
// done of rows as they go; the window keeps painting meanwhile and takes no
// input until the run ends.
//
//   runHousekeeping(dataFolder, iCoyCode, setupMenu);   // the set-up menu's "Housekeeping"
#include "endofday/Housekeeping.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace brindle::endofday {

class THKOptionForm : public QDialog {
    Q_OBJECT
public:
    THKOptionForm(QString dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;

    QPushButton* SmthBtn1;   // "Copy transactions to library"
    QPushButton* SmthBtn2;   // "Clear old transactions"
    QPushButton* SmthBtn3;   // "Back"

public slots:
    void FormActivate();
    void SmthBtn1Click();
    void SmthBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dataFolder_;
};

class TLibraryForm : public QDialog {
    Q_OBJECT
public:
    TLibraryForm(QString dataFolder, QWidget* parent = nullptr);

    // Copies and empties the three tables; true when all three were done.
    bool RunHousekeeping();
    const CopyOutcome& outcome() const { return outcome_; }

    QPushButton* BitBtn2;   // "Run"
    QPushButton* BitBtn1;   // "Exit"
    QLabel* ProgressLabel;
    QProgressBar* ProgressBar1;

public slots:
    void BitBtn2Click();

private:
    QString dataFolder_;
    CopyOutcome outcome_;
};

class TSalesHousekeepingForm : public QDialog {
    Q_OBJECT
public:
    TSalesHousekeepingForm(QString dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;

    // Clears the four tables up to the chosen day; true when all four were.
    bool RunHousekeeping();
    const ClearOutcome& outcome() const { return outcome_; }
    // How long a row another lane has locked is waited for.
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }

    QDateEdit* DateTimePicker1;
    QLabel* Label3;          // the status line
    QLabel* ProgressLabel;
    QListWidget* PassedOverList;
    QPushButton* BitBtn1;    // "Proceed"
    QPushButton* BitBtn2;    // "Exit"

public slots:
    void FormActivate();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dataFolder_;
    ClearOutcome outcome_;
    int lockWaitMs_ = 1000;
    bool activated_ = false;
};

// The set-up menu's "Housekeeping": the options form over owner, modally.
void runHousekeeping(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::endofday
