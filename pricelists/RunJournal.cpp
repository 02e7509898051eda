/*
 * Turns a run's plan into the bytes of its journal and back. encodeRunPlan sends the plan through
 * one Writer into a single buffer while ColumnNames collects the columns used; their table follows
 * the plan, and four closing bytes say where it starts. decodeRunPlan picks the decoder by the
 * journal's mark: decodeCompact reads the table and then the plan with Reader, decodeStreamed
 * takes the older QDataStream form. Writer and Reader mirror each other, so a change in the order
 * or width of a field must be made in both. Bytes that fail a check end in damaged(), which throws
 * DataError.
 */
#include "pricelists/RunJournal.h"

#include "data/DataError.h"
#include "pricelists/NameIndex.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace brindle::pricelists {

namespace {

[[noreturn]] void damaged()
{
    throw data::DataError("The journal is damaged.");
}

// ---------------------------------------------------------------- writing

// Column names stand in the journal once, in a table at its head; each
// write names its column by its place in that table.
struct ColumnNames {
    QStringList names;
    NameIndex<quint32> index;

    // The lambda appends the name and returns its place, 0 for the first and 1 for the second.
    // Places already written stay right because names grows only at its end.
    quint32 of(const QString& name)
    {
        return index.of(name, [&](const QString& n) {
            names << n;
            return quint32(names.size() - 1);
        });
    }
};

// How a value is written: its kind in a byte, then as few bytes as it needs.
enum class Tag : quint8 {
    // The order gives the numbers, from Invalid as 0 to Other as 10, and they are stored in
    // journals. A tag put in between would shift the later ones and change how a journal already
    // written reads.
    Invalid,    // no value (a column the row lacked)
    NullText,   // a text never set
    Text,       // UTF-8, its length first
    Real,       // a double's eight bytes
    Cents,      // a double that is a whole number of hundredths, as Long of the hundredths
    Int,        // zig-zag variable-length
    Long,       // the same, of a 64-bit number
    False,
    True,
    Date,       // the day number, as Long
    Other,      // any other kind, as Qt streams a QVariant, its length first
};

class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}

    void byte(quint8 b) { out_.append(char(b)); }

    // Puts seven bits in each byte, lowest first, and sets the top bit while more follow. 300
    // becomes AC 02: its low seven bits are 2C, with the top bit AC, and 300 >> 7 leaves 2.
    // Sixty-four bits need ten bytes at most, hence buf.
    void count(quint64 v)
    {
        char buf[10];
        int n = 0;
        while (v >= 0x80) {
            buf[n++] = char(quint8(v) | 0x80);
            v >>= 7;
        }
        buf[n++] = char(v);
        out_.append(buf, n);
    }

    // Folds the sign into the lowest bit, so that small negative numbers stay short too: 0, -1, 1
    // and -3 become 0, 1, 2 and 5. Without it -1 would take ten bytes.
    void number(qint64 v) { count((quint64(v) << 1) ^ quint64(v >> 63)); }

    // The length is that of the UTF-8 bytes, not of the characters. A null and an empty text both
    // go in as length 0; value() tells them apart with NullText.
    void text(const QString& s)
    {
        // Most texts of a list are plain ASCII: their bytes go straight in.
        const qsizetype n = s.size();
        const QChar* c = s.constData();
        qsizetype i = 0;
        while (i < n && c[i].unicode() < 0x80)
            ++i;
        if (i == n) {
            count(quint64(n));
            const qsizetype at = out_.size();
            out_.resize(at + n);
            char* dst = out_.data() + at;
            for (qsizetype k = 0; k < n; ++k)
                dst[k] = char(c[k].unicode());
            return;
        }
        const QByteArray utf8 = s.toUtf8();
        count(quint64(utf8.size()));
        out_.append(utf8);
    }

    // Four bytes, lowest first.
    void fixed(quint32 v)
    {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out_.append(b, 4);
    }

    void bytes(const QByteArray& b)
    {
        count(quint64(b.size()));
        out_.append(b);
    }

    void value(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType: byte(quint8(Tag::Invalid)); return;
        case QMetaType::QString: {
            const QString s = v.toString();
            if (s.isNull()) {
                byte(quint8(Tag::NullText));
            } else {
                byte(quint8(Tag::Text));
                text(s);
            }
            return;
        }
        case QMetaType::Double: {
            // Prices and quantities are mostly whole hundredths: written as
            // such when they read back to the very same double.
            const double d = v.toDouble();
            // Below 9e15 a whole number still fits a double exactly, so m converts back without
            // rounding. An infinity or NaN fails the comparison and goes on to Real.
            if (const double hundredths = d * 100; std::abs(hundredths) < 9e15) {
                const qint64 m = std::llround(hundredths);
                const double again = double(m) / 100;
                // The bytes are compared, not the values, since -0.0 equals 0 and would lose its
                // sign as Cents. 12.35 becomes 1235, three bytes with the tag instead of nine;
                // 0.125 rounds to 13, reads back as 0.13 and is written as Real.
                if (std::memcmp(&again, &d, sizeof d) == 0) {
                    byte(quint8(Tag::Cents));
                    number(m);
                    return;
                }
            }
            byte(quint8(Tag::Real));
            char raw[sizeof d];
            std::memcpy(raw, &d, sizeof d);
            out_.append(raw, sizeof d);
            return;
        }
        case QMetaType::Int: byte(quint8(Tag::Int)); number(v.toInt()); return;
        case QMetaType::LongLong: byte(quint8(Tag::Long)); number(v.toLongLong()); return;
        case QMetaType::Bool: byte(quint8(v.toBool() ? Tag::True : Tag::False)); return;
        case QMetaType::QDate:
            // An invalid date has no day number to write; it leaves the switch and is streamed
            // below.
            if (const QDate d = v.toDate(); d.isValid()) {
                byte(quint8(Tag::Date));
                number(d.toJulianDay());
                return;
            }
            break;
        default: break;
        }
        QByteArray streamed;
        QDataStream s(&streamed, QIODevice::WriteOnly);
        // Reader::value() sets the same version; the two must change together, or a journal's
        // streamed values could be misread.
        s.setVersion(QDataStream::Qt_6_0);
        s << v;
        byte(quint8(Tag::Other));
        bytes(streamed);
    }

    void values(const QVariantList& list)
    {
        count(quint64(list.size()));
        for (const QVariant& v : list)
            value(v);
    }

    // The WriteWhen byte comes ahead of the other column and its text because the reader learns
    // from it whether those two follow.
    void writes(const std::vector<FieldWrite>& list, ColumnNames& names)
    {
        count(list.size());
        for (const FieldWrite& f : list) {
            count(names.of(f.field));
            byte(quint8(f.when));
            value(f.value);
            if (f.when == WriteWhen::WhenOtherDiffers) {
                count(names.of(f.otherField()));
                text(f.otherValue());
            }
        }
    }

    void texts(const QStringList& list)
    {
        count(quint64(list.size()));
        for (const QString& s : list)
            text(s);
    }

