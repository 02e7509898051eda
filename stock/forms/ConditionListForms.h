#pragma once
// The stock condition lists over ConditionList (stock/ConditionLists.h):
// one form builds any member from the member table; the four classes only
// name them.
//
//   ConditionResult r = runConditionList(dataFolder, ConditionKind::Packages, iCoyCode, owner);
//   if (!r.code.isEmpty()) hub.FindMatCode(r.code);
//
// The grid is read-only with whole rows selected, a navigator, "Select",
// "Exit" and, for three members, a description search box.  Placement is
// kept under the member's section.
#include "stock/ConditionLists.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace brindle::stock::forms {

class ListGridModel;

class ConditionListForm : public QDialog {
    Q_OBJECT
public:
    ConditionList& model() { return model_; }

    QLineEdit* SearchEdit;       // the description box (none for packages)
    QTableView* DBGrid1;
    ListGridModel* gridModel;
    QPushButton* SelectButton;
    QPushButton* ExitButton;

protected:
    ConditionListForm(const QString& dataFolder, ConditionKind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void showList();

    ConditionList model_;
    bool shown_ = false;
};

class TNoBuyPriceForm : public ConditionListForm {
    Q_OBJECT
public:
    explicit TNoBuyPriceForm(const QString& dataFolder, QWidget* parent = nullptr);
};

class TStockBelowZeroForm : public ConditionListForm {
    Q_OBJECT
public:
    explicit TStockBelowZeroForm(const QString& dataFolder, QWidget* parent = nullptr);
};

class TListSaleItemsForm : public ConditionListForm {
    Q_OBJECT
public:
    explicit TListSaleItemsForm(const QString& dataFolder, QWidget* parent = nullptr);
};

class TPackagesListForm : public ConditionListForm {
    Q_OBJECT
public:
    explicit TPackagesListForm(const QString& dataFolder, QWidget* parent = nullptr);
};

// What a list hands back: the chosen code (sCode, or CodeHolder of the
// specials list when it closed with OK and bSelected).
struct ConditionResult {
    QString code;
};
ConditionResult runConditionList(const QString& dataFolder, ConditionKind kind, int iCoyCode, QWidget* owner,
                                 bool selectEnabled = true);

} // namespace brindle::stock::forms
