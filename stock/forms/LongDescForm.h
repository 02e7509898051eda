#pragma once
// The long description screen TLongDescForm: up to ten lines of an item's
// shelf-label description (stock/LongDescriptions.h keeps them).
//
//   TLongDescForm form(dataFolder, iCoyCode, sStockCode, owner);
//   form.setWindowTitle("Long description for : " + matDesc);
//   platform::dialogs().runModal(form);
//
// "Accept" saves the box and closes; a save that fails says so and keeps
// the screen open with the text.  "Cancel" closes without saving.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace brindle::stock::forms {

inline const QString kTenLinesOnly = QStringLiteral("Maximum of ten lines only");
inline const QString kLongDescNotSaved = QStringLiteral("The long description could not be saved.");

class TLongDescForm : public QDialog {
    Q_OBJECT
public:
    TLongDescForm(QString dataFolder, int iCoyCode, QString sStockCode, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* AcceptButton;
    QPushButton* CancelButton;
    QPushButton* ClearButton;

    void AcceptClick();
    void ClearClick();

private:
    void memoChanged();

    QString dataFolder_;
    int iCoyCode_;
    QString sStockCode_;
    QString section_;
    int coy_ = 0;
};

} // namespace brindle::stock::forms
