#pragma once
// The company control record (JXCntrl.DBF, one row per company) and the
// company's departments (JXCoy.DBF), read through plain values.
//
//   CompanyControl control(paths().dataDir());
//   auto coy = control.activeCompany();          // first row in COYCODE order
//   if (!coy || !coy->isSetUp()) ...              // run the company form
//   QString title = coy->busName;
//   int iCoyCode = coy->coyCode;
//
// Switches are stored as integers 1 and 0; a switch reads true when its
// column holds 1.  The checkout scale switch USEMAT2 is read both ways: the
// company form ticks its box when it is not 0, the sale screen and the
// settings form use the scale only when it is 1.
// Every failure to open or read a table throws data::DataError.
#include <QString>

#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::shell {

// The business name of a company row that has not been set up yet.
inline const QString kCompanyNotSetUpName = QStringLiteral("Name");
// The company control table.
inline const QString kCompanyTable = QStringLiteral("JXCntrl.DBF");

struct CompanyRecord {
    int coyCode = 0;             // COYCODE
    QString busCode;             // BUSCODE
    QString busName;             // BUSNAME: the business name; "Name" = not set up
    QString coyDesc;             // COYDESC
    QString address1;            // ADDRESS1
    QString address2;            // ADDRESS2
    QString address3;            // ADDRESS3
    QString phoneNo;             // PHONENO
    QString faxNo;               // FAXNO
    QString sigName;             // SIGNAME: e-mail address or web site
    bool gstEnabled = false;     // GSTENABLED: registered for GST
    double gstPercent = 0;       // GSTPERCENT
    QString gstNumber;           // GSTNUMBER as typed ("ccc-ccc-ccc")
    QString gstType;             // GSTTYPE: "I" invoice, "P" payment, "H" hybrid basis
    int gstPeriod = 0;           // GSTPERIOD: return period in months
    bool gstExcl = false;        // GSTEXCL: prices exclusive of GST
    bool secondMonitor = false;  // PAYMENT: second monitor as customer display
    double splitNo = 0;          // SPLITNO: loyalty points switch (0 = yes, 1 = no)
    bool recAuto = false;        // RECAUTO: offer a system save at shutdown
    bool linkDepts = false;      // LINKDEPTS: free sales, gifts and exchanges allowed
    double schedTabNo = 0;       // SCHEDTABNO: last automatic customer code
    bool budgetOn = false;       // BUDGETON
    bool useTable1 = false;      // USETABLE1: stock prices exclude tax
    bool useTable2 = false;      // USETABLE2: automatic numeric customer codes
    bool useDiTbl1 = false;      // USEDITBL1: default receipt message offered at logon
    bool useDiTbl2 = false;      // USEDITBL2: receipts leave out the cashier line
    bool useMat1 = false;        // USEMAT1: customer bookings
    bool useMat2 = false;        // USEMAT2 not 0: the company form's "Use checkout scale" ticked
    bool checkoutScaleOn = false; // USEMAT2 = 1: the sale screen and settings form use the scale
    double lastInv = 0;          // LASTINV
    QString country;             // COUNTRY

    // False while the business name is still "Name".
    bool isSetUp() const { return busName != kCompanyNotSetUpName; }
};

struct Department {
    int coyCode = 0;             // COYCODE
    QString deptCode;            // DEPTCODE
    QString busName;             // BUSNAME: the department's name
    QString phoneNo;             // PHONENO
    bool gstEnabled = false;     // GSTENABLED: registered for GST
    QString linkCode;            // LINKCODE
};

// The company switches the settings form keeps in the company row.
struct CompanySettingsSwitches {
    double splitNo = 0;              // SPLITNO
    bool useDiTbl1 = false;          // USEDITBL1
    bool useDiTbl2 = false;          // USEDITBL2
    bool linkDepts = false;          // LINKDEPTS
    bool secondMonitor = false;      // PAYMENT
    std::optional<bool> useMat1;     // USEMAT1, written only when given
};

class CompanyControl {
public:
    explicit CompanyControl(QString dataDir);

    const QString& dataDir() const { return dataDir_; }

    // The company of the run: the first row in company-number order (of two
    // rows with one number, the earlier in the file).  Empty when the table
    // has no row.
    std::optional<CompanyRecord> activeCompany() const;
    // The row of one company; empty when there is none.
    std::optional<CompanyRecord> company(int coyCode) const;
    // The company's business name, for a caption or a request; empty when
    // the company has no row or the table cannot be read.
    QString businessName(int coyCode) const;
    // Every company row in company-number order.
    std::vector<CompanyRecord> companies() const;

    // The company's departments in file order.
    std::vector<Department> departments(int coyCode) const;
    // The company's department whose code is exactly deptCode (letter case
    // and blanks count; the stored code's trailing blanks do not).
    std::optional<Department> department(int coyCode, const QString& deptCode) const;

    // Whether the company has a department, or a ledger account in
    // JXAccDet.DBF (whose company column is text); a missing table has none.
    bool hasDepartments(int coyCode) const;
    bool hasLedgerAccounts(int coyCode) const;

    // Writes the settings form's switches into the company's row in one
    // edit-and-post.  False, with the edit cancelled, when the row is missing
    // or the post fails (another lane holding the row, a write error).
    bool writeSettingsSwitches(int coyCode, const CompanySettingsSwitches& switches) const;

private:
    QString dataDir_;
};

// The company row the table is on.
CompanyRecord readCompanyRecord(data::Table& table);
Department readDepartment(data::Table& table);

// The receipt message offered at cashier logon when the company offers the
// default message: the business name, a blank and "thanks you, please call
// again.".
QString defaultReceiptMessage(const CompanyRecord& company);
// What the logon dialog pre-fills: with USEDITBL1 on, the message kept from
// the previous logon when there is one, else the default message; with it
// off, nothing.
QString receiptMessageAtLogon(const CompanyRecord& company, const QString& previousMessage);

} // namespace brindle::shell
