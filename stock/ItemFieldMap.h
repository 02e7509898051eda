#pragma once
// The item editor's boxes as data: one row per box naming its column of
// Materials.DBF, how a stored row is shown in it (load), what is written
// from it (save), the value a new item starts with (add default), the
// modes and conditions it shows in and its captions in the plain, book and
// clothing shops.  The editor (stock/ItemEditor.h), its form and the tests
// all read this one table.
//
//   BoxValues shown = loadBoxes(itemTable, today);           // the row the table is on
//   BoxValues fresh = addDefaults(today);                    // "Clear fields"
//   if (auto bad = unreadableNumber(shown)) ...              // a box that is not a number
//   writeBoxes(itemTable, shown, {SaveMode::Edit, true, 1, today, 10});   // inside edit()/append()
//
// Loading reads the columns through the table's own field readers, so a
// column the start-up upgrade has not added yet reads as 0 or empty.
// Writing sets only the columns the map names for the mode, plus LINENO
// (4) and STOCKCODE (code + "-" + supplier) on every save and COYCODE,
// MATCODE, MATCODECOY, LAST_SOLD and MATACTIVE on an insert; a column the
// table lacks is left out.  Numbers are read in the locale's notation
// (stock::localNumber); writeBoxes throws std::invalid_argument naming the
// box when one is not a number (unreadableNumber finds it first).  "New
// stock" adds to NOITEMS as the table holds it when the row is written, so
// sales other lanes posted meanwhile are kept.
//
// Beside the map sit the small rules of the code box (tidying, the length
// and reserved-code tests with their messages); the number boxes' key
// filter is stock::numberKeyRefusal (stock/StockValues.h).
#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::stock {

// Every box of the editor, tab by tab.
enum class ItemBox {
    // "Stock item details"
    BarCode, Code, BusCode, Line, Group, Description, NewStock, Supplier, InStock, BuyPrice, Trade, Retail,
    Distributor, Unit, OnOrder, Discontinued, IsPackage, NonStock, Author, Publisher, Edition, AltSearch,
    AddDescription,
    // "Item sales details"
    ExtrasPrompt, ExpiresBy, WarnOnDiscount, OnSpecial, PercentDecrease, DollarDecrease, SpecialStarts, Finishes,
    DiscountLimit, PosResponse, OptionalPrices, NoLoyalty, DisplayOnPopup,
    // "Item restocking"
    Replenish, MinLevel, MaxLevel,
};
inline constexpr int kItemBoxCount = int(ItemBox::MaxLevel) + 1;

enum class EditorTab { Details, Sales, Restocking };

// What a box holds: text (QString), a number typed as text (QString), a
// tick (bool), a date (QDate) or one of the "POS response" choices (int,
// -1 for none).
enum class BoxKind { Text, Number, Tick, Date, Choice };

enum class LoadRule {
    AsStored,      // text as stored
    Amount,        // "0.00" in the locale's notation
    Plain,         // the number as stored, plainly
    NewStock,      // "00" whatever is stored
    TickedAt1,     // integer flag: ticked at 1
    TickedAt1_0,   // number flag: ticked at exactly 1.0
    TickedAt0,     // ticked when the integer is 0 (discontinued)
    Package,       // ticked when SUBGROUP is "PACKAGE"
    DateOr,        // the stored date; today + emptyDays when not set
    LinkChoice,    // the choice whose LINKCODE matches; -1 for none
};

enum class SaveRule {
    AsTyped,        // text as typed
    CodeOnInsert,   // trimmed, upper case, insert only
    Number,         // the number
    InsertNumber,   // the number, insert only
    NewStock,       // added to the stored quantity (edit only)
    Flag,           // ticked = 1, else 0
    NumberFlag,     // ticked = 1.0, else 0.0
    Active,         // edit: ticked = 0, else 1; insert: 1
    Package,        // ticked = "PACKAGE"; not ticked = left as it is
    ShopText,       // as typed, only in book or clothing mode
    Date,           // the date
    LinkChoice,     // the choice's value; no choice = left as it is
};

// When a box shows, besides the editor's mode.
enum class ShowRule {
    Always,
    EditManager,        // edit mode at access level 1 ("New stock")
    BookOrClothing,     // author, publisher, edition
    OnSpecial,          // the four special boxes: while "On special" is ticked
    NotOnSpecial,       // discount limit: hidden when the item loads on special
    KitchenChoice,      // "Display item on POS popup": for the three kitchen printers
    PackagesOrOptions,  // "Is a package": while packages or option buttons are in use
};

