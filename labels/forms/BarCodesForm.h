#pragma once
// TBarCodesForm: queues a number of labels of one stock item for the A4
// sheets.  It only shows a LabelQueueEntry (labels/LabelQueueEntry.h).
//
//   TBarCodesForm form(dataFolder, hub);
//   form.iCoyCode = 1;
//   form.sBarCode = "9400001";
//   form.setWindowTitle(LabelQueueEntry::title(form.sBarCode));
//   dialogs().runModal(form);
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;

namespace brindle::labels {
class LabelQueueEntry;
}

namespace brindle::labels::forms {

class TBarCodesForm : public QDialog {
    Q_OBJECT
public:
    explicit TBarCodesForm(QString dataFolder, QWidget* parent = nullptr);
    ~TBarCodesForm() override;

    int iCoyCode = 0;
    QString sBarCode;

    QLabel* Label1;          // "Number of labels to print for this item :"
    QSpinBox* SpinEdit1;     // the number: starts at 3, steps by 3
    QPushButton* SaveButton;
    QPushButton* ExitButton;

    void FormActivate();
    void SaveButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dataFolder_;
    std::unique_ptr<LabelQueueEntry> entry_;
};

}  // namespace brindle::labels::forms
