/*
 * Keeps a code box, its label, a picker button and four step buttons in agreement. The code edit
 * is the centre: picking, stepping, searching and setCode() all just set its text, and its
 * textChanged signal runs describe(), which words the label. Stepping and searching share one
 * RecordNavigator, opened on first need; for suppliers, customers and cashiers describe() uses it
 * too, so a typed code also sets where the next step starts.
 */
#include "endofday/forms/ReportLookupBoxes.h"

#include "endofday/ReportLookups.h"
#include "endofday/forms/ReportPickers.h"
#include "platform/Dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

const char* const kLookupSkyBlue = "background-color: rgb(166, 202, 240);";
const char* const kNavigatorSteps[4] = {"First", "Prior", "Next", "Last"};

// Both item kinds step through the same table; they differ only in the flag describe() passes to
// itemLabel().
NavigatorTable navigatorTableOf(CodeLookupBox::Kind kind)
{
    switch (kind) {
    case CodeLookupBox::Kind::Item:
    case CodeLookupBox::Kind::ItemDiscontinued: return NavigatorTable::Items;
    case CodeLookupBox::Kind::StockLine: return NavigatorTable::StockLines;
    case CodeLookupBox::Kind::Supplier: return NavigatorTable::Suppliers;
    case CodeLookupBox::Kind::Customer: return NavigatorTable::Customers;
    case CodeLookupBox::Kind::Cashier: return NavigatorTable::Cashiers;
    }
    return NavigatorTable::Items;
}

} // namespace

CodeLookupBox::CodeLookupBox(Kind kind, QString dataFolder, int iCoyCode, QWidget* parent)
    : QWidget(parent), kind_(kind), dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode)
{
    // The code row; a search row may go under it (addSearch).
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("CodeEdit"));
    edit_->installEventFilter(this);
    row->addWidget(edit_);
    pick_ = new QPushButton(QStringLiteral("..."), this);
    pick_->setObjectName(QStringLiteral("PickButton"));
    pick_->setAutoDefault(false);
    row->addWidget(pick_);
    for (int i = 0; i < 4; ++i) {
        steps_[i] = new QPushButton(QString::fromLatin1(kNavigatorSteps[i]), this);
        steps_[i]->setObjectName(QString::fromLatin1(kNavigatorSteps[i]));
        steps_[i]->setAutoDefault(false);
        row->addWidget(steps_[i]);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(steps_[i], &QPushButton::clicked, this, [this, i] { navigate(i); });
    }
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("CodeLabel"));
    row->addWidget(label_, 1);
    connect(pick_, &QPushButton::clicked, this, &CodeLookupBox::pick);
    // textChanged, unlike textEdited, also fires for setText(), which is how picked, stepped and
    // searched codes get their label.
    connect(edit_, &QLineEdit::textChanged, this, [this] { describe(); });
}

CodeLookupBox::~CodeLookupBox() = default;

QString CodeLookupBox::code() const
{
    return edit_->text();
}

void CodeLookupBox::setCode(const QString& code)
{
    edit_->setText(code);
}

QPushButton* CodeLookupBox::navigatorButton(const QString& step) const
{
    for (QPushButton* b : steps_)
        if (b->objectName() == step)
            return b;
    return nullptr;
}

