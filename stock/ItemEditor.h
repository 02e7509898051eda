#pragma once
// The item editor TStockMainForm without widgets (stock/forms/
// ItemEditorForm.h shows it): adding a stock item, editing one or viewing
// one, over the stock hub's context and the field map (stock/ItemFieldMap.h).
//
//   ItemEditor ed(hub.context(), {EditorMode::Edit, hub.buttons()...});
//   ed.FormShow();                       // the row loaded, boxes shown or hidden
//   ed.setBox(ItemBox::Retail, "3.50");
//   if (ed.saveAndClose()) close();      // written, or the message and the editor stays
//   ed.FormClose();                      // the publisher list saved when a name was added
//
// The editor holds the boxes' values and what shows, is enabled and is
// captioned; the form mirrors them and hands every user action here.
// Messages and beeps go through platform::dialogs(), today comes from
// platform::appClock().  The extras prompt dialog and the picture chooser
// are asked through the hooks below, so tests script them.
//
// Writes: "Save" in edit mode writes the boxes the user changed since the
// row was loaded, and only those, onto a fresh read of the current row
// under its lock (StockContext::updateCurrentItem): a receipt, a sale, a
// price change or a price-list update another lane made meanwhile stays in
// every other column, and "New stock" adds to the quantity stored then.
// When another lane changed a box the user changed too, nothing is written:
// the editor says which boxes, shows the other lane's values in the boxes
// the user left and keeps the user's own, and a second save writes them.  In add mode the duplicate-code test and the
// insert are one step (appendItemIfNew).  A save that fails says why (the
// box that is not a number, or the table's message) and leaves the editor
// open with its boxes as they were.  The picture tab and the extras prompt
// write at once, apart from "Save".
#include "stock/ItemEditorAids.h"
#include "stock/ItemFieldMap.h"
#include "stock/ItemPicture.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brindle::data {
class Table;
}

namespace brindle::stock {

class StockContext;

enum class EditorMode { Add, Edit, Browse };

// What the hub hands the editor besides its context.
struct EditorSetup {
    EditorMode mode = EditorMode::Browse;
    int iAccess = 0;                    // the logged-on user's access level (1 = manager)
    bool packageItemsVisible = true;    // the hub's "Package items" button shows
    bool optionsVisible = false;        // the hub's "Options settings" button shows
};

namespace EditorText {
inline const QString AddCaption = QStringLiteral("Adding stock item.");
inline const QString EditCaptionPrefix = QStringLiteral("Editing stock item - ");
inline const QString BrowseCaptionPrefix = QStringLiteral("Viewing stock item  - ");
inline const QString LineNotFound = QStringLiteral("Could not find this stock line.");
inline const QString GroupNotFound = QStringLiteral("Could not find this stock group.");
inline const QString SupplierNotFound = QStringLiteral("Supplier code not found.");
inline const QString NoBarCodeToCopy = QStringLiteral("No bar code entered.  Nothing to copy.");
inline const QString DuplicateBarCode = QStringLiteral("This is a duplicated bar code.");
inline const QString LineButtonCaption = QStringLiteral("Line button:");
inline const QString HasOptionsSet = QStringLiteral("Has options set");
inline const QString NotSaved = QStringLiteral("The item was not saved: ");
inline const QString PackageNotRepriced = QStringLiteral("The price of package %1 was not changed: %2");
inline const QString ChangedMeanwhile =
    QStringLiteral("Another lane changed this item while it was open:\n%1\nThe boxes show that lane's values beside "
                   "your changes. Save again to write your changes over them.");
inline const QString PercentDecreaseRange = QStringLiteral("Percent decrease: %1");
} // namespace EditorText

// Which save button was pressed.
enum class SaveButton { SaveAndClose, SaveAndAdd };

class ItemEditor {
public:
    ItemEditor(StockContext& context, const EditorSetup& setup);
    ~ItemEditor();
    ItemEditor(const ItemEditor&) = delete;
    ItemEditor& operator=(const ItemEditor&) = delete;

    // The public fields the hub sets.
    bool bAppending = false;
    bool bEditing = false;
    bool bBrowsing = false;
    int iCoyCode = 0;
    int iAccess = 0;

    QString caption() const { return caption_; }
    ShopKind shop() const { return shop_; }

    // The opening steps (each time the editor is shown).  DataError when
    // the current item can not be read.
    void FormShow();
    // Closing ("Close", "Cancel", the close box): the publisher list is
    // saved when a name was added.  A failure is shown as an error message.
    void FormClose();

    // ---- boxes ----
    const BoxValues& boxes() const { return boxes_; }
    // A value the user typed or ticked; runs the box's change handling (the
    // name lookups, the bar-code check, the publisher mark).  Ticking
    // "On special", choosing a "POS response" and ticking "Extras prompt"
    // go through their own calls below.
    void setBox(ItemBox box, const QVariant& value);
    bool shown(ItemBox box) const { return shown_[size_t(box)]; }
    bool enabled(ItemBox box) const { return enabled_[size_t(box)]; }
    QString caption(ItemBox box) const { return captions_[size_t(box)]; }
    // The box that should have the focus, if the last step asked for one.
    std::optional<ItemBox> focusRequest() const { return focus_; }
    // The same, forgotten once taken (the form moves the focus once).
    std::optional<ItemBox> takeFocusRequest() { return std::exchange(focus_, std::nullopt); }