private:
    QByteArray& out_;
};

// ---------------------------------------------------------------- reading

class Reader {
public:
    // Reads in place, up to but not including to, so the bytes must outlive the Reader. Every move
    // forward goes through byte() or take(), which check the end first.
    Reader(const char* from, const char* to) : at_(from), end_(to) {}

    bool atEnd() const { return at_ == end_; }

    quint8 byte()
    {
        if (at_ == end_)
            damaged();
        return quint8(*at_++);
    }

    quint64 count()
    {
        quint64 v = 0;
        // Ten rounds cover 64 bits. A tenth byte that still announces another cannot come from
        // Writer::count().
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged();
    }

    // A count of things that each take at least one byte: never more than
    // the bytes left, so a damaged count cannot ask for a huge allocation.
    size_t things()
    {
        const quint64 n = count();
        if (n > quint64(end_ - at_))
            damaged();
        return size_t(n);
    }

    quint32 fixed()
    {
        const auto* b = reinterpret_cast<const quint8*>(take(4));
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }

    // Undoes the zig-zag: the lowest bit says whether to flip the rest. 5 gives 2 ^ -1 = -3, and 6
    // gives 3 ^ 0 = 3.
    qint64 number()
    {
        const quint64 z = count();
        return qint64(z >> 1) ^ -qint64(z & 1);
    }

    // Returns a pointer into the payload, not a copy. n is compared with the bytes left before at_
    // moves, which avoids forming a pointer past the end.
    const char* take(size_t n)
    {
        if (n > size_t(end_ - at_))
            damaged();
        const char* p = at_;
        at_ += n;
        return p;
    }

    QString text()
    {
        const size_t n = things();
        const char* p = take(n);
        return QString::fromUtf8(p, qsizetype(n));
    }

