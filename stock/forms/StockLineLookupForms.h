#pragma once
// The stock line lookup TStockLineForm and the group lookup
// TStockGroupListForm over stock/StockLineLookups.h.  The caller sets the
// public fields, enables or disables "Select" (BitBtn2), shows the form
// modally and, on OK, takes sCodeHolder:
//
//   std::optional<QString> line = pickStockLine(dataFolder, iCoyCode, owner);
//   std::optional<QString> group = pickStockGroup(dataFolder, iCoyCode, "BAR", owner);
//
// "New" opens the maintenance screen (TStockControlForm) and reads the
// list again afterwards.  Neither window has title-bar buttons.  The group
// lookup keeps its placement under "StockGroupListForm"; the line lookup
// keeps none.
#include "stock/StockLineLookups.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace brindle::stock::forms {

class ListGridModel;

class TStockLineForm : public QDialog {
    Q_OBJECT
public:
    TStockLineForm(const QString& dataFolder, int iCoyCode, QWidget* parent = nullptr);

    StockLineList& model() { return model_; }
    const QString& sCodeHolder() const { return model_.sCodeHolder; }

    QTableView* DBGrid1;
    ListGridModel* gridModel;
    QPushButton* BitBtn1;   // "Exit"
    QPushButton* BitBtn2;   // "Select"
    QPushButton* BitBtn3;   // "New"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activate();
    void showRows();

    QString dataFolder_;
    StockLineList model_;
};

class TStockGroupListForm : public QDialog {
    Q_OBJECT
public:
    TStockGroupListForm(const QString& dataFolder, int iCoyCode, QWidget* parent = nullptr);

    StockGroupList& model() { return model_; }

    QLineEdit* LineCodeEdit;   // "Line Code : " (read-only)
    QLineEdit* LineDescEdit;   // "Description :" (read-only)
    QTableView* DBGrid1;
    ListGridModel* gridModel;
    QPushButton* BitBtn1;      // "Exit"
    QPushButton* BitBtn2;      // "Select"
    QPushButton* BitBtn3;      // "New"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showModel();

    QString dataFolder_;
    StockGroupList model_;
    bool shown_ = false;
};

// The line lookup with "Select" enabled: the chosen CNTRLCODE, nullopt when
// it was left with "Exit".
std::optional<QString> pickStockLine(const QString& dataFolder, int iCoyCode, QWidget* owner);
// The group lookup opened on sLineCode with "Select" enabled: the chosen
// STKGRP, nullopt when it was left with "Exit".
std::optional<QString> pickStockGroup(const QString& dataFolder, int iCoyCode, const QString& sLineCode,
                                      QWidget* owner);

} // namespace brindle::stock::forms
