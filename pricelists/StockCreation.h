#pragma once
// The stock rows a price-list run creates on its way: stock lines, stock
// groups, suppliers, and the fields every new item starts with.
//
//   data::Table lines;  lines.open(folder, "StkLine.dbf");
//   bool added = createStockLine(lines, 1, "TOOLS", "Tools");      // false: it was there
//   createStockGroup(groups, 1, "TOOLS", "SAWS", "Tools");
//   createSupplier(suppliers, 1, "ACME", "ACME");
//   for (const FieldWrite& f : newItemFields(1, "ABC", 0, today)) ...
//
// Each creation is one look-up-and-append (data::Table::postIfAbsent) under
// the table's header lock, so two lanes loading at once make one row:
//   - a stock line is looked up among the company's lines by its key STKCOY
//     (line code, "-", company): another company's line of the same code
//     does not stand in for it;
//   - a group by its line's key and its own code (STKCOY and STKGRP), so a
//     line may have many groups;
//   - a supplier by its key SUPPCOY (company, "-", code).
// The codes are written as given; the caller cuts them to their columns
// first (cutToColumn) so that the keys are built from what is stored.
// Failures throw data::DataError naming the table; nothing is added then.
#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::pricelists {

// When a planned write is made, judged on the row as read under its lock.
enum class WriteWhen : quint8 {
    Always,
    WhenBlank,          // only when the column is empty now
    WhenOtherDiffers,   // only when column otherField differs from otherValue now
};

// One column written on an item.  A run plans some twenty for each row of
// its list and keeps them all until it is written, so the rare condition on
// another column is held apart, shared, not in every write.
struct FieldWrite {
    FieldWrite() = default;
    FieldWrite(QString f, QVariant v, WriteWhen w = WriteWhen::Always, QString of = {}, QString ov = {})
        : field(std::move(f)), value(std::move(v)), when(w)
    {
        if (!of.isEmpty() || !ov.isEmpty())
            other_ = std::make_shared<const Other>(Other{std::move(of), std::move(ov)});
    }

    QString field;
    QVariant value;
    WriteWhen when = WriteWhen::Always;

    // The column WhenOtherDiffers looks at, and the value it compares.
    const QString& otherField() const { return other_ ? other_->field : empty(); }
    const QString& otherValue() const { return other_ ? other_->value : empty(); }

private:
    struct Other {
        QString field;
        QString value;
    };
    std::shared_ptr<const Other> other_;

    static const QString& empty()
    {
        static const QString none;
        return none;
    }
};

// The fields every new item starts with: COYCODE, MATCODE, MATCODECOY (the
// code as stored, "-", company), MATACTIVE 1, MATNUM 0, HASITEMS 0, AUTOLOAD
// 1, LINENO the invoice line, ITEMSTOCK 0, and LAST_SOLD the day it is
// created (the day the export's "Items created since" compares).
// room: fields the caller adds after them (kept room for, so that they go
// in without moving these).
std::vector<FieldWrite> newItemFields(int coyCode, const QString& matCode, int invLine, const QDate& today,
                                      size_t room = 0);
// The same in two parts, for a run that adds many items: those the same for
// every item of the run (all but the codes), which its items share, and
// each item's own (MATCODE, MATCODECOY).
std::shared_ptr<const std::vector<FieldWrite>> sharedNewItemFields(int coyCode, int invLine, const QDate& today);
std::vector<FieldWrite> ownNewItemFields(int coyCode, const QString& matCode, size_t room = 0);

// The value of a planned field, or an invalid QVariant when not planned.
QVariant plannedValue(const std::vector<FieldWrite>& fields, const QString& name);

// The width of a character column of an open table (0 when the column is
// missing or not text).
int columnWidth(const data::Table& table, const QString& column);

// Adds the company's stock line unless it has it; true when added.
bool createStockLine(data::Table& lines, int coyCode, const QString& code, const QString& description);
// Adds the group to the company's line unless the line has it; true when added.
bool createStockGroup(data::Table& groups, int coyCode, const QString& line, const QString& group,
                      const QString& description);
// Adds the company's supplier unless it has it (name as given, SUPTRNO 0,
// GSTREG 1); true when added.
bool createSupplier(data::Table& suppliers, int coyCode, const QString& code, const QString& name);

} // namespace brindle::pricelists
