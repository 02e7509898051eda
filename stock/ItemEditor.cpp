#include "stock/ItemEditor.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TypedNumber.h"
#include "stock/StockContext.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace brindle::stock {

using data::Table;

namespace {

void twoBeeps()
{
    platform::dialogs().beep();
    platform::dialogs().beep();
}

} // namespace

ItemEditor::ItemEditor(StockContext& context, const EditorSetup& setup)
    : bAppending(setup.mode == EditorMode::Add), bEditing(setup.mode == EditorMode::Edit),
      bBrowsing(setup.mode == EditorMode::Browse), iCoyCode(context.coyCode()), iAccess(setup.iAccess), ctx_(context),
      setup_(setup), publishers_(std::make_unique<PublisherList>())
{
    shown_.fill(true);
    enabled_.fill(true);
}

ItemEditor::~ItemEditor() = default;

QDate ItemEditor::today() const
{
    return platform::appClock().today();
}

// ---- opening ----

void ItemEditor::FormShow()
{
    const StockModes& modes = ctx_.modes();
    shop_ = modes.bHasBooks ? ShopKind::Book : modes.bClothing ? ShopKind::Clothing : ShopKind::Plain;
    buttons_ = Buttons{};
    buttons_.checkDigitVisible = false;
    buttons_.keepPackagePriceVisible = false;
    packageUses_.clear();
    sMatCodeCoy.clear();
    dOldAmt = 0;
    keepPackagePrice = false;
    focus_.reset();
    picture_.reset();
    if (shop_ == ShopKind::Book)
        *publishers_ = PublisherList::read(ctx_.dataFolder());
    applyMode();
}

void ItemEditor::applyMode()
{
    shown_.fill(true);
    enabled_.fill(true);
    if (bAppending) {
        caption_ = EditorText::AddCaption;
        buttons_.cancelVisible = false;
        buttons_.clearFieldsVisible = true;
        buttons_.pictureTabEnabled = false;
        buttons_.pictureButtonsVisible = false;
        buttons_.sameAsBarCodeVisible = true;
        clearBoxes();
        return;
    }
    buttons_.sameAsBarCodeVisible = false;
    buttons_.clearFieldsVisible = false;
    buttons_.pictureButtonsVisible = true;
    loadRow();
    if (bBrowsing) {
        caption_ = EditorText::BrowseCaptionPrefix + boxes_.text(ItemBox::Description);
        buttons_.closeVisible = false;
        buttons_.saveAndCloseVisible = false;
        buttons_.saveAndAddVisible = false;
        buttons_.detailsEnabled = false;
        for (const ItemFieldRow& r : itemFieldMap())
            if (r.tab != EditorTab::Restocking)
                enabled_[size_t(r.box)] = false;
    } else {
        caption_ = EditorText::EditCaptionPrefix + boxes_.text(ItemBox::Description);
        buttons_.cancelVisible = false;
        enterEditState();
    }
    showPicture();
}

void ItemEditor::loadRow()
{
    Table& t = itemTable();
    t.setOrder(QStringLiteral("MATCODECOY"));
    if (ctx_.currentKey().isEmpty() || !t.seek({ctx_.currentKey()}))
        throw data::DataError("The item " + ctx_.currentKey().toStdString() + " is no longer in the item table.");
    loading_ = true;
    boxes_ = loadBoxes(t, today());
    loaded_ = boxes_;
    loading_ = false;
    storedDesc_ = t.field(QStringLiteral("MATDESC")).asString();
    storedImage_ = t.field(QStringLiteral("IMAGELOC")).asString();
    sMatCodeCoy = matCodeCoy(t.field(QStringLiteral("MATCODE")).asString(), iCoyCode);

    applyShopCaptions();
    applyShowRules(true);
    // "Is a package": with packages, or with option buttons in their place;
    // without either the box is hidden, disabled and not ticked.
    if (!shown_[size_t(ItemBox::IsPackage)]) {
        enabled_[size_t(ItemBox::IsPackage)] = false;
        boxes_.set(ItemBox::IsPackage, false);
    }
    lookUpLine();
    lookUpGroup();
    lookUpSupplier();
}

