/*
 * Lets the user pick one staff member from a list. Showing the window clears the last result,
 * loads the rows and draws one panel for each, in the same order, so a list row number is also an
 * index into rows_. The search box only moves the current row; Select copies that row's number
 * into CodeHolder and sets bSelected before closing. After Cancel the caller finds bSelected false
 * and CodeHolder empty.
 */
#include "shell/forms/StaffListForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

const QString kStaffListPlacement = QStringLiteral("StaffListForm");
constexpr int kPanelHeight = 65;
constexpr int kPanelsPerPage = 6;
// One fixed line of text, aligned by spaces; its captions follow the order of the values in
// panelText, so change the two together.
const QString kHeading = QStringLiteral(
    "Staff id              Name                                                        Position"
    "                               On from               to   Days on");

// Gives two lines, such as "7  Ann Lee    Clerk    0900 - 1700" and below it "Mon-Fri". The six
// values go into one arg() call, which fills all places in a single pass, so a "%1" inside a name
// is not replaced again.
QString panelText(const StaffListRow& row)
{
    const QString first = QStringLiteral("%1  %2 %3    %4    %5 - %6")
                              .arg(row.userNo, row.fname, row.lname, row.position, row.onFrom, row.onTo);
    return first + "\n" + row.daysOn;
}

} // namespace

TStaffListForm::TStaffListForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StaffListForm"));
    setWindowTitle(QStringLiteral("List/select staff."));
    edSrchLastName = new QLineEdit(this);
    edSrchLastName->setObjectName(QStringLiteral("edSrchLastName"));
    auto* heading = new QLabel(kHeading, this);
    heading->setObjectName(QStringLiteral("HeadingLabel"));
    StaffGrid = new QListWidget(this);
    StaffGrid->setObjectName(QStringLiteral("StaffGrid"));
    StaffGrid->setWordWrap(true);
    // Lets the list measure one item for all, which holds because FormActivate gives every panel
    // the same size hint.
    StaffGrid->setUniformItemSizes(true);
    // Cream panels, the current one sky blue.
    StaffGrid->setStyleSheet(QStringLiteral(
        "QListWidget::item { background: rgb(255, 251, 240); color: black; border-bottom: 1px solid grey; }"
        "QListWidget::item:selected { background: rgb(166, 202, 240); color: black; }"));
    // 65 * 6 + 4 = 394 pixels, room for six panels and a small margin.
    StaffGrid->setMinimumHeight(kPanelHeight * kPanelsPerPage + 4);
    SelectBtn = new QPushButton(QStringLiteral("Select"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    // Enter in the search box presses the default button, so a name can be typed and selected
    // without the mouse.
    SelectBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* search = new QFormLayout;
    search->addRow(QStringLiteral("Search for last name :"), edSrchLastName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(heading);
    layout->addWidget(StaffGrid);
    layout->addLayout(buttons);

    connect(edSrchLastName, &QLineEdit::textChanged, this, &TStaffListForm::edSrchLastNameChange);
    connect(SelectBtn, &QPushButton::clicked, this, &TStaffListForm::SelectBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TStaffListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement().restore(*this, kStaffListPlacement);
    FormActivate();
}

void TStaffListForm::hideEvent(QHideEvent* event)
{
    platform::WindowPlacement().save(*this, kStaffListPlacement);
    QDialog::hideEvent(event);
}

// The old result is cleared first, so a cancelled second showing cannot return the earlier choice.
// If loading fails, the message is shown and the list is left empty.
void TStaffListForm::FormActivate()
{
    CodeHolder.clear();
    bSelected = false;
    try {
        rows_ = loadStaffList(platform::paths().dataDir());
    } catch (const std::exception& e) {
        rows_.clear();
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    StaffGrid->clear();
    for (const StaffListRow& row : rows_) {
        // Passing the list to the constructor appends the item and makes the list its owner;
        // clear() above deletes the items of an earlier showing.
        auto* item = new QListWidgetItem(panelText(row), StaffGrid);
        item->setSizeHint(QSize(0, kPanelHeight));
    }
    // The first row is made current so that Select works at once.
    if (!rows_.empty())
        StaffGrid->setCurrentRow(0);
}

int TStaffListForm::currentRow() const
{
    return StaffGrid->currentRow();
}

// A negative result means no match, and the current row then stays where it was.
void TStaffListForm::edSrchLastNameChange()
{
    const int found = findLastName(rows_, edSrchLastName->text());
    if (found >= 0)
        StaffGrid->setCurrentRow(found);
}

void TStaffListForm::SelectBtnClick()
{
    const int row = currentRow();
    // The current row is -1 when the list is empty; the press is then ignored and the window stays
    // open.
    if (row < 0 || row >= int(rows_.size()))
        return;
    bSelected = true;
    CodeHolder = rows_[size_t(row)].userNo;
    accept();
}

} // namespace brindle::shell
