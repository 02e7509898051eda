// Entry boxes bound to a column take their longest text from the table
// catalogue, whatever the kind of box.
#include "data/catalogue/Catalogue.h"
#include "data/forms/ColumnBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace column_boxes_test {

TEST(ColumnBoxes, TheCatalogueGivesTheWidthOfTextColumnsOnly)
{
    // The width is 0 alike for a numeric column, an unknown column and an unknown table, so a
    // caller can't tell these apart by it.
    const struct {
        const char* table;
        const char* column;
        int width;
    } cases[] = {
        {"Materials.DBF", "IMAGELOC", 100},   // character
        {"materials", "barcode", 25},         // by SQL name, any letter case
        {"StckGrp.DBF", "STKGRP", 10},
        {"WZGlobal.dbf", "KITCH2", 250},      // varchar
        {"Materials.DBF", "fdesc", 250},      // wide text
        {"Materials.DBF", "MATPRICE", 0},     // a number holds no text
        {"Materials.DBF", "NOSUCH", 0},
        {"NoSuchTable.DBF", "MATCODE", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(schema::textWidth(c.table, c.column), c.width) << c.table << " " << c.column;
}

TEST(ColumnBoxes, ALineEditTakesNoMoreThanItsColumn)
{
    QLineEdit code;
    EXPECT_EQ(forms::fitToColumn(&code, QStringLiteral("StckGrp.DBF"), QStringLiteral("STKGRP")), 10);
    EXPECT_EQ(code.maxLength(), 10);
    // Fifteen characters are typed; the box keeps the first ten, SUPPLIERGR, and drops the rest.
    QTest::keyClicks(&code, QStringLiteral("SUPPLIERGROUP12"));
    EXPECT_EQ(code.text(), QStringLiteral("SUPPLIERGR"));
}

TEST(ColumnBoxes, AnEditableComboBoxTakesNoMoreThanItsColumn)
{
    QComboBox publisher;
    // A combo box has no line edit until it is editable: lineEdit() would be null, so this comes
    // before the fit and the check.
    publisher.setEditable(true);
    forms::fitToColumn(&publisher, QStringLiteral("Materials.DBF"), QStringLiteral("EDITION"));
    EXPECT_EQ(publisher.lineEdit()->maxLength(), 10);
}

TEST(ColumnBoxes, AMemoBoxTakesNoCharacterBeyondItsColumn)
{
    QPlainTextEdit notes;
    forms::fitToColumn(&notes, QStringLiteral("Contacts.DBF"), QStringLiteral("NOTES"));   // 254
    notes.setPlainText(QString(250, QLatin1Char('n')));
    // setPlainText leaves the cursor at the start, so without this move the keys would land in
    // front of the text. With 250 of 254 places taken, only abcd of the eight letters fits.
    notes.moveCursor(QTextCursor::End);
    QTest::keyClicks(&notes, QStringLiteral("abcdefgh"));
    EXPECT_EQ(notes.toPlainText(), QString(250, QLatin1Char('n')) + QStringLiteral("abcd"));
    // Text put in as a whole goes past the key handling, and must be cut to 254 as well.
    notes.setPlainText(QString(300, QLatin1Char('p')));   // pasted
    EXPECT_EQ(notes.toPlainText().size(), 254);
}

} // namespace column_boxes_test