void ItemEditor::enterEditState()
{
    boxes_.set(ItemBox::NewStock, QStringLiteral("00"));
    enabled_[size_t(ItemBox::Code)] = false;
    enabled_[size_t(ItemBox::InStock)] = false;
    enabled_[size_t(ItemBox::IsPackage)] = shown_[size_t(ItemBox::IsPackage)];
    if (setup_.packageItemsVisible) {
        packageUses_ = packagesHolding(ctx_.records(), iCoyCode, boxes_.text(ItemBox::Code));
        if (!packageUses_.empty()) {
            dOldAmt = localNumber(boxes_.text(ItemBox::Retail)).value_or(0);
            buttons_.keepPackagePriceVisible = true;
        }
    }
    focus_ = ItemBox::Description;
}

void ItemEditor::clearBoxes()
{
    loading_ = true;
    boxes_ = addDefaults(today());
    loading_ = false;
    applyShopCaptions();
    applyShowRules(false);
    enabled_[size_t(ItemBox::IsPackage)] = true;
    enabled_[size_t(ItemBox::Code)] = true;
    enabled_[size_t(ItemBox::InStock)] = true;
    lineName_.clear();
    groupName_.clear();
    supplierName_.clear();
    lastLineKey_.clear();
    publisherChanged_ = false;
    publisherKnown_ = true;
    buttons_.checkDigitVisible = false;
    focus_ = ItemBox::BarCode;
}

void ItemEditor::applyShopCaptions()
{
    for (const ItemFieldRow& r : itemFieldMap())
        captions_[size_t(r.box)] = boxCaption(r.box, shop_);
    if (!setup_.packageItemsVisible && setup_.optionsVisible) {
        captions_[size_t(ItemBox::Line)] = EditorText::LineButtonCaption;
        captions_[size_t(ItemBox::IsPackage)] = EditorText::HasOptionsSet;
    }
    buttons_.publisherButtonVisible = shop_ != ShopKind::Plain;
}

void ItemEditor::applyShowRules(bool loaded)
{
    const unsigned mode = bAppending ? InAdd : bEditing ? InEdit : InBrowse;
    const bool special = boxes_.ticked(ItemBox::OnSpecial);
    for (const ItemFieldRow& r : itemFieldMap()) {
        bool show = true;
        switch (r.show) {
        case ShowRule::Always:
            break;
        case ShowRule::EditManager:
            show = iAccess == 1;
            break;
        case ShowRule::BookOrClothing:
            show = shop_ != ShopKind::Plain;
            break;
        case ShowRule::OnSpecial:
            show = special;
            break;
        case ShowRule::NotOnSpecial:
            // Set when a row is loaded; a new item starts without it.
            show = loaded && !special;
            break;
        case ShowRule::KitchenChoice:
            show = kitchenChoice(boxes_.choice(ItemBox::PosResponse));
            break;
        case ShowRule::PackagesOrOptions:
            show = setup_.packageItemsVisible || setup_.optionsVisible;
            break;
        }
        shown_[size_t(r.box)] = show && (r.modes & mode) != 0;
    }
}

void ItemEditor::applySpecialRule()
{
    const bool on = boxes_.ticked(ItemBox::OnSpecial);
    for (const ItemFieldRow& r : itemFieldMap())
        if (r.show == ShowRule::OnSpecial)
            shown_[size_t(r.box)] = on;
}

void ItemEditor::applyKitchenRule()
{
    shown_[size_t(ItemBox::DisplayOnPopup)] = kitchenChoice(boxes_.choice(ItemBox::PosResponse));
}

// ---- boxes ----

