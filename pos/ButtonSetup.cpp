#include "pos/ButtonSetup.h"

#include "data/StoredText.h"
#include "data/Table.h"
#include "pos/TouchButtonTables.h"

#include <QStringMatcher>

#include <algorithm>
#include <functional>

namespace brindle::pos {

namespace {

QString setupText(const data::Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? t.field(QLatin1String(name)).asString().trimmed() : QString();
}

int setupInteger(const data::Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? int(t.field(QLatin1String(name)).asInteger()) : 0;
}

void setIfPresent(data::Table& t, const char* name, const QString& value)
{
    if (t.hasField(QLatin1String(name)))
        t.field(QLatin1String(name)).setString(value);
}

// The rows of the company that match, in table order: their record numbers.
std::vector<uint32_t> setupRows(data::Table& t, int coyCode, const std::function<bool(const data::Table&)>& match)
{
    std::vector<uint32_t> rows;
    for (t.first(); !t.eof(); t.next())
        if (setupInteger(t, "COYCODE") == coyCode && match(t))
            rows.push_back(t.recNo());
    return rows;
}

// Deletes the rows, each under its lock; returns how many.
int deleteSetupRows(data::Table& t, const std::vector<uint32_t>& rows)
{
    for (uint32_t recno : rows) {
        t.goTo(recno);
        t.deleteRecord();
    }
    return int(rows.size());
}

// Edits the one matching row under its lock; false when there is none.
bool editSetupRow(data::Table& t, int coyCode, const std::function<bool(const data::Table&)>& match,
                  const std::function<void(data::Table&)>& change)
{
    const std::vector<uint32_t> rows = setupRows(t, coyCode, match);
    if (rows.empty())
        return false;
    t.goTo(rows.front());
    t.editRow(change);
    return true;
}

// Appends a button row with the next BTNID of the rows that match: one
// more than the last one's, or firstId when there is none.  The look-up-
// and-append checks, under the one lock, that no row has the number
// (numberKey, which holds BTNID), none has what the button stands for
// (soleKey: the company's stock line, or item), and the group the limit
// counts (group: the company, or the company's line; match picks the same
// rows) has fewer than limit rows.  A number taken counts on from the row
// now last; the others give nullopt, *refused saying which, and add nothing.
std::optional<int> appendWithNextButtonId(data::Table& t, int coyCode, int firstId,
                                          const std::function<bool(const data::Table&)>& match, int limit,
                                          const QStringList& group, const QStringList& numberKey,
                                          const QStringList& soleKey, const std::function<void(data::Table&)>& fill,
                                          ButtonRefusal* refused)
{
    const auto refuse = [&](ButtonRefusal why) -> std::optional<int> {
        if (refused)
            *refused = why;
        return std::nullopt;
    };
    if (limit <= 0)
        return refuse(ButtonRefusal::Full);
    for (;;) {
        t.refresh();
        const std::vector<uint32_t> rows = setupRows(t, coyCode, match);
        if (int(rows.size()) >= limit)
            return refuse(ButtonRefusal::Full);   // saves a try the step would refuse
        int id = firstId;
        if (!rows.empty()) {
            t.goTo(rows.back());
            id = setupInteger(t, "BTNID") + 1;
        }
        t.append();
        try {
            t.field(QStringLiteral("COYCODE")).setInteger(coyCode);
            t.field(QStringLiteral("BTNID")).setInteger(id);
            fill(t);
            size_t shared = 0;
            switch (t.postIfAbsentWithin({numberKey, soleKey}, {group, uint32_t(limit)}, &shared)) {
            case data::KeyedAppend::Added: return id;
            case data::KeyedAppend::Full: return refuse(ButtonRefusal::Full);
            case data::KeyedAppend::Found:
                if (shared == 1)
                    return refuse(ButtonRefusal::HasButton);
                break;   // the number was taken meanwhile: count on
            }
        } catch (...) {
            if (t.state() != data::TableState::Browse)
                t.cancel();
            throw;
        }
    }
}

} // namespace

QString buttonLimitMessage(int limit)
{
    return QStringLiteral("The maximum number of buttons (%1) has been reached.").arg(limit);
}

std::optional<size_t> findByDescription(const std::vector<LineItem>& items, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Prepared once for the keystroke, not once per item.
    const QStringMatcher holds(text, Qt::CaseInsensitive);
    for (size_t i = 0; i < items.size(); ++i)
        if (holds.indexIn(items[i].matDesc) >= 0)
            return i;
    return std::nullopt;
}

ButtonSetup::ButtonSetup(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode) {}

std::vector<SetupLine> ButtonSetup::stockLines() const
{
    std::vector<SetupLine> lines;
    data::Table t;
    t.open(dataFolder_, QStringLiteral("StkLine.dbf"));
    for (t.first(); !t.eof(); t.next())
        if (setupInteger(t, "COYCODE") == coyCode_)
            lines.push_back({setupText(t, "CNTRLCODE"), setupText(t, "STKDESC"), setupText(t, "fdesc")});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const SetupLine& a, const SetupLine& b) { return a.cntrlCode < b.cntrlCode; });
    return lines;
}

