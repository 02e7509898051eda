#pragma once
// The browse, add and edit handling the package, combo and option screens
// share: a list of sub-rows in a grid, one entry box, and a bar whose
// buttons move the screen between browsing, adding and editing.
//
//   class TOptionItemsForm : public SubRowScreen {
//       ... SetControls(), InitFields(), DisplayFields(), GetPackageItems() ...
//   };
//   // at the end of the constructor:
//   openFirstTime();
//   // the bar:
//   void NewButtonClick() { startAdding(); }
//   void SaveButtonClick() { ... if (takeSaved(list_.save(...))) RefreshButtons(); }
//
// The screen keeps its rows (rows_) and Grid; the steps call back into the
// screen's own GetPackageItems, SetControls, InitFields and DisplayFields.
#include "stock/ComponentLists.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QTableWidget;

namespace brindle::stock {

class SubRowScreen : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    bool bHasComponents = false;   // read back by the hub
    bool bModified = false;        // read back by the hub
    bool bBrowsing = true;
    bool bAppending = false;
    bool bEditing = false;

    QTableWidget* Grid = nullptr;

    // The row the grid stands on, if any.
    std::optional<SubRow> currentRow() const;

protected:
    virtual void GetPackageItems(uint32_t keepRecNo, int fallback = 0) = 0;
    virtual void SetControls() = 0;
    virtual void InitFields() = 0;
    virtual void DisplayFields() = 0;

    // The first activation: the list read; an empty one opens in add mode.
    void openFirstTime();
    // The grid's row shown in the boxes while browsing.
    void followGrid();
    // The add button: an empty entry in add mode.
    void startAdding();
    // "Edit": the row the grid stands on in edit mode, keepShown called
    // once its boxes show it; noRows refused when there is none.
    void startEditing(const QString& noRows, const std::function<void()>& keepShown);
    // "Cancel ": back to browsing the row the grid stands on.
    void cancelEntry();
    // The row being edited ("Save" while editing), or nullopt; false when
    // the screen edits and the grid stands on no row (nothing to save).
    bool rowToSave(std::optional<SubRow>& editing) const;
    // A save's outcome: a refusal or failure told (the screen keeps its
    // mode), else the list read again on the saved row, browsing.  True
    // when saved.
    bool takeSaved(const SaveOutcome& s);
    // "Delete"'s question for the row; true when answered yes.
    bool confirmDelete(const SubRow& row) const;
    void refuse(int beeps, const QString& message);

    std::vector<SubRow> rows_;
    bool filling_ = false;   // boxes being filled by the screen, not typed
};

} // namespace brindle::stock
