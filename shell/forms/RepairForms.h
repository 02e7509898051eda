#pragma once
// The optimise screen TYWQDBRebuildForm (packing) and the index rebuild
// screen TRebuildIndexForm of the utilities menu: thin screens over
// TableRepair.h, each listing what became of every table.
#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace brindle::shell {

struct RepairOutcome;

class TYWQDBRebuildForm : public QDialog {
    Q_OBJECT
public:
    explicit TYWQDBRebuildForm(QWidget* parent = nullptr);

public slots:
    void GetTables();   // "Proceed"

private:
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QLabel* StatusBar1;
    QListWidget* FileList;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

class TRebuildIndexForm : public QDialog {
    Q_OBJECT
public:
    explicit TRebuildIndexForm(QWidget* parent = nullptr);

public slots:
    void FormActivate();
    void RebuildIndexes();   // "Ok"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label5;
    QLabel* Label4;
    QProgressBar* ProgressBar1;
    QListWidget* FileList;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
};

// The list lines of a run: "<table>: <what became of it>".
QStringList repairLines(const RepairOutcome& outcome, const QString& doneText);

} // namespace brindle::shell
