#pragma once
// The second monitor TWZCustomerDisplay: what the customer sees on a
// monitor of their own while the cashier sells, "You are being served by"
// and the cashier's name, the running docket, its total, and the shop's
// pictures (a slide show of a folder's JPEG pictures and one fixed
// picture).  The sale screen opens it after a cashier logs on when the
// company uses a second monitor (PAYMENT 1) and refreshes it whenever the
// docket changes (RefreshCustDisplay); it closes with the sale screen.
//
//   TWZCustomerDisplay display(paths, iCoyCode);
//   display.showBeside(saleScreen);        // the first other monitor
//   display.refresh("12.50", slipNo);
//
// Pictures: the lane-local settings copy in the program folder names them
// (marquee1 the slide folder, marquee2 the fixed picture), else the shared
// settings row; shell::readSettingsFor(CustomerDisplay) holds that rule.
// Paths stored as Windows paths are mapped for this lane.  A folder without
// pictures hides the slide show; no fixed picture hides Image1.
#include "pos/seams/SecondMonitor.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace brindle::platform {
class Paths;
class Timer;
}

namespace brindle::pos {

class TWZCustomerDisplay : public QWidget, public SecondMonitor {
    Q_OBJECT
public:
    // How long each slide shows.
    static constexpr int kSlideMs = 5000;

    TWZCustomerDisplay(const platform::Paths& paths, int iCoyCode, QWidget* parent = nullptr);
    ~TWZCustomerDisplay() override;

    QLabel* Label1;                  // "You are being served by " and the cashier
    QLabel* Label2;                  // "Total :"
    QLineEdit* Edit1;                // the total
    QTableWidget* DBGrid1;           // "Qty.", "Item", "Amount"
    QLabel* AdvSmoothSlideShow1;     // the slide show
    QLabel* Image1;                  // the fixed picture

    // The pictures chosen on activation.
    QString slideFolder;
    QStringList slides;
    QString fixedPicture;
    int currentSlide() const { return slide_; }

    // Shows the form on the first monitor, in the system's order, that is
    // not the one the sale screen is on; with one monitor at its designed
    // place over the sale screen.
    void showBeside(const QWidget* saleScreen);
    void setCashier(const QString& sCashierName);
    void refresh(const QString& dueText, double slipNo) override;

    // The grid's texts of a line's columns.
    static QString quantityText(double noItems);
    static QString amountText(double netPrice);
    static QString itemText(const QString& saleDesc);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void nextSlide();

    const platform::Paths& paths_;
    int iCoyCode_;
    bool activated_ = false;
    int slide_ = -1;
    std::unique_ptr<platform::Timer> slideTimer_;
};

} // namespace brindle::pos
