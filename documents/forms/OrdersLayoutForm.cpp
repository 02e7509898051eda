/*
 * Edits the stored order layout through widgets that are themselves the only working copy: no
 * separate layout object is kept between loading and saving. The constructor builds the widgets
 * and connects them, the first showing fills them from the data folder, and every later change
 * runs a slot that restyles or rewrites the preview labels. The size slots lead to the style
 * slots, because style and size are put on a label together. Accept collects the widgets through
 * currentLayout() and hands the result to saveOrderLayout().
 */
#include "documents/forms/OrdersLayoutForm.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::documents {

namespace {

// Installs the layout on the group and puts the size row in it first. The constructor calls it
// before styleGroup() for the same group, which adds its boxes at the foot.
QComboBox* sizeGroup(QGroupBox* group, const QString& name, const QStringList& sizes)
{
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Font size"), group));
    auto* box = new QComboBox(group);
    box->setObjectName(name);
    // Three groups hold a "Font size" list: each says whose.
    box->setAccessibleName(group->title() + QStringLiteral(" font size"));
    box->setEditable(true);
    // Typed text never becomes an entry, so the list keeps just the sizes passed in and a typed
    // size stays distinguishable from a chosen one.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(sizes);
    row->addWidget(box);
    layout->addLayout(row);
    return box;
}

// The number of the entry chosen; 0 when none is, or the text was typed.
int chosenSize(const QComboBox* box)
{
    const int index = chosenEntry(box);
    // The index has to be tested first, as -1 stands for no choice. An entry reading "12" gives
    // 12; a 12 that chosenEntry() reports as typed gives 0.
    return index >= 0 ? box->itemText(index).toInt() : 0;
}

QString orderIdText(bool withLine)
{
    return withLine ? QStringLiteral("Order LINE 9999") : QStringLiteral("Order 9999");
}

}  // namespace

TOrdersLayoutForm::TOrdersLayoutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("OrdersLayoutForm"));
    setWindowTitle(QStringLiteral("Set orders printing size"));
    resize(772, 550);

    auto* headGroup = new QGroupBox(QStringLiteral("Order heading"), this);
    HeadSizeBox = sizeGroup(headGroup, QStringLiteral("HeadSizeBox"), headingSizes());
    headBoxes = styleGroup(headGroup, QStringLiteral("Head"));
    auto* idGroup = new QGroupBox(QStringLiteral("Order id"), this);
    IdSizeBox = sizeGroup(idGroup, QStringLiteral("IdSizeBox"), orderIdSizes());
    idBoxes = styleGroup(idGroup, QStringLiteral("Id"));
    auto* descGroup = new QGroupBox(QStringLiteral("Item description"), this);
    DescSizeBox = sizeGroup(descGroup, QStringLiteral("DescSizeBox"), lineSizes());
    descBoxes = styleGroup(descGroup, QStringLiteral("Desc"));
    GroupBox = new QCheckBox(QStringLiteral("Include line with order number"), this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    AcceptBtn = namedButton(this, QStringLiteral("Accept"), QStringLiteral("AcceptBtn"));
    ExitBtn = namedButton(this, QStringLiteral("Exit"), QStringLiteral("ExitBtn"));

    auto* previews = new QHBoxLayout;
    // Both arrays and the label arrays share one index: 0 is the 60 mm preview and 1 the 80 mm
    // one. The loop below relies on that order for captions, name suffixes and widths.
    const QString captions[2] = {QStringLiteral("60mm order width"), QStringLiteral("80mm order width")};
    const QString suffixes[2] = {QStringLiteral("60"), QStringLiteral("80")};
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QGroupBox(captions[i], this);
        panel->setStyleSheet(QStringLiteral("QGroupBox { background-color: white; }"));
        // The widths are fixed so that wrapped sample text breaks earlier on the narrow preview
        // than on the wide one, whatever size the dialog is given.
        panel->setFixedWidth(i == 0 ? 230 : 300);
        auto* column = new QVBoxLayout(panel);
        orderId[i] = centredLabel(panel, QStringLiteral("OrderId") + suffixes[i]);
        dateTime[i] = centredLabel(panel, QStringLiteral("DateTime") + suffixes[i]);
        cashier[i] = centredLabel(panel, QStringLiteral("Cashier") + suffixes[i]);
        itemDesc[i] = new QLabel(QStringLiteral("Item description"), panel);
        itemDesc[i]->setObjectName(QStringLiteral("ItemDesc") + suffixes[i]);
        orderId[i]->setText(QStringLiteral("Order Id"));
        dateTime[i]->setText(QStringLiteral("Date and time"));
        cashier[i]->setText(QStringLiteral("Cashier"));
        for (QLabel* l : {orderId[i], dateTime[i], cashier[i], itemDesc[i]}) {
            l->setFont(QFont(QStringLiteral("Arial"), 10));
            l->setWordWrap(true);
            column->addWidget(l);
        }
        column->addStretch(1);
        previews->addWidget(panel);
    }

    auto* settings = new QVBoxLayout;
    // The element type is spelled out because the list mixes group boxes with a check box, from
    // which the compiler could not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{headGroup, idGroup, descGroup, GroupBox})
        settings->addWidget(w);
    settings->addStretch(1);
    settings->addWidget(new QLabel(QStringLiteral("F1 - help"), this));
    auto* top = new QHBoxLayout;
    top->addLayout(settings);
    top->addLayout(previews, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AcceptBtn);
    buttons->addWidget(ExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Connected only now that all preview labels exist. Filling an empty combo box already changes
    // its current text, so an earlier connection would run a slot on label pointers that are not
    // yet set.
    connect(HeadSizeBox, &QComboBox::currentTextChanged, this, &TOrdersLayoutForm::HeadSizeChange);
    connect(IdSizeBox, &QComboBox::currentTextChanged, this, &TOrdersLayoutForm::IdSizeChange);
    connect(DescSizeBox, &QComboBox::currentTextChanged, this, &TOrdersLayoutForm::DescSizeChange);
    headBoxes.onToggled(this, [this] { HeadStyleClick(); });
    idBoxes.onToggled(this, [this] { IdStyleClick(); });
    descBoxes.onToggled(this, [this] { DescStyleClick(); });
    connect(GroupBox, &QCheckBox::toggled, this, &TOrdersLayoutForm::GroupBoxClick);
    connect(AcceptBtn, &QPushButton::clicked, this, &TOrdersLayoutForm::AcceptBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TOrdersLayoutForm::ExitBtnClick);

    platform::WindowPlacement::keep(*this, QStringLiteral("OrdersLayoutForm"));
}

void TOrdersLayoutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loads once for the life of the form. When the same form is hidden and shown again, the
    // choices in its widgets stay as they were instead of being replaced by the stored ones.
    if (!activated_)
        FormActivate();
    activated_ = true;
}

void TOrdersLayoutForm::FormActivate()
{
    // Read in full before any widget changes. Setting the widgets below can already fire the
    // connected slots, which is harmless because each slot works only from the widgets' current
    // state.
    const OrderLayoutFile layout = readOrderLayout(platform::paths().dataDir());
    showSize(HeadSizeBox, layout.headingSize);
    showSize(IdSizeBox, layout.orderIdSize);
    showSize(DescSizeBox, layout.lineSize);
    headBoxes.setCode(layout.headingStyle);
    idBoxes.setCode(layout.orderIdStyle);
    descBoxes.setCode(layout.lineStyle);
    GroupBox->setChecked(layout.splitsByStockLine());
    // The clock is read once, so both previews carry the same date and time. The label does not
    // tick afterwards.
    const QDateTime now = platform::appClock().now();
    for (QLabel* l : dateTime)
        l->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' +
                   now.time().toString(QStringLiteral("hh:mm:ss")));
    // Called outright because the widgets signal only real changes. A stored layout with no
    // styles, for example, leaves cleared boxes cleared, no toggle is sent, and the labels would
    // keep their starting look.
    GroupBoxClick();
    HeadStyleClick();
    IdStyleClick();
    DescStyleClick();
}

void TOrdersLayoutForm::HeadSizeChange()
{
    HeadStyleClick();
}

void TOrdersLayoutForm::IdSizeChange()
{
    IdStyleClick();
}

void TOrdersLayoutForm::DescSizeChange()
{
    DescStyleClick();
}

void TOrdersLayoutForm::HeadStyleClick()
{
    // The heading settings cover two labels in each preview, the date and time and the cashier.
    // The size is the text shown, typed or chosen: "14" gives 14 points, while empty or
    // non-numeric text gives 0, at which applyStyle() sets the style without a size.
    for (int i = 0; i < 2; ++i)
        for (QLabel* l : {dateTime[i], cashier[i]})
            applyStyle(l, headBoxes.style(), HeadSizeBox->currentText().toInt());
}

void TOrdersLayoutForm::IdStyleClick()
{
    for (QLabel* l : orderId)
        applyStyle(l, idBoxes.style(), IdSizeBox->currentText().toInt());
}

void TOrdersLayoutForm::DescStyleClick()
{
    for (QLabel* l : itemDesc)
        applyStyle(l, descBoxes.style(), DescSizeBox->currentText().toInt());
}

void TOrdersLayoutForm::GroupBoxClick()
{
    // Only the text changes here; the font of these labels belongs to IdStyleClick().
    for (QLabel* l : orderId)
        l->setText(orderIdText(GroupBox->isChecked()));
}

OrderLayoutFile TOrdersLayoutForm::currentLayout() const
{
    // Sizes come from the chosen entries, not from the text the previews use, so the two can
    // differ: a typed 13 is previewed at 13 points but returned as 0. The switch is stored as the
    // words Yes and No.
    OrderLayoutFile layout;
    layout.headingSize = chosenSize(HeadSizeBox);
    layout.headingStyle = styleCode(headBoxes.style());
    layout.lineSize = chosenSize(DescSizeBox);
    layout.lineStyle = styleCode(descBoxes.style());
    layout.orderIdSize = chosenSize(IdSizeBox);
    layout.orderIdStyle = styleCode(idBoxes.style());
    layout.groupOn = GroupBox->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    return layout;
}

void TOrdersLayoutForm::AcceptBtnClick()
{
    // Filled by saveOrderLayout() when it returns false. The widgets are left alone either way, so
    // the user can press Accept again after a failure.
    QString error;
    if (!saveOrderLayout(platform::paths().dataDir(), currentLayout(), &error))
        platform::dialogs().error(error);
}

void TOrdersLayoutForm::ExitBtnClick()
{
    reject();
}

}  // namespace brindle::documents
