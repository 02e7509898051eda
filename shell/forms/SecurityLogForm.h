#pragma once
// The security log viewer: every logged event, newest day first, and a
// button that empties the log after asking.  Rules: shell/SecurityLog.h.
#include "shell/SecurityLog.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace brindle::shell {

class TSecurityLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TSecurityLogForm(QWidget* parent = nullptr);

    // The rows shown, in the grid's order.
    const std::vector<SecLogRow>& rows() const { return rows_; }

public slots:
    void FormActivate();
    void ClearButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadLog();

    std::vector<SecLogRow> rows_;
    QTableWidget* SecurityDBGrid;
    QPushButton* ClearButton;
    QPushButton* ExitButton;
};

} // namespace brindle::shell
