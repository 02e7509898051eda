#pragma once
// The rules of the company form, without widgets: the company rows in
// company-number order with a current row, the viewing, editing and adding
// modes, the checks and the writing of a save, and the delete check.
//
//   CompanyMaintenance m(dataDir);
//   m.open();                       // adding mode on an empty table
//   m.startEdit();
//   CompanyFormValues v = CompanyFormValues::from(*m.current());
//   v.busName = "Corner Dairy";
//   if (m.save(v) == CompanySaveResult::Saved) ...
//
// A save writes the row in one edit-and-post, so counters that other screens
// raise in the same row meanwhile (the automatic customer code) are kept.
#include "shell/CompanyControl.h"

#include "data/Table.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::shell {

enum class CompanyFormMode { Viewing, Editing, Adding };

// What the company form's boxes hold.
struct CompanyFormValues {
    QString busName;
    QString coyDesc;
    QString address1;
    QString address2;
    QString address3;
    QString sigName;
    QString phoneNo;
    QString faxNo;
    bool recAuto = false;
    bool useMat2 = false;          // "Use checkout scale", written when that box is shown
    bool useTable1 = false;        // "Stock prices exclude tax", written when that box is shown
    bool gstRegistered = false;
    QString gstPercent;            // as typed
    int gstPeriod = 1;             // 1 to 12
    QString gstNumber;             // as stored: "ccc-ccc-ccc", or empty
    QString gstType;               // "I", "P", "H", or empty when no basis is ticked

    // The values a stored row shows.
    static CompanyFormValues from(const CompanyRecord& record);
};

enum class CompanySaveResult {
    Saved,
    NeedsTaxPercent,   // registered without a percent above 0
    NotANumber,        // registered with a percent that is not a number
    NotAllowed,        // not in editing or adding mode
    Failed,            // the row could not be written; the edit was cancelled
};

enum class CompanyDeleteResult {
    Deleted,
    InUse,             // the company has departments or ledger accounts
    NoRow,
    Failed,            // the row could not be deleted
};

class CompanyMaintenance {
public:
    explicit CompanyMaintenance(QString dataDir);

    // Opens the company table and goes to the first row: viewing mode, or
    // adding mode when the table is empty.  Throws data::DataError when the
    // table cannot be opened.
    void open();
    void close();
    bool isOpen() const { return table_.isOpen(); }

    // The optional switches: "Use checkout scale" while WZGlobal.dbf exists,
    // "Stock prices exclude tax" while Receipt.dbf does not.
    bool scaleSwitchShown() const;
    bool stockPricesSwitchShown() const;

    CompanyFormMode mode() const { return mode_; }
    bool canClose() const { return mode_ == CompanyFormMode::Viewing; }

    // The rows in company-number order and the current one.
    int rowCount() const { return int(rows_.size()); }
    int position() const { return pos_; }   // -1 when there is no row
    std::optional<CompanyRecord> current();
    // Navigation, in viewing mode only.
    void first();
    void prior();
    void next();
    void last();

    // Editing mode on the current row; on an empty table adding mode.
    void startEdit();
    // Back to viewing mode, dropping what was typed.
    void cancel();
    CompanySaveResult save(const CompanyFormValues& values);
    // Deletes the current row when the company has no departments and no
    // ledger accounts (viewing mode).
    CompanyDeleteResult deleteCurrent();

    // How long a save or delete waits for another lane's lock on the row
    // before it fails (the table layer's default unless set).
    void setLockWait(int milliseconds) { table_.setLockWait(milliseconds); }

    // The company number a row added now gets: one above the highest stored
    // number, so 1 on an empty table.
    int iCoyNo() const { return iCoyNo_; }
    // The message of the last failed save (the table layer's).
    const QString& lastError() const { return lastError_; }

private:
    void reload(uint32_t keepRecno);
    void write(const CompanyFormValues& values);

    QString dataDir_;
    data::Table table_;
    std::vector<uint32_t> rows_;   // record numbers in company-number order
    int pos_ = -1;
    CompanyFormMode mode_ = CompanyFormMode::Viewing;
    int iCoyNo_ = 1;
    QString lastError_;
};

// Parses a tax percent as typed; empty when it is not a number.
std::optional<double> parsePercent(const QString& text);

} // namespace brindle::shell