void CodeLookupBox::describe()
{
    const QString code = edit_->text();
    if (kind_ == Kind::Supplier || kind_ == Kind::Customer || kind_ == Kind::Cashier) {
        // An empty edit changes nothing; a code moves the navigator to its row.
        if (code.trimmed().isEmpty())
            return;
        RecordNavigator* nav = navigator();
        if (!nav)
            return;
        // The texts below come from the row locate() has just moved to, so they are read only when
        // it succeeds. An unknown cashier clears the label, while the other two kinds show a
        // not-found text.
        const bool found = nav->locate(code);
        if (kind_ == Kind::Supplier)
            label_->setText(found ? nav->text(QStringLiteral("BUSNAME")) : LookupText::SupplierNotFound);
        else if (kind_ == Kind::Customer)
            label_->setText(found ? nav->text(QStringLiteral("FULLNAME")) : LookupText::CustomerNotFound);
        else
            label_->setText(found ? nav->text(QStringLiteral("FNAME")) + QLatin1Char(' ') + nav->text(QStringLiteral("LNAME"))
                                  : QString());
        return;
    }
    // Items and stock lines are looked up afresh on each change, an empty code included. A failure
    // goes into the label, as a message box would interrupt the user at every keystroke.
    try {
        const ReportLookups look(dataFolder_, iCoyCode_);
        switch (kind_) {
        case Kind::Item:
        case Kind::ItemDiscontinued:
            label_->setText(look.itemLabel(code, kind_ == Kind::ItemDiscontinued));
            break;
        case Kind::StockLine:
            label_->setText(look.lineLabel(code));
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        label_->setText(QString::fromUtf8(e.what()));
    }
}

void CodeLookupBox::pick()
{
    ReportPickers& pickers = reportPickers();
    std::optional<QString> chosen;
    switch (kind_) {
    case Kind::Item:
    case Kind::ItemDiscontinued: chosen = pickers.pickItem(iCoyCode_, window()); break;
    case Kind::StockLine: chosen = pickers.pickLine(iCoyCode_, window()); break;
    case Kind::Supplier: chosen = pickers.pickSupplier(iCoyCode_, window()); break;
    case Kind::Customer: chosen = pickers.pickCustomer(iCoyCode_, window()); break;
    case Kind::Cashier: chosen = pickers.pickCashier(window()); break;
    }
    // No choice leaves the code as it was. The code is trimmed so that padding does not end up in
    // the edit.
    if (chosen)
        edit_->setText(chosen->trimmed());
}

// Opened on first use and then kept, so its position lasts between calls. When opening fails the
// error is shown and null returned; the pointer stays empty, so the next call tries again. Callers
// must test for null.
RecordNavigator* CodeLookupBox::navigator()
{
    if (!navigator_) {
        try {
            navigator_ = std::make_unique<RecordNavigator>(dataFolder_, navigatorTableOf(kind_), iCoyCode_);
        } catch (const std::exception& e) {
            platform::dialogs().error(QString::fromUtf8(e.what()));
        }
    }
    return navigator_.get();
}

void CodeLookupBox::navigate(int step)
{
    RecordNavigator* nav = navigator();
    if (!nav)
        return;
    std::optional<QString> code;
    // The numbers follow the order of kNavigatorSteps: 0 is "First", 1 "Prior", 2 "Next", and 3,
    // "Last", falls to the default. A step that gives no code leaves the edit alone.
    switch (step) {
    case 0: code = nav->first(); break;
    case 1: code = nav->prior(); break;
    case 2: code = nav->next(); break;
    default: code = nav->last(); break;
    }
    if (code)
        edit_->setText(code->trimmed());
}

QLineEdit* CodeLookupBox::addSearch(const QString& caption)
{
    // There is one search row at most: a second call returns the existing edit and ignores its
    // caption.
    if (search_)
        return search_;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("SearchEdit"));
    row->addWidget(search_, 1);
    // The cast holds because the constructor installs a QVBoxLayout as this widget's layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(search_, &QLineEdit::textChanged, this, &CodeLookupBox::search);
    return search_;
}

void CodeLookupBox::search(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    RecordNavigator* nav = navigator();
    if (!nav)
        return;
    // Customers are searched by LNAME and every other kind by BUSNAME. A match replaces the code
    // as the user types; no match, or a blank search, keeps the last one.
    const QString column = kind_ == Kind::Customer ? QStringLiteral("LNAME") : QStringLiteral("BUSNAME");
    if (const auto code = nav->locateContaining(column, text))
        edit_->setText(code->trimmed());
}

void CodeLookupBox::reopen()
{
    // Dropping the navigator loses its position; fillCurrent() then opens a new one and takes the
    // code of the row it starts on.
    navigator_.reset();
    fillCurrent();
}

void CodeLookupBox::fillCurrent()
{
    // Nothing changes when the navigator cannot be opened or has no current row.
    if (RecordNavigator* nav = navigator())
        if (const auto code = nav->current())
            edit_->setText(code->trimmed());
}

bool CodeLookupBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::FocusIn)
        edit_->setStyleSheet(QLatin1String(kLookupSkyBlue));
    else if (watched == edit_ && event->type() == QEvent::FocusOut)
        edit_->setStyleSheet(QString());
    return QWidget::eventFilter(watched, event);
}

} // namespace brindle::endofday
