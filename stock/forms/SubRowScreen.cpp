/*
 * Moves a sub-row screen between browsing, adding and editing, and keeps its list, grid and boxes
 * in step. A change of mode sets the mode flags before it calls SetControls, which takes no
 * arguments and has the flags to go by. rows_ and Grid must describe the same list, as the current
 * row is looked up in rows_ by its grid position.
 */
#include "stock/forms/SubRowScreen.h"

#include "platform/Dialogs.h"
#include "stock/forms/SubRowFormParts.h"

#include <QTableWidget>

namespace brindle::stock {

std::optional<SubRow> SubRowScreen::currentRow() const
{
    return forms::gridSubRow(Grid, rows_);
}

void SubRowScreen::openFirstTime()
{
    GetPackageItems(0);
    bHasComponents = !rows_.empty();
    if (rows_.empty()) {
        bBrowsing = false, bAppending = true;
        SetControls();
        InitFields();
    } else {
        SetControls();
        DisplayFields();
    }
}

void SubRowScreen::followGrid()
{
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
        // Outside browsing the boxes hold an entry being typed, which a move of the grid must not
        // overwrite.
        if (bBrowsing && !filling_)
            DisplayFields();
    });
}

void SubRowScreen::startAdding()
{
    bBrowsing = false, bAppending = true, bEditing = false;
    SetControls();
    InitFields();
}

void SubRowScreen::startEditing(const QString& noRows, const std::function<void()>& keepShown)
{
    if (rows_.empty() || !currentRow()) {
        refuse(1, noRows);
        return;
    }
    DisplayFields();
    keepShown();
    bBrowsing = false, bAppending = false, bEditing = true;
    SetControls();
}

void SubRowScreen::cancelEntry()
{
    bBrowsing = true, bAppending = false, bEditing = false;
    SetControls();
    DisplayFields();
}

bool SubRowScreen::rowToSave(std::optional<SubRow>& editing) const
{
    editing = bEditing ? currentRow() : std::nullopt;
    // Adding answers true with editing empty; editing answers true only when a row was found.
    return !bEditing || editing;
}

bool SubRowScreen::takeSaved(const SaveOutcome& s)
{
    if (s.refusal) {
        refuse(s.refusal->beeps, s.refusal->message);
        return false;
    }
    if (s.failed) {
        refuse(1, s.message);   // nothing of it stays written; the screen keeps its mode
        return false;
    }
    bHasComponents = true;
    bModified = true;
    // Browsing is set before the list is read, because followGrid ignores grid moves in the other
    // modes.
    bBrowsing = true, bAppending = false, bEditing = false;
    GetPackageItems(s.recNo);
    SetControls();
    return true;
}

bool SubRowScreen::confirmDelete(const SubRow& row) const
{
    return platform::dialogs().ask(ComponentText::DeleteQuestion.arg(row.itemCode), platform::MessageButtons::YesNo)
           == platform::Answer::Yes;
}

void SubRowScreen::refuse(int beeps, const QString& message)
{
    forms::beepAndTell(beeps, message);
}

} // namespace brindle::stock