void ItemEditor::setBox(ItemBox box, const QVariant& value)
{
    boxes_.set(box, value);
    if (loading_)
        return;
    switch (box) {
    case ItemBox::Line:
        lookUpLine();
        break;
    case ItemBox::Group:
        lookUpGroup();
        break;
    case ItemBox::Supplier:
        lookUpSupplier();
        break;
    case ItemBox::BarCode:
        checkBarCode();
        break;
    case ItemBox::Publisher:
        markPublisher();
        break;
    default:
        break;
    }
}

void ItemEditor::lookUpLine()
{
    const QString code = boxes_.text(ItemBox::Line);
    if (code.isEmpty()) {
        lineName_.clear();
        return;
    }
    try {
        const QString key = stkCoy(code, iCoyCode);
        if (const std::optional<StockLine> line = ctx_.records().stockLine(key)) {
            lineName_ = line->stkDesc;
            lastLineKey_ = key;
        } else {
            lineName_ = EditorText::LineNotFound;
        }
    } catch (const std::exception& e) {
        lineName_ = QString::fromUtf8(e.what());
    }
}

void ItemEditor::lookUpGroup()
{
    const QString code = boxes_.text(ItemBox::Group);
    if (code.isEmpty()) {
        groupName_.clear();
        return;
    }
    groupName_ = EditorText::GroupNotFound;
    if (lastLineKey_.isEmpty())
        return;
    try {
        for (const StockGroup& g : ctx_.records().groupsOfLine(lastLineKey_))
            if (g.stkGrp == code) {
                groupName_ = g.grpDesc;
                return;
            }
    } catch (const std::exception& e) {
        groupName_ = QString::fromUtf8(e.what());
    }
}

void ItemEditor::lookUpSupplier()
{
    const QString code = boxes_.text(ItemBox::Supplier);
    if (code.isEmpty()) {
        supplierName_.clear();
        return;
    }
    try {
        const std::optional<Supplier> s = ctx_.records().supplier(suppCoy(iCoyCode, code));
        supplierName_ = s ? s->busName : EditorText::SupplierNotFound;
    } catch (const std::exception& e) {
        supplierName_ = QString::fromUtf8(e.what());
    }
}