    // Names shown beside the line, group and supplier boxes.
    QString lineName() const { return lineName_; }
    QString groupName() const { return groupName_; }
    QString supplierName() const { return supplierName_; }

    // ---- buttons and what shows ----
    struct Buttons {
        bool closeVisible = true;         // "Close"
        bool saveAndCloseVisible = true;  // "Save and close"
        bool cancelVisible = true;        // "Cancel"
        bool clearFieldsVisible = true;   // "Clear fields"
        bool saveAndAddVisible = true;    // "Save and add"
        bool checkDigitVisible = false;   // "Barcode check digit"
        bool sameAsBarCodeVisible = true; // "Make Code/PLU the same as the bar code" (add mode)
        bool keepPackagePriceVisible = false;   // "Do not update package price"
        bool pictureTabEnabled = true;
        bool pictureButtonsVisible = true;      // "Load" and "Clear"
        bool detailsEnabled = true;       // the box groups of the first two tabs
        bool publisherButtonVisible = true;     // the publisher lookup beside its box
    };
    const Buttons& buttons() const { return buttons_; }
    bool keepPackagePrice = false;        // "Do not update package price" ticked

    // ---- actions ----
    // Leaving the code box: false when the focus must stay in it.
    bool codeExit();
    // "On special" ticked or unticked by the user.
    void specialClick(bool ticked);
    // A "POS response" chosen.
    void posResponseClick(int choice);
    // A key typed into a number box: false (with the message shown) when
    // it is refused.
    bool numberKey(ItemBox box, QChar key, int caret);
    // "Save and close" / "Save and add": true when the item was written.
    bool save(SaveButton button);
    bool saveAndClose() { return save(SaveButton::SaveAndClose); }
    bool saveAndAdd() { return save(SaveButton::SaveAndAdd); }
    // How many saves wrote an item since the editor opened.
    int itemsWritten() const { return itemsWritten_; }
    // "Clear fields" (add mode).
    void clearFields();
    // "Barcode check digit".
    void checkDigitClick();
    // "Make Code/PLU the same as the bar code".
    void sameAsBarCodeClick();
    // "Extras prompt" ticked or unticked by the user.
    void extrasPromptClick(bool ticked);
    // Results of the lookup buttons: the chosen code (empty or nullopt:
    // nothing chosen).
    void lineChosen(const std::optional<QString>& code);
    void groupChosen(const std::optional<QString>& code);
    void supplierChosen(const std::optional<QString>& code);
    void publisherSupplierChosen(const std::optional<QString>& code);
    void altCodeChosen(const std::optional<QString>& code);

    // ---- picture tab ----
    // The picture shown; null when none.
    const QImage* picture() const;
    // "Load" with the chosen file (empty: none chosen): stored in IMAGELOC
    // at once.  "Clear": IMAGELOC emptied at once.
    void pictureLoad(const QString& chosenPath);
    void pictureClear();

    // ---- publisher list ----
    const PublisherList& publishers() const { return *publishers_; }

    // Hooks.  The extras prompt dialog: given the caption and the text,
    // returns the text on "Save", nullopt on "Cancel ".
    std::function<std::optional<QString>(const QString& caption, const QString& text)> askExtrasPrompt;
    // Told when the mode changed ("Save and add" from edit) or every box
    // was set again.
    std::function<void()> onReloaded;

private:
    int itemsWritten_ = 0;
    void applyMode();
    void loadRow();
    void enterEditState();
    void clearBoxes();
    void applyShopCaptions();
    // Which boxes show, by the field map's modes and show rules.
    void applyShowRules(bool loaded);
    void applySpecialRule();
    void applyKitchenRule();
    void lookUpLine();
    void lookUpGroup();
    void lookUpSupplier();
    void checkBarCode();
    void markPublisher();
    bool writeItem(SaveButton button);
    // After a save refused for another lane's change: the boxes the user
    // left show the row as read now, and that row is the one loaded.
    void showOtherLanesValues(const BoxValues& fresh, const std::vector<ItemBox>& userChanged);
    bool failed(const QString& why);
    QDate today() const;
    void showPicture();
    QString imagesFolder() const;
    data::Table& itemTable();

    StockContext& ctx_;
    EditorSetup setup_;
    QString caption_;
    ShopKind shop_ = ShopKind::Plain;
    BoxValues boxes_;
    BoxValues loaded_;                     // edit: the boxes as the row held them when loaded
    std::array<bool, kItemBoxCount> shown_{};
    std::array<bool, kItemBoxCount> enabled_{};
    std::array<QString, kItemBoxCount> captions_;
    std::optional<ItemBox> focus_;
    Buttons buttons_;
    QString lineName_, groupName_, supplierName_;
    QString lastLineKey_;                  // STKCOY of the line last found
    QString sMatCodeCoy;                   // the item key
    std::vector<PackageUse> packageUses_;  // the packages holding the item
    double dOldAmt = 0;                    // retail when editing began
    QString storedDesc_;                   // MATDESC as stored when loaded
    QString storedImage_;                  // IMAGELOC as stored
    std::unique_ptr<ItemPicture> picture_;
    std::unique_ptr<data::Table> items_;
    std::unique_ptr<PublisherList> publishers_;
    bool publisherChanged_ = false;
    bool publisherKnown_ = true;
    bool loading_ = false;
};

} // namespace brindle::stock
