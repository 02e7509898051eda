#pragma once
// The new-password dialog of the expiry check: a new password typed twice,
// refused when the two differ, when nothing of it is left once the password
// routine drops the characters it does not allow, or when it is the
// cashier's own first or last name; stored with a new expiry date on the
// password row it was opened on.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace brindle::data {
class Table;
}

namespace brindle::shell {

// The checks of the new-password dialog, without widgets.
class PasswordChange {
public:
    enum class Check { Mismatch, Empty, IsName, Ok };

    // The trimmed boxes must agree and the password must keep an allowed
    // character (HasPasswordChars): Mismatch, Empty or Ok.
    static Check checkTyped(const QString& newPassword, const QString& confirmation);
    // checkTyped, then the new password must be neither the first nor the
    // last name (exactly, letter case counting).
    static Check check(const QString& newPassword, const QString& confirmation,
                       const QString& fname, const QString& lname);
    static QString message(Check check);  // the refusal's text, empty for Ok

    // Writes the stored form of the trimmed new password into PWORD and
    // today plus EXPIREDAYS into EXPIREDATE of the current row, and returns
    // the stored form.  A failed post cancels the edit and throws
    // data::DataError.
    static QString store(data::Table& passwords, const QString& newPassword);
};

class TChangePWordForm : public QDialog {
    Q_OBJECT
public:
    // passwords is open and on the cashier's row.
    explicit TChangePWordForm(data::Table& passwords, QWidget* parent = nullptr);

    QString EncryptedPassword;  // the stored form of the accepted new password

public slots:
    void ConfirmEditExit();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuses(PasswordChange::Check check);

    data::Table& passwords_;
    QString fname_;
    QString lname_;
    QLineEdit* NewPWordEdit;
    QLineEdit* ConfirmEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace brindle::shell
