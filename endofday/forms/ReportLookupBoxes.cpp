#include "endofday/forms/ReportLookupBoxes.h"

#include "endofday/ReportLookups.h"
#include "endofday/forms/ReportPickers.h"
#include "platform/Dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace brindle::endofday {

namespace {

const char* const kLookupSkyBlue = "background-color: rgb(166, 202, 240);";
const char* const kNavigatorSteps[4] = {"First", "Prior", "Next", "Last"};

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
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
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
        connect(steps_[i], &QPushButton::clicked, this, [this, i] { navigate(i); });
    }
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("CodeLabel"));
    row->addWidget(label_, 1);
    connect(pick_, &QPushButton::clicked, this, &CodeLookupBox::pick);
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
    if (chosen)
        edit_->setText(chosen->trimmed());
}

void CodeLookupBox::navigate(int step)
{
    try {
        if (!navigator_)
            navigator_ = std::make_unique<RecordNavigator>(dataFolder_, navigatorTableOf(kind_), iCoyCode_);
        std::optional<QString> code;
        switch (step) {
        case 0: code = navigator_->first(); break;
        case 1: code = navigator_->prior(); break;
        case 2: code = navigator_->next(); break;
        default: code = navigator_->last(); break;
        }
        if (code)
            edit_->setText(code->trimmed());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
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
