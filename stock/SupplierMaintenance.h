#pragma once
// Supplier maintenance TAddEditSuppForm without widgets (stock/forms/
// SupplierForms.h shows it): browsing the company's suppliers, adding,
// editing and deleting one, and the two search boxes.
//
//   SupplierMaintenance m(dataFolder);
//   m.iCoyCode = 1;
//   m.FormActivate();               // browse, the first supplier shown
//   m.AddClick();                   // boxes cleared, "Save F4" off
//   m.codeChanged("ACME");          // "Save F4" on unless ACME exists
//   m.boxes.busName = "Acme Ltd";
//   m.SaveClick();                  // browse, ACME shown, bUpDated set
//
// The boxes are the public field boxes, which the form copies from its
// widgets before a command and back after it.  An add goes through
// appendSupplierIfNew (StockCodes.h: the duplicate test on the trimmed
// code and the append in one locked step), an edit locks the row and reads
// it again before it writes, and a delete asks first and is refused while
// Creditors.DBF holds an invoice of the supplier's whole key.  Messages go
// through platform::dialogs(); a table failure shows the table's message
// and leaves the screen in its mode.
#include "stock/ListedRows.h"
#include "stock/Navigator.h"
#include "stock/StockCodes.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brindle::stock {

enum class SupplierMode { Browse, Adding, Editing };

namespace SupplierText {
inline const QString CaptionPrefix = QStringLiteral("Operating on suppliers to : ");
inline const QString Duplicate = QStringLiteral("Duplicate Supplier code! Not permitted.");
inline const QString NeedName = QStringLiteral("You must include a name for the supplier!");
inline const QString NothingToDelete = QStringLiteral("No supplier record to delete.");
inline const QString HasInvoices = QStringLiteral("Supplier has invoices, cannot delete... archive first!");
inline const QString CannotClose = QStringLiteral("Cannot close... save or cancel!");
inline const QString CodeHint = QStringLiteral("Unique code - maximum length 10 characters");
} // namespace SupplierText

class SupplierMaintenance {
public:
    explicit SupplierMaintenance(QString dataFolder);
    ~SupplierMaintenance();

    // Public fields.
    int iCoyCode = 0;
    QString sSuppCoy;        // a supplier to show first; empty: the first one
    bool bUpDated = false;   // a supplier was saved

    // Opening: browse mode, the company's suppliers in COYNO order.
    void FormActivate();
    QString caption() const { return caption_; }

    SupplierMode mode() const { return mode_; }
    bool browsing() const { return mode_ == SupplierMode::Browse; }
    // What can be pressed or typed in now.
    bool boxesEnabled() const { return !browsing(); }
    bool codeEnabled() const { return mode_ == SupplierMode::Adding; }
    bool browseControlsEnabled() const { return browsing(); }   // Add, Edit, Delete, navigator, search
    bool saveEnabled() const { return !browsing() && saveAllowed_; }
    bool cancelEnabled() const { return !browsing(); }

    // The boxes (code included).
    SupplierValues boxes;

    // The company's suppliers and the one shown.
    int rowCount() const { return rows_.count(); }
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    void move(NavMove m) { setCurrentRow(movedRow(current_, rows_.count(), m)); }
    // The supplier shown, as last read; nullopt when none.
    const std::optional<Supplier>& shown() const { return shown_; }

    void AddClick();
    void EditClick();
    // Each change of the code box while adding.
    void codeChanged(const QString& code);
    void SaveClick();
    void CancelClick();
    void DeleteClick();
    // The "  Search  " boxes (browse mode, each change of a non-empty box):
    // the first supplier found is shown.
    void searchByCode(const QString& text);
    void searchByName(const QString& text);
    // "Exit" and the window's closing: refused while adding or editing
    // (a beep and the error box).
    bool canClose() const;

    std::function<void()> onListChanged;

private:
    void readList(uint32_t keep);
    void showRow();
    void browse();
    void search(const QString& condition, const QString& param, const QString& text);

    QString dataFolder_;
    QString caption_;
    SupplierMode mode_ = SupplierMode::Browse;
    bool saveAllowed_ = false;
    ListQueries queries_;
    ListedRows<Supplier> rows_;
    int current_ = -1;
    std::optional<Supplier> shown_;
};

// The boxes of a supplier as stored.
SupplierValues supplierBoxes(const Supplier& s);

} // namespace brindle::stock
