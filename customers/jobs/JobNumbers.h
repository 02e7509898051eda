#pragma once
// The rules of a job card's numbers and keys, as pure functions: the
// successor of a customer's last job number, the job code and the keys
// built from it, the job bar code with its check digit, and which contact a
// job shows through its link row.
//
//   QString n = nextJobNumber("4");                     // "5"
//   QString code = jobCode("SMITH", n);                 // "SMITH-5"
//   QString link = jobLink(code, 1);                    // "SMITH-5-1-0"
//   std::mt19937 random(seed);
//   QString bar = drawJobBarCode(random);               // 13 digits, a valid EAN-13
//
// Job numbers count like a counter over digits and letters: the last
// character goes up by one, and a "9" becomes "0" and a "Z" becomes "A"
// carrying one into the character before it; a carry out of the first
// character puts "1" (for a digit) or "A" (for a letter) in front.  So
// "9" gives "10", "Z" "AA", "99" "100", "AZ" "BA", "19" "20", "A9" "B0",
// "EZ" "FA", "109" "110".  Lower-case letters count the same way within
// a to z.  Any other character is replaced by the one with the next
// character code, without a carry.  An empty number gives "1".
//
// Job bar codes: a drawn integer n with kBarCodeDrawLow <= n <
// kBarCodeDrawHigh is multiplied by 1000 in 32-bit arithmetic (wrapping
// round), made positive, written in decimal, filled with zeros at the end
// to 12 digits, and given its GS1 modulo-10 check digit (GetModulo10): the
// result is always a valid EAN-13 number.
#include <QString>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace brindle::customers::jobs {

// The next job number after last (trimmed).
QString nextJobNumber(const QString& last);
// JOBNO: the customer's code (trimmed), "-" and the number.
QString jobCode(const QString& cliCode, const QString& number);
// CLIJOBLINK: the job code, "-", the company number, "-0".
QString jobLink(const QString& jobNo, int coyCode);
// LINKCODE: the company number and "-0".
QString jobLinkCode(int coyCode);
// JXInvCon.DBF INVCLIENT: the job code, "-" and the customer code the job
// card screen was opened for (empty when it was opened without one).
QString jobInvClient(const QString& jobNo, const QString& openedFor);

// The GS1 modulo-10 check digit of a text of digits: from the right, the
// digits in odd places count three times, those in even places once, and
// the check digit brings the sum up to a multiple of 10.  -1 when the text
// is empty or holds anything but digits.
int GetModulo10(const QString& digits);

inline constexpr int32_t kBarCodeDrawLow = -1076661305;
inline constexpr int32_t kBarCodeDrawHigh = 333404103;   // not drawn itself

// The bar code of one draw (kBarCodeDrawLow <= n < kBarCodeDrawHigh).
QString jobBarCodeOf(int32_t n);
// A fresh bar code from the generator (uniform over the draws).
QString drawJobBarCode(std::mt19937& random);

// The contact a job shows, from its link row in JXInvCon.DBF and the
// customer's contacts.
struct JobContactLinkRow {
    QString conCode;    // CONCODE
};
struct ContactOfJob {
    QString contCode;   // CONTCODE
    QString firstName;
    QString lastName;
};
struct ShownJobContact {
    QString name;          // FIRSTNAME, a blank, LASTNAME; empty for none
    QString contCode;      // the linked contact; empty for none
    bool dropLink = false; // the row names a contact that is gone: delete it
};
ShownJobContact shownJobContact(const std::optional<JobContactLinkRow>& link,
                                const std::vector<ContactOfJob>& contacts);
// The name a contact shows as on a job card.
QString jobContactName(const QString& firstName, const QString& lastName);

} // namespace brindle::customers::jobs