    QVariant value()
    {
        switch (Tag(byte())) {
        case Tag::Invalid: return {};
        case Tag::NullText: return QVariant(QString());
        case Tag::Text: return text();
        case Tag::Real: {
            double d = 0;
            std::memcpy(&d, take(sizeof d), sizeof d);
            return d;
        }
        case Tag::Cents: return double(number()) / 100;
        case Tag::Int: return int(number());
        case Tag::Long: return qlonglong(number());
        case Tag::False: return false;
        case Tag::True: return true;
        case Tag::Date: {
            const QDate d = QDate::fromJulianDay(number());
            if (!d.isValid())
                damaged();
            return d;
        }
        case Tag::Other: {
            const size_t n = things();
            // fromRawData makes no copy; the stream reads from the payload itself, which stays in
            // place while s is in use.
            QDataStream s(QByteArray::fromRawData(take(n), qsizetype(n)));
            s.setVersion(QDataStream::Qt_6_0);
            QVariant v;
            s >> v;
            if (s.status() != QDataStream::Ok)
                damaged();
            return v;
        }
        }
        damaged();
    }

    QVariantList values()
    {
        QVariantList out;
        const size_t n = things();
        out.reserve(qsizetype(n));
        for (size_t i = 0; i < n; ++i)
            out << value();
        return out;
    }

    void writes(std::vector<FieldWrite>& out, const QStringList& names)
    {
        auto name = [&] {
            const quint64 i = count();
            if (i >= quint64(names.size()))
                damaged();
            return names[qsizetype(i)];
        };
        const size_t n = things();
        out.clear();
        out.reserve(n);
        for (size_t k = 0; k < n; ++k) {
            QString field = name();
            const quint8 when = byte();
            // The byte is checked before the cast because it decides what is read next. A
            // WriteWhen numbered above WhenOtherDiffers would be refused here until this test is
            // widened.
            if (when > quint8(WriteWhen::WhenOtherDiffers))
                damaged();
            QVariant v = value();
            if (WriteWhen(when) == WriteWhen::WhenOtherDiffers) {
                QString other = name();
                out.emplace_back(std::move(field), std::move(v), WriteWhen(when), std::move(other), text());
            } else {
                out.emplace_back(std::move(field), std::move(v), WriteWhen(when));
            }
        }
    }

    QStringList texts()
    {
        QStringList out;
        const size_t n = things();
        out.reserve(qsizetype(n));
        for (size_t i = 0; i < n; ++i)
            out << text();
        return out;
    }

private:
    const char* at_;
    const char* end_;
};

enum : quint8 { kMayEdit = 1, kMayCreate = 2 };

// Edit alone gives 1, create alone 2, both 3. Journals store these bits, so their values must not
// change.
quint8 flags(bool mayEdit, bool mayCreate)
{
    return quint8((mayEdit ? kMayEdit : 0) | (mayCreate ? kMayCreate : 0));
}

RunPlan decodeCompact(const QByteArray& payload)
{
    // The table of column names first, from where the last four bytes say.
    if (payload.size() < 4)
        damaged();
    // In a payload of 1204 bytes whose last four say 1000, the plan takes bytes 0 to 999 and the
    // table 1000 to 1199; end points at byte 1200.
    const char* end = payload.constData() + payload.size() - 4;
    const quint32 namesAt = Reader(end, end + 4).fixed();
    if (namesAt > quint32(payload.size() - 4))
        damaged();
    Reader table(payload.constData() + namesAt, end);
    const QStringList names = table.texts();
    if (!table.atEnd())
        damaged();
    RunPlan plan;
    Reader r(payload.constData(), payload.constData() + namesAt);
    plan.kind = RunKind(r.number());
    plan.source = ListSource(r.number());
    plan.coyCode = int(r.number());
    plan.fileName = r.text();
    plan.keyField = r.text();
    for (size_t n = r.things(); n > 0; --n) {
        LinePlan l;
        l.code = r.text();
        l.description = r.text();
        plan.lines.push_back(std::move(l));
    }
    for (size_t n = r.things(); n > 0; --n) {
        GroupPlan g;
        g.line = r.text();
        g.group = r.text();
        g.description = r.text();
        plan.groups.push_back(std::move(g));
    }
    for (size_t n = r.things(); n > 0; --n) {
        SupplierPlan p;
        p.code = r.text();
        p.name = r.text();
        plan.suppliers.push_back(std::move(p));
    }
    plan.items.resize(r.things());
    std::vector<std::shared_ptr<const std::vector<FieldWrite>>> shared;
    for (ItemPlan& i : plan.items) {
        i.lineNo = int(r.count());
        i.code = r.text();
        i.key = r.text();
        const quint8 f = r.byte();
        i.mayEdit = f & kMayEdit;
        i.mayCreate = f & kMayCreate;
        // 0 means no shared list. A number one above the lists known so far announces a new list,
        // written right behind it; a lower one points back. With two lists known, 3 brings a new
        // one, 1 and 2 reuse theirs, and 4 is damage.
        if (const quint64 number = r.count(); number == shared.size() + 1) {
            auto list = std::make_shared<std::vector<FieldWrite>>();
            r.writes(*list, names);
            shared.push_back(std::move(list));
            i.sharedNewFields = shared.back();
        } else if (number > 0) {
            if (number > shared.size())
                damaged();
            i.sharedNewFields = shared[size_t(number - 1)];
        }
        r.writes(i.newFields, names);
        r.writes(i.setFields, names);
        i.before = r.values();
    }
    plan.sideRows.resize(r.things());
    for (SideRowPlan& s : plan.sideRows) {
        s.lineNo = int(r.count());
        s.table = r.text();
        s.keyFields = r.texts();
        const quint8 f = r.byte();
        s.mayEdit = f & kMayEdit;
        s.mayCreate = f & kMayCreate;
        const qint64 with = r.number();
        // The items are already read, so the index can be checked against them; outside the list
        // it becomes -1.
        s.withItem = with >= 0 && with < qint64(plan.items.size()) ? int(with) : -1;
        r.writes(s.fields, names);
        s.before = r.values();
    }
    if (!r.atEnd())
        damaged();
    return plan;
}