std::vector<LineItem> ButtonSetup::lineItems(const QString& stkLine, LineItemOrder order) const
{
    std::vector<LineItem> found;
    const QString line = stkLine.trimmed();
    data::Table t;
    t.open(dataFolder_, QStringLiteral("Materials.DBF"));
    // The columns by number, found once: a line is a small part of a large
    // table, so each row is looked at for its company and line first and
    // only the line's rows are read further.
    const auto column = [&](const char* name) { return t.fieldIndex(QLatin1String(name)); };
    const int coy = column("COYCODE"), lineCol = column("STKLINE"), code = column("MATCODE"),
              desc = column("MATDESC"), group = column("STKGROUP"), fdesc = column("fdesc"),
              active = column("MATACTIVE");
    const auto text = [&](int i) { return i < 0 ? QString() : t.field(i).asString().trimmed(); };
    // A plain text line column and an ASCII line are compared as stored
    // bytes, so the rows of other lines are never turned into text.
    bool ascii = lineCol >= 0;
    for (QChar c : line)
        ascii = ascii && c.unicode() < 0x80;
    const data::FieldDesc* lineField = ascii ? &t.structure().fields[size_t(lineCol)] : nullptr;
    if (lineField
        && (lineField->type != data::FieldType::Character || lineField->nullBit >= 0 || lineField->varLengthBit >= 0))
        lineField = nullptr;
    const QByteArray wanted = line.toLatin1();
    const auto onLine = [&] {
        if (lineField) {
            if (const std::optional<bool> is = data::storedTextIs(t.recordData() + lineField->offset,
                                                                  lineField->length, wanted))
                return *is;
        }
        return text(lineCol) == line;
    };
    found.reserve(t.recordCount());
    for (t.first(); !t.eof(); t.next()) {
        if ((coy < 0 ? 0 : int(t.field(coy).asInteger())) != coyCode_ || !onLine())
            continue;
        found.push_back({text(code), text(desc), text(group), text(fdesc),
                         active >= 0 && t.field(active).asInteger() != 0});
    }
    // Sorted as positions, so the merge moves numbers rather than items;
    // ties keep the table's order.
    QString LineItem::*key = nullptr;
    switch (order) {
    case LineItemOrder::ByCode: key = &LineItem::matCode; break;
    case LineItemOrder::ByDescription: key = &LineItem::matDesc; break;
    case LineItemOrder::ByGroup: key = &LineItem::stkGroup; break;
    case LineItemOrder::ByEntry: return found;
    }
    std::vector<uint32_t> at(found.size());
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = uint32_t(i);
    std::stable_sort(at.begin(), at.end(),
                     [&](uint32_t a, uint32_t b) { return found[a].*key < found[b].*key; });
    // The items put in that order where they stand, a cycle at a time.
    for (size_t i = 0; i < at.size(); ++i) {
        if (at[i] == i)
            continue;
        LineItem first = std::move(found[i]);
        size_t j = i;
        while (at[j] != i) {
            found[j] = std::move(found[at[j]]);
            const size_t next = at[j];
            at[j] = uint32_t(j);
            j = next;
        }
        found[j] = std::move(first);
        at[j] = uint32_t(j);
    }
    return found;
}

int ButtonSetup::linkCount() const
{
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    return int(setupRows(t, coyCode_, [](const data::Table&) { return true; }).size());
}

bool ButtonSetup::lineLinked(const QString& cntrlCode) const
{
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    const QString code = cntrlCode.trimmed();
    return !setupRows(t, coyCode_, [&](const data::Table& r) { return setupText(r, "STKLINE") == code; }).empty();
}

std::optional<int> ButtonSetup::createLink(const LinkSource& line, int firstId, ButtonRefusal* refused)
{
    const QString code = line.cntrlCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    return appendWithNextButtonId(
        t, coyCode_, firstId, [](const data::Table&) { return true; }, kMaxStockLineButtons,
        {QStringLiteral("COYCODE")}, {QStringLiteral("COYCODE"), QStringLiteral("BTNID")},
        {QStringLiteral("COYCODE"), QStringLiteral("STKLINE")},
        [&](data::Table& r) {
            setIfPresent(r, "MENUID", QStringLiteral("0"));
            r.field(QStringLiteral("STKLINE")).setString(code);
            setIfPresent(r, "BTNCAPTION", line.stkDesc);
            setIfPresent(r, "fdescptn", line.fdesc);
        },
        refused);
}