void ItemEditor::checkBarCode()
{
    if (bBrowsing)
        return;
    const QString code = boxes_.text(ItemBox::BarCode);
    bool duplicate = false;
    try {
        duplicate = barCodeTaken(itemTable(), iCoyCode, code, bEditing ? sMatCodeCoy : QString());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    if (duplicate) {
        twoBeeps();
        platform::dialogs().showMessage(EditorText::DuplicateBarCode);
        buttons_.checkDigitVisible = false;
        return;
    }
    buttons_.checkDigitVisible = checkDigitApplies(code);
}

void ItemEditor::markPublisher()
{
    if (bBrowsing || shop_ != ShopKind::Book)
        return;
    publisherChanged_ = true;
    // Compared exactly with the names of the list; an empty list takes the
    // first name typed.
    publisherKnown_ = publishers_->contains(boxes_.text(ItemBox::Publisher));
}

// ---- actions ----

bool ItemEditor::codeExit()
{
    const QString typed = boxes_.text(ItemBox::Code);
    if (typed.isEmpty())
        return true;
    const QString code = tidyCode(typed);
    if (bAppending && code.size() > kCodeMaxLength) {
        twoBeeps();
        platform::dialogs().showMessage(EditorText::CodeTooLong);
        focus_ = ItemBox::Code;
        return false;
    }
    boxes_.set(ItemBox::Code, code);
    return true;
}

void ItemEditor::specialClick(bool ticked)
{
    boxes_.set(ItemBox::OnSpecial, ticked);
    if (ticked && !bBrowsing) {
        boxes_.set(ItemBox::SpecialStarts, today().addDays(1));
        boxes_.set(ItemBox::Finishes, today().addDays(5));
    }
    applySpecialRule();
}

void ItemEditor::posResponseClick(int choice)
{
    boxes_.set(ItemBox::PosResponse, choice);
    applyKitchenRule();
}

bool ItemEditor::numberKey(ItemBox box, QChar key, int caret)
{
    const QString sep = QLocale().decimalPoint();
    const std::optional<QString> refusal =
        numberKeyRefusal(boxes_.text(box), key, caret, sep.isEmpty() ? QLatin1Char('.') : sep.front());
    if (refusal)
        platform::dialogs().showMessage(*refusal);
    return !refusal;
}

bool ItemEditor::failed(const QString& why)
{
    platform::dialogs().beep();
    platform::dialogs().error(EditorText::NotSaved + why);
    return false;
}

bool ItemEditor::save(SaveButton button)
{
    if (bBrowsing)
        return false;
    const QString code = bAppending ? tidyCode(boxes_.text(ItemBox::Code)) : boxes_.text(ItemBox::Code);
    if (bAppending && code.size() < kCodeMinLength) {
        twoBeeps();
        platform::dialogs().showMessage(button == SaveButton::SaveAndClose ? EditorText::CodeTooShortClose
                                                                           : EditorText::CodeTooShortAdd);
        focus_ = ItemBox::Code;
        return false;
    }
    if (code.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().warning(EditorText::NoCode);
        return false;
    }
    if (bAppending && code.size() > kCodeMaxLength) {
        twoBeeps();
        platform::dialogs().showMessage(EditorText::CodeTooLong);
        focus_ = ItemBox::Code;
        return false;
    }
    if (bAppending && reservedCode(code)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(EditorText::DuplicateCode);
        return false;
    }
    if (const std::optional<ItemBox> bad = unreadableNumber(boxes_, bAppending ? SaveMode::Add : SaveMode::Edit)) {
        focus_ = *bad;
        return failed(QStringLiteral("\"%1\" in the box \"%2\" is not a number.")
                          .arg(boxes_.text(*bad), caption(*bad).trimmed()));
    }
    // The special takes 0 to 100 % off the price; more would sell below nothing.
    if (boxes_.ticked(ItemBox::OnSpecial)) {
        const platform::TypedNumber percent =
            platform::readTypedNumber(boxes_.text(ItemBox::PercentDecrease), platform::NumberRange::between(0, 100));
        if (!percent.ok()) {
            focus_ = ItemBox::PercentDecrease;
            platform::dialogs().beep();
            platform::dialogs().showMessage(EditorText::PercentDecreaseRange.arg(percent.message));
            return false;
        }
    }
    if (!writeItem(button))
        return false;
    ++itemsWritten_;

    // After the post: the publisher list, the packages holding the item.
    if (shop_ == ShopKind::Book) {
        const QString name = boxes_.text(ItemBox::Publisher);
        if (!publisherKnown_ && publisherChanged_ && !name.isEmpty())
            publishers_->add(name);
        publisherKnown_ = true;
    }
    if (bEditing && !keepPackagePrice && !packageUses_.empty()) {
        const double newPrice = localNumber(boxes_.text(ItemBox::Retail)).value_or(dOldAmt);
        for (const RepriceFailure& f : repricePackages(ctx_.records(), iCoyCode, packageUses_, dOldAmt, newPrice))
            platform::dialogs().error(EditorText::PackageNotRepriced.arg(f.packageCode, f.why));
        dOldAmt = newPrice;
    }
    if (!bAppending) {
        // A saved item is a piece of work done: on the disk before the
        // editor says so.  The row, its keys and memo blocks when they
        // changed, and the packages re-priced with it were written through
        // the item records' table: one flush for the whole save.
        try {
            ctx_.records().flushItemChanges();
        } catch (const std::exception& e) {
            return failed(QString::fromUtf8(e.what()));
        }
    }
    if (button == SaveButton::SaveAndAdd) {
        bEditing = false;
        bAppending = true;
        packageUses_.clear();
        buttons_.keepPackagePriceVisible = false;
        applyMode();
        if (onReloaded)
            onReloaded();
    }
    return true;
}

bool ItemEditor::writeItem(SaveButton)
{
    SaveInputs in;
    in.mode = bAppending ? SaveMode::Add : SaveMode::Edit;
    in.shopTexts = shop_ != ShopKind::Plain;
    in.coyCode = iCoyCode;
    in.today = today();
    try {
        if (bAppending) {
            const QString code = tidyCode(boxes_.text(ItemBox::Code));
            const AddResult r = appendItemIfNew(ctx_.dataFolder(), iCoyCode, code,
                                                [&](Table& t) { writeBoxes(t, boxes_, in); });
            if (r.outcome == AddOutcome::Duplicate) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(EditorText::DuplicateCode);
                return false;
            }
            ctx_.setCurrentKey(matCodeCoy(code, iCoyCode));
        } else {
            const std::vector<ItemBox> changed = changedBoxes(loaded_, boxes_, SaveMode::Edit);
            in.only = changed;
            // The row as it is now, under its lock: a box the user changed
            // that another lane changed too is not written over unseen.
            std::vector<ItemBox> clashes;
            BoxValues fresh;
            ctx_.updateCurrentItem([&](Table& t) {
                fresh = loadBoxes(t, today());
                for (ItemBox b : changed)
                    if (b != ItemBox::NewStock && fresh.v[size_t(b)] != loaded_.v[size_t(b)])
                        clashes.push_back(b);
                if (clashes.empty()) {
                    writeBoxes(t, boxes_, in);
                    fresh = loadBoxes(t, today());
                }
            });
            if (!clashes.empty()) {
                showOtherLanesValues(fresh, changed);
                QStringList named;
                for (ItemBox b : clashes)
                    named << QStringLiteral("\"%1\" is now %2")
                                 .arg(caption(b).trimmed(), boxValueText(fresh, b));
                platform::dialogs().beep();
                platform::dialogs().warning(EditorText::ChangedMeanwhile.arg(named.join(QLatin1Char('\n'))));
                return false;
            }
            loaded_ = fresh;
            boxes_.set(ItemBox::NewStock, QStringLiteral("00"));
        }
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    return true;
}

void ItemEditor::showOtherLanesValues(const BoxValues& fresh, const std::vector<ItemBox>& userChanged)
{
    for (const ItemFieldRow& r : itemFieldMap()) {
        const size_t b = size_t(r.box);
        const bool mine = std::find(userChanged.begin(), userChanged.end(), r.box) != userChanged.end();
        if (!mine && fresh.v[b] != loaded_.v[b])
            boxes_.v[b] = fresh.v[b];
    }
    loaded_ = fresh;
    if (onReloaded)
        onReloaded();
}

void ItemEditor::clearFields()
{
    if (!bAppending)
        return;
    clearBoxes();
}

void ItemEditor::checkDigitClick()
{
    const QString code = boxes_.text(ItemBox::BarCode);
    if (const std::optional<int> digit = ean13CheckDigit(code))
        setBox(ItemBox::BarCode, code + QString::number(*digit));
}

void ItemEditor::sameAsBarCodeClick()
{
    if (!bAppending)
        return;
    const QString bar = boxes_.text(ItemBox::BarCode);
    if (bar.isEmpty()) {
        twoBeeps();
        platform::dialogs().showMessage(EditorText::NoBarCodeToCopy);
        return;
    }
    boxes_.set(ItemBox::Code, bar);
}

void ItemEditor::extrasPromptClick(bool ticked)
{
    boxes_.set(ItemBox::ExtrasPrompt, ticked);
    // Adding only sets HASITEMS; the prompt row needs the stored item.
    if (!ticked || !bEditing || !askExtrasPrompt)
        return;
    try {
        const ExtrasPrompt found = findExtrasPrompt(ctx_.dataFolder(), iCoyCode, sMatCodeCoy);
        const QString title = (found.found ? PromptText::EditingCaption : PromptText::NewCaption) + storedDesc_;
        const std::optional<QString> text = askExtrasPrompt(title, found.text);
        if (!text)
            return;   // "Cancel " changes nothing
        const std::optional<StockItem> item = ctx_.records().item(sMatCodeCoy);
        if (!item)
            throw data::DataError("The item is no longer in the item table.");
        saveExtrasPrompt(ctx_.dataFolder(), ctx_.records(), *item, *text);
        boxes_.set(ItemBox::ExpiresBy, today().addDays(7));
    } catch (const std::exception&) {
        twoBeeps();
        platform::dialogs().showMessage(PromptText::SaveFailed);
    }
}

void ItemEditor::lineChosen(const std::optional<QString>& code)
{
    if (code)
        setBox(ItemBox::Line, *code);
}

void ItemEditor::groupChosen(const std::optional<QString>& code)
{
    if (code)
        setBox(ItemBox::Group, *code);
}

void ItemEditor::supplierChosen(const std::optional<QString>& code)
{
    if (!bBrowsing && code && !code->isEmpty())
        setBox(ItemBox::Supplier, *code);
}

void ItemEditor::publisherSupplierChosen(const std::optional<QString>& code)
{
    if (!code || code->isEmpty())
        return;
    try {
        if (const std::optional<Supplier> s = ctx_.records().supplier(suppCoy(iCoyCode, *code)))
            setBox(ItemBox::Publisher, s->busName);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

void ItemEditor::altCodeChosen(const std::optional<QString>& code)
{
    if (code && !code->isEmpty())
        setBox(ItemBox::AltSearch, *code);
}

// ---- picture ----

void ItemEditor::showPicture()
{
    // The row's own picture, then the picture list's entry for the item,
    // which wins when it names one.
    picture_ = std::make_unique<ItemPicture>(ItemImageRequest{{}, sMatCodeCoy, storedImage_, {}});
    picture_->FormActivate();
    ItemPicture listed(ItemImageRequest{{}, sMatCodeCoy, {}, imagesFolder()});
    const QString imagesIni = platform::Paths::findFile(imagesFolder(), QStringLiteral("Imageloc.ini"));
    if (QFileInfo(imagesIni).isFile()) {
        listed.FormActivate();
        if (!listed.sImageLoc.isEmpty())
            *picture_ = listed;
    }
}

QString ItemEditor::imagesFolder() const
{
    return platform::Paths::findFile(ctx_.dataFolder(), QStringLiteral("images"));
}

const QImage* ItemEditor::picture() const
{
    return picture_ && picture_->pictureVisible() && !picture_->picture().isNull() ? &picture_->picture() : nullptr;
}

void ItemEditor::pictureLoad(const QString& chosenPath)
{
    if (!picture_ || chosenPath.isEmpty())
        return;
    const int width = data::schema::textWidth(kItemTable.toStdString(), "IMAGELOC");
    if (chosenPath.size() > width) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(PictureText::pathTooLong(chosenPath, width));
        return;
    }
    picture_->LoadClick(true, chosenPath);
    try {
        ctx_.updateCurrentItem([&](Table& t) { t.field(QStringLiteral("IMAGELOC")).setString(chosenPath); });
        storedImage_ = chosenPath;
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

void ItemEditor::pictureClear()
{
    if (!picture_)
        return;
    picture_->ClearClick();
    try {
        ctx_.updateCurrentItem([](Table& t) { t.field(QStringLiteral("IMAGELOC")).setString(QString()); });
        storedImage_.clear();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

// ---- closing ----

void ItemEditor::FormClose()
{
    if (shop_ != ShopKind::Book)
        return;
    try {
        publishers_->save();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

Table& ItemEditor::itemTable()
{
    if (!items_) {
        items_ = std::make_unique<Table>();
        items_->open(ctx_.dataFolder(), kItemTable);
    }
    return *items_;
}

} // namespace brindle::stock
