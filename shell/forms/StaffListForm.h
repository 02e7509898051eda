#pragma once
// The staff list: the users with their position, usual hours and days on,
// six to a page; returns the one selected.  Rules: shell/SecurityLog.h.
#include "shell/SecurityLog.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace brindle::shell {

class TStaffListForm : public QDialog {
    Q_OBJECT
public:
    explicit TStaffListForm(QWidget* parent = nullptr);

    bool bSelected = false;  // "Select" was pressed
    QString CodeHolder;      // the selected USERNO

    const std::vector<StaffListRow>& rows() const { return rows_; }
    int currentRow() const;

public slots:
    void FormActivate();
    void edSrchLastNameChange();
    void SelectBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<StaffListRow> rows_;
    QLineEdit* edSrchLastName;
    QListWidget* StaffGrid;
    QPushButton* SelectBtn;
    QPushButton* CancelBtn;
};

} // namespace brindle::shell
