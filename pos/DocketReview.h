#pragma once
// The docket review screen's rules (TSalesReviewForm): which stored dockets
// it lists, its searches by docket number, date text and customer, and the
// choice it hands back to the counter.  pos/forms/DocketReviewForm.h shows
// it; tests drive it directly.
//
//   DocketReview review(dataFolder, coyCode);
//   review.DisplayTransactions();           // the default list, newest first
//   review.setFilter(ReviewFilter::PartPaid);
//   review.searchDate("/03/");
//   std::optional<ReviewChoice> c = review.choose(row);   // "Review (F4)"
//
// Held dockets never show except through the customer search, which lists
// every docket of the customer.  The lists are DocketLists (newest number
// first, read a page at a time through the SLIPNO tag).  The screen only
// reads: no table is changed here.  Table failures throw data::DataError;
// the list shown before stays.
#include "pos/DocketList.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace brindle::pos {

// Messages of the review and held dockets screens, exactly as shown.
namespace ReviewText {
inline const QString ActiveDocket =
    QStringLiteral("The docket you selected is the currently active one.  Cannot review it.");
inline const QString BeingProcessed =
    QStringLiteral("The sales record you selected is being processed.  Cannot review it.");
inline const QString ActiveRecord =
    QStringLiteral("The sales record you selected is the currently active one.  Cannot review it.");
} // namespace ReviewText

// SALETYPE of a loyalty redemption (the sale screen itself never writes it).
inline const QString kLoyaltySaleType = QStringLiteral("LOYALTY");

// The check boxes of the list; the first ticked one decides.
enum class ReviewFilter {
    None,          // every docket with a total
    Interrupted,   // "Display interrupted transactions only": a total, no sale
                   // type, open on no lane (pos/OpenDockets.h)
    Free,          // "Display free sales": sale type FREE
    Loyalty,       // "Display loyalty redemptions": sale type LOYALTY
    PartPaid,      // "Display partially completed transaction only"
};

// Whether the list of the filter holds the docket (of the company).
bool reviewListHolds(ReviewFilter filter, const DocketHeader& h);

// What "Review (F4)" hands back: bSelected, sSalesSlip, sSlipNo and
// bNotProcessed of the screen.
struct ReviewChoice {
    QString sSalesSlip;       // SLIPCOY
    QString sSlipNo;          // SLIPNO as text
    bool bNotProcessed = false;
};

// The docket was never fully paid: no sale type, or a tendered amount 10
// cents or more short of the total (nothing tendered with a sale type counts
// as paid).
// What it still owes (owedCents) from the header, with its "CASH OUT"
// lines' cash-out given; without it, all of the header's cash-out is taken
// as the lines'.
bool notFullyPaid(const DocketHeader& h, qint64 lineCashOutCents);
bool notFullyPaid(const DocketHeader& h);

// A customer's full name by code, and the customer found by the search.
// Customers are the company's rows of Clients.DBF (its COYCODE is text).
class CustomerNames {
public:
    CustomerNames(const QString& dataFolder, int coyCode);
    // FULLNAME of the customer, empty when the code is empty or unknown.
    QString fullName(const QString& cliCode) const;
    // CLICODE of the first customer (in file order) whose first name is
    // first and, when last is not empty, whose last name is last, both
    // compared in capitals; empty when none.
    QString find(const QString& first, const QString& last) const;

private:
    struct Customer {
        QString cliCode, fname, lname;
    };
    std::vector<Customer> customers_;
    QHash<QString, QString> names_;
};

class DocketReview {
public:
    DocketReview(QString dataFolder, int coyCode);
    ~DocketReview();

    // The list as it stands.
    DocketList& list() { return *list_; }
    ReviewFilter filter() const { return filter_; }

    // Loads the list of the ticked box (DisplayTransactions).
    void DisplayTransactions();
    // Ticks one box (unticking the others) or unticks it (None) and reloads.
    void setFilter(ReviewFilter filter);
    // The date box: an empty text reloads the list; any other lists every
    // docket with a total, not held, whose DATESTR holds the text (letter
    // case ignored), whatever box is ticked.
    void searchDate(const QString& text);
    // The time box, as the date box over TIMESTR.  The box's text as shown
    // ("14:0 :  ") counts up to its first blank, without a trailing ":", so
    // the part typed so far narrows the list; nothing typed reloads it.
    void searchTime(const QString& shown);
    // "Go": only with a first name.  The first matching customer's dockets,
    // held and zero ones included; a customer without dockets reloads the
    // list; no customer found leaves the list as it was.  False when the
    // list stayed.
    bool searchCustomer(const QString& first, const QString& last);
    // The docket number box: the row of that docket when it is one of the
    // company's and the list holds it, else nullopt (the selection stays).
    std::optional<int> findSlip(const QString& typed);

    // "Review (F4)": nullopt (with a beep and ReviewText::ActiveDocket) for a
    // docket whose total is 0.
    static std::optional<ReviewChoice> choose(const DocketHeader& h);
    // The F4 key: nullopt with ReviewText::BeingProcessed (no beep) for a
    // total of 0; otherwise the button's choice.
    static std::optional<ReviewChoice> chooseByKey(const DocketHeader& h);

    // The looked-up columns.
    QString cashierName(const QString& cashier) const;
    QString customerName(const QString& cliCode) const { return customers_.fullName(cliCode); }

private:
    void load(DocketList::Match match);

    QString dataFolder_;
    int coyCode_;
    ReviewFilter filter_ = ReviewFilter::None;
    CustomerNames customers_;
    QHash<int, QString> cashiers_;
    std::unique_ptr<DocketList> list_;
};

// The docket number box of both screens: when the typed number is that of
// one of the company's dockets (looked up through the SLIPNO tag), the row
// of the list that holds it; nullopt for empty text, a text that is no
// number, an unknown docket or one the list does not hold.
std::optional<int> findDocketRow(const QString& dataFolder, int coyCode, DocketList& list, const QString& typed);

} // namespace brindle::pos
