#pragma once
// The item picture form TItemImageForm over ItemPicture (stock/ItemPicture.h):
// the picture area (392 x 256, the picture centred and stretched to it),
// "Exit", "Load" and "Clear".  Placement kept under "ItemImageForm"; no
// close box.
//
//   showItemImage({"Picture of stock item:  APPLE", "APPLE-1", item.imageLoc, {}}, owner);
#include "stock/ItemPicture.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace brindle::stock::forms {

class TItemImageForm : public QDialog {
    Q_OBJECT
public:
    TItemImageForm(const ItemImageRequest& request, QWidget* parent = nullptr);

    ItemPicture& model() { return model_; }

    QLabel* Image1;            // the picture area
    QPushButton* ExitButton;   // "Exit"
    QPushButton* LoadButton;   // "Load"
    QPushButton* ClearButton;  // "Clear"

    void LoadClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPicture();

    ItemPicture model_;
    bool shown_ = false;
};

// Creates the form for the request, shows it modally over owner, frees it.
void showItemImage(const ItemImageRequest& request, QWidget* owner);

} // namespace brindle::stock::forms
