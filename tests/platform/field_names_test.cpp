// Entry fields named from their captions as their window shows, and the
// window titles the naming checks.
#include "platform/FieldNames.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

namespace field_names_test {

using brindle::platform::unclearNames;
using brindle::platform::unnamedParts;

// A form layout's address: one caption over three lines, then a captioned
// phone box.  Lines without a caption continue the caption above them.
TEST(FieldNames, LinesUnderOneCaptionInAFormLayoutAreNumbered)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Company"));
    auto* fields = new QFormLayout(&form);
    QLineEdit* lines[3];
    for (QLineEdit*& line : lines)
        line = new QLineEdit(&form);
    auto* phone = new QLineEdit(&form);
    fields->addRow(QStringLiteral("&Address"), lines[0]);
    fields->addRow(QString(), lines[1]);
    fields->addRow(QString(), lines[2]);
    fields->addRow(QStringLiteral("Phone Number"), phone);
    form.show();
    EXPECT_EQ(lines[0]->accessibleName(), "Address");
    EXPECT_EQ(lines[1]->accessibleName(), "Address line 2");
    EXPECT_EQ(lines[2]->accessibleName(), "Address line 3");
    EXPECT_EQ(phone->accessibleName(), "Phone Number");
    EXPECT_TRUE(unnamedParts(form).isEmpty()) << unnamedParts(form).join(u'\n').toStdString();
}

// A grid with captions on the left (a job card: code, description, a
// delivery address over three rows, notes) and an address captioned over its
// column beside it.  A line without a caption of its own continues the
// nearest captioned field above it, not the column's first field.
TEST(FieldNames, LinesUnderOneCaptionInAGridAreNumbered)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Job card"));
    auto* grid = new QGridLayout(&form);
    struct Line {
        const char* caption;   // nullptr: no label in the caption column
        const char* name;
    };
    const Line left[] = {{"Code :", "Code"},
                         {"Description :", "Description"},
                         {"Delivery address :", "Delivery address"},
                         {"", "Delivery address line 2"},
                         {nullptr, "Delivery address line 3"},
                         {"Notes:", "Notes"}};
    std::vector<std::pair<QLineEdit*, QString>> expected;
    for (int row = 0; row < int(std::size(left)); ++row) {
        if (left[row].caption)
            grid->addWidget(new QLabel(QString::fromLatin1(left[row].caption), &form), row, 0);
        auto* edit = new QLineEdit(&form);
        grid->addWidget(edit, row, 1);
        expected.emplace_back(edit, QString::fromLatin1(left[row].name));
    }
    grid->addWidget(new QLabel(QStringLiteral("Postal address"), &form), 0, 2);
    for (int row = 1; row <= 3; ++row) {
        auto* edit = new QLineEdit(&form);
        grid->addWidget(edit, row, 2);
        expected.emplace_back(edit, row == 1 ? QStringLiteral("Postal address")
                                             : QStringLiteral("Postal address line %1").arg(row));
    }
    form.show();
    for (const auto& [edit, name] : expected)
        EXPECT_EQ(edit->accessibleName().toStdString(), name.toStdString());
    EXPECT_TRUE(unnamedParts(form).isEmpty()) << unnamedParts(form).join(u'\n').toStdString();
}

// A caption and its field shown only in some modes, both hidden as the
// window shows: the caption still names its field, which keeps the name when
// both show (it was named as a continuation of the field above).
TEST(FieldNames, ACaptionHiddenWithItsFieldNamesIt)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Stock item"));
    auto* grid = new QGridLayout(&form);
    grid->addWidget(new QLabel(QStringLiteral("Description :"), &form), 0, 0);
    grid->addWidget(new QLineEdit(&form), 0, 1);
    auto* caption = new QLabel(QStringLiteral("New stock :"), &form);
    auto* newStock = new QLineEdit(&form);
    grid->addWidget(caption, 1, 0);
    grid->addWidget(newStock, 1, 1);
    caption->hide();
    newStock->hide();
    form.show();
    EXPECT_EQ(newStock->accessibleName().toStdString(), "New stock");
    newStock->show();
    caption->show();
    EXPECT_EQ(newStock->accessibleName().toStdString(), "New stock");
    EXPECT_TRUE(unnamedParts(form).isEmpty()) << unnamedParts(form).join(u'\n').toStdString();
}

// A first row without a caption has nothing to continue and stays unnamed,
// which the check lists.
TEST(FieldNames, AnUncaptionedFirstRowStaysUnnamedAndIsListed)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Company"));
    auto* fields = new QFormLayout(&form);
    auto* name = new QLineEdit(&form);
    name->setObjectName(QStringLiteral("NameEdit"));
    fields->addRow(QString(), name);
    fields->addRow(QStringLiteral("Phone"), new QLineEdit(&form));
    form.show();
    EXPECT_EQ(name->accessibleName(), QString());
    EXPECT_EQ(unnamedParts(form), QStringList{"QDialog: QLineEdit NameEdit"});
}

