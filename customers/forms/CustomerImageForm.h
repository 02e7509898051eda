#pragma once
// The customer photo form, TCustomerImageForm: the current photo with
// "Exit", "Load" and "Clear".  Rules: customers/CustomerPhoto.h.
//
//   TCustomerImageForm form(owner);
//   form.sDataPath = imagesFolder;  form.sCliCodeCoy = "SMITH-1";
//   platform::dialogs().runModal(form);
//   if (form.bImageAlloc) ctx.setPhoto("SMITH-1", form.sImageLoc);
#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace brindle::customers {

class CustomerPhoto;

class TCustomerImageForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerImageForm(QWidget* parent = nullptr);
    ~TCustomerImageForm() override;

    QString sDataPath;      // the data folder's images folder
    QString sCliCodeCoy;    // the customer's CLIENTCOY
    bool bImageAlloc = false;
    QString sImageLoc;

    QLabel* Image1;
    QPushButton* ExitButton;
    QPushButton* LoadButton;
    QPushButton* ClearButton;

public slots:
    void LoadButtonClick();
    void ClearButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    void showPicture();

    std::unique_ptr<CustomerPhoto> photo_;
};

} // namespace brindle::customers
