#pragma once
// The counter's stock pickers over pos/StockPickers.h: the simple list
// TPOSStockListForm ("View Stock Items") and the list with stock-line
// filtering TPOSListCodesForm ("View stock items").  The sale screen creates
// one, sets iCoyCode, enables "Select" and "New item(s)" (the latter only
// for those who may open the stock hub), shows it modally and reads
// bSelected and CodeHolder.  The stock hub, the picture viewer and the
// stock-line list open through the StockScreens seam.
#include "pos/StockPickers.h"
#include "pos/seams/StockScreens.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace brindle::pos {

// What both pickers share: the grid and its rows, "Select", "New item",
// the caption and the window placement.
class StockPickerBase : public QDialog {
    Q_OBJECT
public:
    // Public fields.
    int iCoyCode = 0;
    int iAccessLevel = 0;   // the logged-on cashier's, handed to the stock hub
    bool bSelected = false;
    QString CodeHolder;

    QTableWidget* DBGrid1;
    QPushButton* SelectButton;
    QPushButton* BitBtn1;       // "New item" / "New items"
    QPushButton* ImageButton;   // "View image"

    // The row under the cursor, nullptr when none.
    const StockItemRow* currentRow() const;

    // The caption names the company before the window shows.
    void setVisible(bool visible) override;

public slots:
    void SelectButtonClick();
    void BitBtn1Click();

protected:
    StockPickerBase(StockScreens& stock, const QString& section, const QStringList& titles, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    // Runs a listing and shows its first rows, the rest as the grid
    // scrolls to the end; a table failure is shown instead.
    void list(const std::function<stock::ItemPages&()>& rows);
    // Shows the rows the listing has listed beyond those shown.
    void showMore();
    // The cells of a row, in the grid's column order.
    virtual QStringList cells(const StockItemRow& row) const = 0;
    virtual void FormShow() = 0;
    virtual void afterNewItems() = 0;
    // The picture viewer's caption and item key for the row.
    ItemImageRequest imageRequest(const StockItemRow& row) const;

    StockScreens& stock_;
    std::unique_ptr<StockPicker> picker_;
    stock::ItemPages* listed_ = nullptr;
    std::vector<StockItemRow> rows_;
};

class TPOSStockListForm : public StockPickerBase {
    Q_OBJECT
public:
    TPOSStockListForm(StockScreens& stock, QWidget* parent = nullptr);

    QRadioButton* ByCode;         // "By stock code"
    QRadioButton* ByDescription;  // "By description"
    QRadioButton* ByAltSearch;    // "Alt. search code"
    QLineEdit* Edit1;             // "Search description : "
    QPushButton* ExitButton;

public slots:
    void RadioGroup1Click();
    void Edit1Change();
    void ImageButtonClick();

protected:
    QStringList cells(const StockItemRow& row) const override;
    void FormShow() override;
    void afterNewItems() override { RadioGroup1Click(); }

private:
    StockOrder order() const;
};

class TPOSListCodesForm : public StockPickerBase {
    Q_OBJECT
public:
    TPOSListCodesForm(StockScreens& stock, QWidget* parent = nullptr);

    QCheckBox* CheckBox1;         // "Display all items"
    QWidget* LineBox;             // "  Active stock line  "
    QLineEdit* StockEdit;
    QLabel* LineDescLabel;
    QPushButton* LinePickButton;
    QTableWidget* GroupGrid;      // the active line's stock groups
    QLineEdit* DescEdit;          // "Search description : "
    QLineEdit* CodeEdit;          // "Search code :"
    QLineEdit* GroupEdit;         // "Search Group :"
    QPushButton* DescGo;
    QPushButton* CodeGo;
    QPushButton* AdvSmoothButton2;   // "Edit item"
    QPushButton* CancelButton;
    QString sSortOrder;           // "", "ASC" or "DESC"

public slots:
    void CheckBox1Click();
    void StockEditChange();
    void DescGoClick();
    void CodeGoClick();
    void GroupEditChange();
    void TitleClick(int column);
    void AdvSmoothButton2Click();
    void ImageButtonClick();
    void LinePickButtonClick();
    void GroupGridScroll();

protected:
    QStringList cells(const StockItemRow& row) const override;
    void FormShow() override;
    void afterNewItems() override;

private:
    bool descending() const { return sSortOrder == QLatin1String("DESC"); }
    QString lineScope() const;
    void listAll();
    void listBy(StockOrder order);
    void stepLine(int step);
    void showLineGroups(const QString& code);
    // A search box: its search, or every item when it is empty.
    void search(const QLineEdit* box,
                stock::ItemPages& (StockPicker::*find)(const QString&, bool, const QString&));

    std::vector<StockLineRow> lines_;
    int lineIndex_ = 0;
    bool fillingGroups_ = false;
};

} // namespace brindle::pos