// A group box names the one field in it without a caption of its own, and
// none when two are uncaptioned.
TEST(FieldNames, AGroupTitleNamesItsOnlyUncaptionedField)
{
    for (const bool secondCaptioned : {true, false}) {
        QDialog form;
        form.setWindowTitle(QStringLiteral("Printers"));
        auto* group = new QGroupBox(QStringLiteral("Receipt printer"), &form);
        auto* list = new QComboBox(group);
        auto* box = new QLineEdit(group);
        auto* inner = new QVBoxLayout(group);
        inner->addWidget(list);
        if (secondCaptioned)
            inner->addWidget(new QLabel(QStringLiteral("Selected printer is"), group));
        inner->addWidget(box);
        (new QVBoxLayout(&form))->addWidget(group);
        form.show();
        EXPECT_EQ(list->accessibleName(), secondCaptioned ? "Receipt printer" : "") << secondCaptioned;
        EXPECT_EQ(box->accessibleName(), secondCaptioned ? "Selected printer is" : "") << secondCaptioned;
    }
}

// A title the window's own show handling gives is in place before the
// window maps; a window still untitled after it is listed.
class TitledOnShow : public QDialog {
public:
    QString title;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        setWindowTitle(title);
    }
};

TEST(FieldNames, ATitleGivenAsTheWindowShowsCountsAnEmptyOneIsListed)
{
    for (const QString& title : {QStringLiteral("Stock take for Corner Shop"), QString()}) {
        TitledOnShow form;
        form.setObjectName(QStringLiteral("StockTakeForm"));
        form.title = title;
        form.show();
        const QStringList expected = title.isEmpty() ? QStringList{"StockTakeForm: no window title"} : QStringList{};
        EXPECT_EQ(unnamedParts(form), expected) << title.toStdString();
        // Titled later, the window is still listed as having shown untitled.
        form.setWindowTitle(QStringLiteral("Stock take"));
        const QStringList later =
            title.isEmpty() ? QStringList{"StockTakeForm: no window title when it showed"} : QStringList{};
        EXPECT_EQ(unnamedParts(form), later) << title.toStdString();
    }
}

// Names that do not tell the parts of a window apart are listed: a grid
// without a name, two fields sharing one (whatever the letter case), a list
// read by the entry it shows (a list box's name on this desktop) unless a
// label is its buddy; distinct names list nothing.
TEST(FieldNames, UnclearNamesListSharedNamesValueNamesAndUnnamedGrids)
{
    struct Case {
        const char* name;
        QString firstName, secondName;
        bool secondIsList;
        QString buddy;   // a label whose buddy the list is
        QString gridName;
        QStringList expected;
    };
    const QStringList none;
    for (const Case& c : {
             Case{"clear", "Contact name", "Phone", false, {}, "Order lines", none},
             Case{"shared", "Contact Name", "contact name", false, {}, "Order lines",
                  {"Form: \"contact name\" names QLineEdit First, QLineEdit Second"}},
             Case{"grid", "Contact name", "Phone", false, {}, QString(), {"Form: grid QTableWidget Grid has no name"}},
             Case{"list read by its entry", "Contact name", "Receipt printer", true, {}, "Order lines",
                  {"Form: QComboBox Second is named by its value \"ReceiptPDF\""}},
             Case{"list with its label", "Contact name", "Receipt printer", true, "Receipt printer :",
                  "Order lines", none},
         }) {
        QDialog form;
        form.setObjectName(QStringLiteral("Form"));
        form.setWindowTitle(QStringLiteral("Form"));
        auto* layout = new QVBoxLayout(&form);
        auto* first = new QLineEdit(&form);
        first->setObjectName(QStringLiteral("First"));
        first->setAccessibleName(c.firstName);
        layout->addWidget(first);
        QWidget* second;
        if (c.secondIsList) {
            auto* list = new QComboBox(&form);
            list->addItems({QStringLiteral("Office A4"), QStringLiteral("ReceiptPDF")});
            list->setCurrentIndex(1);
            second = list;
            if (!c.buddy.isEmpty()) {
                auto* label = new QLabel(c.buddy, &form);
                label->setBuddy(list);
                layout->addWidget(label);
            }
        } else {
            second = new QLineEdit(&form);
        }
        second->setObjectName(QStringLiteral("Second"));
        second->setAccessibleName(c.secondName);
        layout->addWidget(second);
        auto* grid = new QTableWidget(2, 2, &form);
        grid->setObjectName(QStringLiteral("Grid"));
        grid->setAccessibleName(c.gridName);
        layout->addWidget(grid);
        form.show();
        if (c.gridName.isEmpty()) {
            // The window names its one grid by its title as it shows; a grid
            // left without a name is listed.
            EXPECT_EQ(grid->accessibleName(), "Form") << c.name;
            grid->setAccessibleName(QString());
        }
        const QStringList found = unclearNames(form);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

} // namespace field_names_test
