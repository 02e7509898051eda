// Entry fields named from their captions as their window shows, and the
// window titles the naming checks.
#include "platform/FieldNames.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace field_names_test {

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

} // namespace field_names_test