// The editor's modes as a set of bits.
enum EditorModeBit : unsigned { InAdd = 1, InEdit = 2, InBrowse = 4, InAllModes = 7 };

struct ItemFieldRow {
    ItemBox box;
    EditorTab tab;
    QString column;            // Materials.DBF column
    BoxKind kind;
    LoadRule load;
    SaveRule save;
    QVariant addDefault;       // QString, bool, int (choice) or, for a date, the days from today (int)
    int emptyDays = 0;         // DateOr: the days from today shown for an unset date
    unsigned modes = InAllModes;
    ShowRule show = ShowRule::Always;
    QString caption;
    QString bookCaption;       // empty: as caption
    QString clothingCaption;   // empty: as caption
};

// The field map, in box order (row i describes ItemBox(i)).
const std::vector<ItemFieldRow>& itemFieldMap();
const ItemFieldRow& fieldRow(ItemBox box);

enum class ShopKind { Plain, Book, Clothing };
// A box's caption in that shop.
QString boxCaption(ItemBox box, ShopKind shop);

// "  POS response": the captions of the seven choices and their LINKCODE
// values, in order on screen (choice 2, "Normal", stores a blank).
struct PosChoice {
    QString caption;
    QString linkCode;
};
const std::vector<PosChoice>& posChoices();
// The choice whose value matches the stored LINKCODE (trailing blanks
// dropped); -1 when none does.
int posChoiceOf(const QString& linkCode);
inline constexpr int kNormalChoice = 2;
// Choices 1, 5 and 6: the kitchen printers, which show "Display item on POS popup".
bool kitchenChoice(int choice);

// The values of every box, indexed by ItemBox.
struct BoxValues {
    std::array<QVariant, kItemBoxCount> v;

    QString text(ItemBox b) const { return v[size_t(b)].toString(); }
    bool ticked(ItemBox b) const { return v[size_t(b)].toBool(); }
    QDate date(ItemBox b) const { return v[size_t(b)].toDate(); }
    int choice(ItemBox b) const { return v[size_t(b)].isValid() ? v[size_t(b)].toInt() : -1; }
    void set(ItemBox b, const QVariant& value) { v[size_t(b)] = value; }
};

// A box's value in words, for a message: the text or number as shown,
// "ticked" or "not ticked", the date as dd/MM/yyyy, the choice's caption.
QString boxValueText(const BoxValues& boxes, ItemBox box);

// The boxes of the row the table is on.
BoxValues loadBoxes(const data::Table& items, const QDate& today);
// Every box at its add default.
BoxValues addDefaults(const QDate& today);

// The first number box (of the boxes the mode saves) whose text is not a
// number; nullopt when all are.
enum class SaveMode { Add, Edit };
std::optional<ItemBox> unreadableNumber(const BoxValues& boxes, SaveMode mode);

struct SaveInputs {
    SaveMode mode = SaveMode::Edit;
    bool shopTexts = false;   // book or clothing mode: author, publisher and edition are saved
    int coyCode = 0;
    QDate today;
    // The boxes to write; unset: every box the mode saves.  STOCKCODE
    // follows "Supplier :" (an edit that leaves the supplier writes no
    // STOCKCODE).
    std::optional<std::vector<ItemBox>> only;
};
// The boxes the mode saves whose values differ between before and after:
// what the user changed since the row was loaded.
std::vector<ItemBox> changedBoxes(const BoxValues& before, const BoxValues& after, SaveMode mode);
// Writes the boxes into the row being edited or appended (see above).
// std::invalid_argument naming the box when a number box is not a number;
// data::DataError when the table refuses a value.
void writeBoxes(data::Table& items, const BoxValues& boxes, const SaveInputs& in);

// ---- the code box ----

inline constexpr int kCodeMinLength = 4;
inline constexpr int kCodeMaxLength = 20;

namespace EditorText {
inline const QString CodeTooLong = QStringLiteral("The stock code is longer than 20 characters. Please shorten.");
inline const QString CodeTooShortClose = QStringLiteral("The stock code must be at least four characters!");
inline const QString CodeTooShortAdd = QStringLiteral("The stock code/PLU must be at least four characters!");
inline const QString NoCode = QStringLiteral("Please enter a Code/PLU!");
inline const QString DuplicateCode =
    QStringLiteral("Duplicate Stock, or a reserved (VOUCHER or EXPENSE), code not permitted.");
} // namespace EditorText

// The code as stored: trimmed, the letters a to z in upper case, other
// characters kept.
QString tidyCode(const QString& typed);
// "VOUCHER" and "EXPENSE", which the counter uses on its own lines.
bool reservedCode(const QString& tidied);

} // namespace brindle::stock
