#pragma once
// The job sheet dialog TJobSheetForm: a blank sheet or a customer's job,
// printed or previewed.  Rules and the report: customers/jobs/JobSheet.h.
//
//   TJobSheetForm form(owner);
//   form.iCoyCode = 1;  form.sCliCode = "SMITH";
//   platform::dialogs().runModal(form);
#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brindle::customers {

namespace forms {
class CustomerGrid;
template <typename Row>
class RowsModel;
} // namespace forms

namespace jobs {
class JobSheetDialog;
struct JobCard;
} // namespace jobs

class TJobSheetForm : public QDialog {
    Q_OBJECT
public:
    explicit TJobSheetForm(QWidget* parent = nullptr);
    ~TJobSheetForm() override;

    int iCoyCode = 1;
    QString sCliCode;

    jobs::JobSheetDialog* dialog() { return dialog_.get(); }

    QRadioButton* BlankRadio;
    QRadioButton* CustomerRadio;
    QGroupBox* CustGroup;
    QLineEdit* CodeEdit;
    QPushButton* PickButton;
    QLabel* NameLabel;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    forms::CustomerGrid* JobGrid;
    QCheckBox* NotesCheck;
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
    QPushButton* ExitButton;

public slots:
    void PrintButtonClick();
    void PreviewButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refill();
    // Prints or previews the chosen sheet (refused while its preview is open).
    void run(bool preview);

    std::unique_ptr<jobs::JobSheetDialog> dialog_;
    forms::RowsModel<jobs::JobCard>* model_;
};

} // namespace brindle::customers