bool ButtonSetup::removeLink(int btnId)
{
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    return deleteSetupRows(
               t, setupRows(t, coyCode_, [&](const data::Table& r) { return setupInteger(r, "BTNID") == btnId; }))
           > 0;
}

bool ButtonSetup::setLinkColour(int btnId, const QString& colour)
{
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    return editSetupRow(
        t, coyCode_, [&](const data::Table& r) { return setupInteger(r, "BTNID") == btnId; },
        [&](data::Table& r) { setIfPresent(r, "btncolor", colour); });
}

bool ButtonSetup::setHasPics(int btnId, bool hasPics)
{
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    return editSetupRow(
        t, coyCode_, [&](const data::Table& r) { return setupInteger(r, "BTNID") == btnId; },
        [&](data::Table& r) {
            if (r.hasField(QStringLiteral("HASPICS")))
                r.field(QStringLiteral("HASPICS")).setInteger(hasPics ? 1 : 0);
        });
}

bool ButtonSetup::itemHasButton(const QString& matCode) const
{
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    const QString code = matCode.trimmed();
    return !setupRows(t, coyCode_, [&](const data::Table& r) { return setupText(r, "MATCODE") == code; }).empty();
}

std::optional<int> ButtonSetup::addItemButton(const QString& stkLine, const ItemSource& item, int limit,
                                              ButtonRefusal* refused)
{
    const QString line = stkLine.trimmed();
    const QString code = item.matCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    const auto ofLine = [&](const data::Table& r) { return setupText(r, "STKLINE") == line; };
    return appendWithNextButtonId(
        t, coyCode_, 0, ofLine, limit, {QStringLiteral("COYCODE"), QStringLiteral("STKLINE")},
        {QStringLiteral("COYCODE"), QStringLiteral("STKLINE"), QStringLiteral("BTNID")},
        {QStringLiteral("COYCODE"), QStringLiteral("MATCODE")},
        [&](data::Table& r) {
            r.field(QStringLiteral("STKLINE")).setString(line);
            r.field(QStringLiteral("MATCODE")).setString(code);
            setIfPresent(r, "SHORTDESC", item.matDesc);
            if (!item.fdesc.trimmed().isEmpty())
                setIfPresent(r, "fdesc", item.fdesc);
        },
        refused);
}

bool ButtonSetup::clearButton(const QString& stkLine, int btnId)
{
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    const QString line = stkLine.trimmed();
    return deleteSetupRows(t, setupRows(t, coyCode_, [&](const data::Table& r) {
               return setupText(r, "STKLINE") == line && setupInteger(r, "BTNID") == btnId;
           }))
           > 0;
}

int ButtonSetup::clearAllButtons(const QString& stkLine)
{
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    const QString line = stkLine.trimmed();
    return deleteSetupRows(t, setupRows(t, coyCode_, [&](const data::Table& r) {
                               return setupText(r, "STKLINE") == line;
                           }));
}

int ButtonSetup::clearOldButtons(const QString& stkLine, const QStringList& itemCodes)
{
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    const QString line = stkLine.trimmed();
    QStringList codes;
    for (const QString& c : itemCodes)
        codes << c.trimmed();
    return deleteSetupRows(t, setupRows(t, coyCode_, [&](const data::Table& r) {
                               return setupText(r, "STKLINE") == line && !codes.contains(setupText(r, "MATCODE"));
                           }));
}

bool ButtonSetup::setItemButtonText(const QString& stkLine, int btnId, const char* column, const QString& value)
{
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    const QString line = stkLine.trimmed();
    return editSetupRow(
        t, coyCode_,
        [&](const data::Table& r) { return setupText(r, "STKLINE") == line && setupInteger(r, "BTNID") == btnId; },
        [&](data::Table& r) { setIfPresent(r, column, value); });
}

bool ButtonSetup::setItemColour(const QString& stkLine, int btnId, const QString& colour)
{
    return setItemButtonText(stkLine, btnId, "button", colour);
}

bool ButtonSetup::setPicture(const QString& stkLine, int btnId, const QString& path)
{
    return setItemButtonText(stkLine, btnId, "IMAGELOC", path);
}

} // namespace brindle::pos