// ---------------------------------------------------------------- the build before's journal

void readStreamedWrites(QDataStream& s, std::vector<FieldWrite>& out, const QStringList& names)
{
    quint32 n = 0;
    s >> n;
    out.clear();
    auto name = [&](quint16 i) {
        if (i >= names.size()) {
            // No exception here: the failed status stops the loops, and decodeStreamed() turns it
            // into damaged() at its end.
            s.setStatus(QDataStream::ReadCorruptData);
            return QString();
        }
        return names[i];
    };
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        quint16 field = 0;
        quint8 when = 0;
        QVariant value;
        s >> field >> when >> value;
        QString otherField, otherValue;
        if (WriteWhen(when) == WriteWhen::WhenOtherDiffers) {
            quint16 other = 0;
            s >> other >> otherValue;
            otherField = name(other);
        }
        out.emplace_back(name(field), std::move(value), WriteWhen(when), std::move(otherField), std::move(otherValue));
    }
}

// Grows the list row by row without reserving, so a count far beyond the data costs little: the
// first read past the end fails the stream and stops the loop.
template <typename T, typename ReadOne>
void readStreamedList(QDataStream& s, std::vector<T>& out, ReadOne readOne)
{
    quint32 n = 0;
    s >> n;
    out.clear();
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        T v;
        readOne(v);
        out.push_back(std::move(v));
    }
}

// The values a plan's rows held before the run, for the rows it read them
// of (index in the list, values in the order of the row's writes).
template <typename Row>
void readStreamedBefore(QDataStream& s, std::vector<Row>& rows)
{
    quint32 n = 0;
    s >> n;
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        quint32 i = 0;
        QVariantList values;
        s >> i >> values;
        if (i >= rows.size()) {
            s.setStatus(QDataStream::ReadCorruptData);
            break;
        }
        rows[i].before = std::move(values);
    }
}

RunPlan decodeStreamed(const QByteArray& payload)
{
    RunPlan plan;
    QDataStream s(payload);
    s.setVersion(QDataStream::Qt_6_0);
    qint32 kind = 0, source = 0, coy = 0;
    s >> kind >> source >> coy >> plan.fileName >> plan.keyField;
    plan.kind = RunKind(kind);
    plan.source = ListSource(source);
    plan.coyCode = coy;
    readStreamedList(s, plan.lines, [&](LinePlan& l) { s >> l.code >> l.description; });
    readStreamedList(s, plan.groups, [&](GroupPlan& g) { s >> g.line >> g.group >> g.description; });
    readStreamedList(s, plan.suppliers, [&](SupplierPlan& p) { s >> p.code >> p.name; });
    QStringList names;
    // The names stand ahead of the items here, so the writes can be resolved in one pass, without
    // the jump decodeCompact() makes.
    s >> names;
    readStreamedList(s, plan.items, [&](ItemPlan& i) {
        qint32 lineNo = 0;
        s >> lineNo >> i.code >> i.key >> i.mayEdit >> i.mayCreate;
        i.lineNo = lineNo;
        readStreamedWrites(s, i.newFields, names);
        readStreamedWrites(s, i.setFields, names);
    });
    readStreamedList(s, plan.sideRows, [&](SideRowPlan& r) {
        qint32 lineNo = 0, withItem = -1;
        s >> lineNo >> r.table >> r.keyFields >> r.mayEdit >> r.mayCreate >> withItem;
        r.lineNo = lineNo;
        r.withItem = withItem < int(plan.items.size()) ? withItem : -1;
        readStreamedWrites(s, r.fields, names);
    });
    // The rows as they stood before the run came last, where the build
    // before that stopped reading.
    if (!s.atEnd()) {
        readStreamedBefore(s, plan.items);
        readStreamedBefore(s, plan.sideRows);
    }
    // One check serves all the reads above, since QDataStream keeps its first error and later
    // reads do not clear it.
    if (s.status() != QDataStream::Ok)
        damaged();
    return plan;
}

} // namespace

