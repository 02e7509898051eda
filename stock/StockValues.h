#pragma once
// The value rules of the stock tables, written once for every reader: the
// counter, the stock hub, the pickers and every later stock screen.
//
//   if (stock::flagOn(item.matActive)) ...                 // 1 = on
//   if (stock::numberFlagOn(item.warnPer)) ...             // only exactly 1.0
//   bool on = stock::onSpecial(item.warnPer, item.itemDate, item.lastOrd, today);
//   QString key = stock::matCodeCoy("ABCD", 1);            // "ABCD-1"
//   RowLook look = stock::rowLook(item.matActive, item.itemWarn, item.noItems, item.subGroup);
//
// How the tables store their values:
//   - integer flags (MATACTIVE, AUTOLOAD, HASITEMS, NONSTOCK, PROMPT,
//     NOLOYALTY, disptext, GRPSALE) hold 1 or 0 and are on only at 1;
//   - number flags (WARNPER, TOTALSOLD, NO_SOLD) hold 1.0 or 0.0 and are on
//     only at exactly 1.0 (0.5 is off);
//   - an empty date is blank in the file (read as an invalid QDate) or day
//     zero, 30/12/1899; both mean "not set";
//   - a date window (a special, a group sale) holds from its first day to
//     its last day, both included, and is closed while either end is unset;
//   - an item needs reordering when its minimum level ITEMWARN is not 0 and
//     its stock on hand NOITEMS is at or below it;
//   - joined keys put a code and the company number in decimal together
//     with "-": item and stock line code first (ABCD-1, BAR-1), the supplier
//     key company first (2-ACME).
// Nothing here reads a table; the record types and readers are in
// StockRecords.h.
#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

namespace brindle::stock {

// Integer flag columns: on only at 1.
inline bool flagOn(qint64 value) { return value == 1; }
// Number flag columns: on only at exactly 1.0.
inline bool numberFlagOn(double value) { return value == 1.0; }

// A number as the stock screens show an amount or percentage in an entry
// box: "0.00" with the locale's decimal separator and no thousands
// separator (QLocale's default locale).
QString localAmountText(double value);
// A number typed in the locale's notation, by the one reader of typed
// numbers (platform/TypedNumber.h); nullopt for anything else.
std::optional<double> localNumber(const QString& text);

// The key filter of the number boxes of the data-entry screens: nullopt
// when the key may go into the box (text as it is, the caret at caret),
// else the message refusing it.  Accepted: the digits 0 to 9, backspace,
// one decimal separator and one "-" at the start; any other key, a second
// separator or "-" is refused with NumberKeyText::NotANumber, a "-" after
// the start with NumberKeyText::MinusAtStart.
namespace NumberKeyText {
inline const QString NotANumber = QStringLiteral("Not a valid part of a number.");
inline const QString MinusAtStart = QStringLiteral("'-' is only allowed at beginning of number.");
} // namespace NumberKeyText
std::optional<QString> numberKeyRefusal(const QString& text, QChar key, int caret, QChar decimalSeparator);

// Day zero, the date an empty date column may read as.
inline QDate dayZero() { return QDate(1899, 12, 30); }
// False for a blank date and for day zero.
bool dateSet(const QDate& date);

// True when day lies from first to last, both days included; false while
// day, first or last is not set.
bool withinDays(const QDate& day, const QDate& first, const QDate& last);

// An item is on special when WARNPER is 1.0 and today lies from ITEMDATE
// to LAST_ORD, both days included.
bool onSpecial(double warnPer, const QDate& itemDate, const QDate& lastOrd, const QDate& today);

// An item needs reordering when ITEMWARN is not 0 and NOITEMS is at or
// below it.
bool needsReorder(double noItems, double itemWarn);

// MATCODE + "-" + company: the item key MATCODECOY (also the key of an
// item's picture in Imageloc.ini).
QString matCodeCoy(const QString& matCode, int coyCode);
// CNTRLCODE + "-" + company: the stock line key STKCOY of a line and of its
// groups.
QString stkCoy(const QString& lineCode, int coyCode);
// Company + "-" + SUPPCODE: the supplier key SUPPCOY.
QString suppCoy(int coyCode, const QString& suppCode);
// MATCODE + "-" + supplier code: the supplier link STOCKCODE.
QString stockCode(const QString& matCode, const QString& suppCode);

// SUBGROUP values of an item.
namespace ItemKind {
inline const QString Package = QStringLiteral("PACKAGE");   // package, or item with option buttons
inline const QString Combo = QStringLiteral("COMBO");       // combo deal
} // namespace ItemKind

// LINKCODE values: the counter's response to an item.
namespace LinkCode {
inline const QString Weighed = QStringLiteral("SC");
inline const QString Kitchen = QStringLiteral("KITCH");
inline const QString Receipt = QStringLiteral("WZ");
inline const QString NoOrder = QStringLiteral("NO");
inline const QString Kitchen2 = QStringLiteral("KITCH2");
inline const QString Kitchen3 = QStringLiteral("KITCH3");
} // namespace LinkCode

// How an item's row is drawn in the stock lists, tested in this order:
// discontinued (MATACTIVE 0), then, with a minimum level, reorder or
// stocked; without one, a package (SUBGROUP "PACKAGE"), another marked
// item (any other SUBGROUP, in practice "COMBO") or a plain item.
enum class RowLook { Discontinued, Reorder, Stocked, Package, Combo, Plain };
RowLook rowLook(int matActive, double itemWarn, double noItems, const QString& subGroup);

// The colours of the stock windows.
inline const QColor kMoneyGreen(192, 220, 192);
inline const QColor kSkyBlue(166, 202, 240);
inline const QColor kWheat(245, 222, 179);          // the stock windows' background
inline const QColor kPackageColour(173, 255, 47);
inline const QColor kComboColour(240, 230, 140);

struct RowColours {
    QColor background;
    QColor text;
};
// The background and text of a row of that look (not selected).
RowColours rowColours(RowLook look);

} // namespace brindle::stock