QByteArray encodeRunPlan(const RunPlan& plan)
{
    // One buffer, written once: the column names the writes use are known
    // only after them, so their table comes last, found from the four
    // bytes that end the plan.
    ColumnNames names;
    QByteArray out;
    // Room enough for most plans (a load's item takes some 190 bytes, an
    // update's 90); room never written costs nothing.
    out.reserve(qsizetype(plan.items.size()) * 256 + qsizetype(plan.sideRows.size()) * 128 + 4096);
    Writer w(out);
    w.number(qint64(plan.kind));
    w.number(qint64(plan.source));
    w.number(plan.coyCode);
    w.text(plan.fileName);
    w.text(plan.keyField);
    w.count(plan.lines.size());
    for (const LinePlan& l : plan.lines) {
        w.text(l.code);
        w.text(l.description);
    }
    w.count(plan.groups.size());
    for (const GroupPlan& g : plan.groups) {
        w.text(g.line);
        w.text(g.group);
        w.text(g.description);
    }
    w.count(plan.suppliers.size());
    for (const SupplierPlan& p : plan.suppliers) {
        w.text(p.code);
        w.text(p.name);
    }
    w.count(plan.items.size());
    // Keyed by the list's address, not its contents: two equal lists at different addresses are
    // written twice. The plan keeps the lists alive meanwhile, so an address stands for one list.
    std::unordered_map<const void*, quint64> shared;
    for (const ItemPlan& i : plan.items) {
        // count() is unsigned: a line number of -1 would turn into a huge ten-byte number, so
        // anything below 0 is written as 0.
        w.count(quint64(std::max(i.lineNo, 0)));
        w.text(i.code);
        w.text(i.key);
        w.byte(flags(i.mayEdit, i.mayCreate));
        // A shared list stands once, where its first item names it; later
        // items name it by its number.
        if (!i.sharedNewFields) {
            w.count(0);
        } else if (const auto found = shared.find(i.sharedNewFields.get()); found != shared.end()) {
            w.count(found->second);
        } else {
            // Numbers start at 1, as 0 says that there is no list, and follow the order of first
            // use, which is how decodeCompact() counts them.
            const quint64 number = shared.size() + 1;
            shared.emplace(i.sharedNewFields.get(), number);
            w.count(number);
            w.writes(*i.sharedNewFields, names);
        }
        w.writes(i.newFields, names);
        w.writes(i.setFields, names);
        w.values(i.before);
    }
    w.count(plan.sideRows.size());
    for (const SideRowPlan& r : plan.sideRows) {
        w.count(quint64(std::max(r.lineNo, 0)));
        w.text(r.table);
        w.texts(r.keyFields);
        w.byte(flags(r.mayEdit, r.mayCreate));
        w.number(r.withItem);
        w.writes(r.fields, names);
        w.values(r.before);
    }
    // The offset has four bytes, and decodeCompact() also holds the payload's size in 32 bits. The
    // 4096 leaves room for the table and the offset, which are added after this check.
    if (out.size() > qsizetype(std::numeric_limits<quint32>::max()) - 4096)
        throw data::DataError("The list is too large for the journal of one run; split it in parts.");
    // Taken before the table is written, and after the last writes() call, since that call may
    // still add a name.
    const auto namesAt = quint32(out.size());
    w.texts(names.names);
    w.fixed(namesAt);
    return out;
}

// An unknown mark is treated as damage, not tried with either decoder.
RunPlan decodeRunPlan(const QByteArray& payload, const QByteArray& mark)
{
    if (mark == kRunJournalMark)
        return decodeCompact(payload);
    if (mark == kRunJournalMarkBefore)
        return decodeStreamed(payload);
    damaged();
}

} // namespace brindle::pricelists
