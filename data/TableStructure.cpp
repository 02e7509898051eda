// Creating tables and changing their structure: add columns, pack, zap.
// Each change opens the table exclusively, writes the complete new table
// beside the old one and swaps the files in only when it is complete (see
// TableFiles.h), then has the structural index rebuilt.
#include "data/Table.h"
#include "platform/DurableSteps.h"

#include "data/dbf/TableImpl.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace brindle::data {

using namespace dbf;

// ---------------------------------------------------------------- ColumnDef

namespace {
// Shared start of the factories below. A length left at 0 belongs to a type whose width describe()
// fixes itself, and nothing is checked here: a bad name or length is refused only when describe()
// sees it.
ColumnDef column(std::string name, FieldType type, int length = 0, int decimals = 0)
{
    ColumnDef c;
    c.name = std::move(name);
    c.type = type;
    c.length = length;
    c.decimals = decimals;
    return c;
}
} // namespace

ColumnDef ColumnDef::character(std::string name, int length) { return column(std::move(name), FieldType::Character, length); }
ColumnDef ColumnDef::numeric(std::string name, int length, int decimals) { return column(std::move(name), FieldType::Numeric, length, decimals); }
ColumnDef ColumnDef::floating(std::string name, int length, int decimals) { return column(std::move(name), FieldType::Float, length, decimals); }
ColumnDef ColumnDef::integer(std::string name) { return column(std::move(name), FieldType::Integer); }
ColumnDef ColumnDef::autoInc(std::string name)
{
    ColumnDef c = column(std::move(name), FieldType::Integer);
    c.autoIncrement = true;
    return c;
}
ColumnDef ColumnDef::doubleValue(std::string name, int decimals) { return column(std::move(name), FieldType::Double, 8, decimals); }
ColumnDef ColumnDef::currency(std::string name) { return column(std::move(name), FieldType::Currency); }
ColumnDef ColumnDef::date(std::string name) { return column(std::move(name), FieldType::Date); }
ColumnDef ColumnDef::dateTime(std::string name) { return column(std::move(name), FieldType::DateTime); }
ColumnDef ColumnDef::logical(std::string name) { return column(std::move(name), FieldType::Logical); }
ColumnDef ColumnDef::memo(std::string name) { return column(std::move(name), FieldType::Memo); }
ColumnDef ColumnDef::blob(std::string name) { return column(std::move(name), FieldType::Blob); }
ColumnDef ColumnDef::varchar(std::string name, int length) { return column(std::move(name), FieldType::Varchar, length); }
ColumnDef ColumnDef::varbinary(std::string name, int length) { return column(std::move(name), FieldType::Varbinary, length); }
// The text lives in the memo file, so the field is a Memo and describe() gives the row 4 bytes for
// it whatever the length. Either flag set here is enough for describe() to mark the field binary.
ColumnDef ColumnDef::nvarchar(std::string name, int length)
{
    ColumnDef c = column(std::move(name), FieldType::Memo, length);
    c.unicode = true;
    c.binary = true;
    return c;
}

namespace {

// Never returns, which lets describe() use it as the end of a check or of a case. The reason is
// passed without a full stop, as the message adds one.
[[noreturn]] void badColumn(const QString& table, const ColumnDef& c, const std::string& why)
{
    throw DataError("The column " + c.name + " cannot be added to table " + table.toStdString() + ": " + why + ".");
}

// Turns a column definition into a field descriptor, or throws. Offsets and null bits stay unset
// until finishHeader() lays out the record. Both callers run it before they create a file, so a
// refused column leaves nothing to clean up.
FieldDesc describe(const QString& table, const ColumnDef& c)
{
    FieldDesc f;
    if (c.name.empty() || c.name.size() > 10)
        badColumn(table, c, "a column name has 1 to 10 characters");
    for (char ch : c.name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'))
            badColumn(table, c, "the name may hold only letters, digits and '_'");
    f.name = c.name;
    // Names are stored in capitals ('a' is 97, 'A' is 65, hence the 32). createTable() relies on
    // this when it looks for duplicates with a plain comparison.
    for (char& ch : f.name)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 32);
    f.type = c.type;
    switch (c.type) {
    case FieldType::Character:
        if (c.length < 1 || c.length > 254)
            badColumn(table, c, "a character column holds 1 to 254 characters");
        f.length = uint8_t(c.length);
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        // The decimal point and one digit before it need two places: a length of 5 takes at most 3
        // decimals, as in 9.999. With no decimals that test is skipped, or a length of 1 would
        // fail it.
        if (c.length < 1 || c.length > 20 || c.decimals < 0 || (c.decimals > 0 && c.decimals > c.length - 2))
            badColumn(table, c, "a numeric column has 1 to 20 digits and room for its decimals");
        f.length = uint8_t(c.length);
        f.decimals = uint8_t(c.decimals);
        break;
    case FieldType::Integer:
        f.length = 4;
        break;
    case FieldType::Double:
        f.length = 8;
        // Out of range decimals are pulled into 0 to 18 here, not refused as they are for a
        // numeric column.
        f.decimals = uint8_t(std::clamp(c.decimals, 0, 18));
        break;
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::DateTime:
        f.length = 8;
        break;
    case FieldType::Logical:
        f.length = 1;
        break;
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
        f.length = 4;
        break;
    case FieldType::Varchar:
    case FieldType::Varbinary:
        // With at most 254 bytes, the length of a value shorter than the field fits in the field's
        // own last byte, where blankRecord() puts the 0 of an empty one.
        if (c.length < 1 || c.length > 254)
            badColumn(table, c, "a varchar column holds 1 to 254 characters");
        f.length = uint8_t(c.length);
        break;
    case FieldType::NullFlags:
        badColumn(table, c, "the null flags are kept by the table itself");
    }
    // This flag makes finishHeader() reserve a bit for the field in _NullFlags.
    if (c.nullable)
        f.flags |= kFlagNullable;
    if (c.binary || c.unicode || c.type == FieldType::Blob || c.type == FieldType::Varbinary)
        f.flags |= kFlagBinary;
    if (c.autoIncrement) {
        if (c.type != FieldType::Integer)
            badColumn(table, c, "only integer columns can number themselves");
        f.flags |= kFlagAutoInc;
    }
    return f;
}

// Completes a header from its user fields: offsets, the _NullFlags field,
// the record length and the version; parsing the result back gives the
// field bits exactly as a reader will see them.
TableHeader finishHeader(TableHeader h, std::vector<FieldDesc> userFields, std::vector<uint32_t> autoNext,
    std::vector<uint8_t> autoStep, const std::string& path)
{
    // Counts the bits _NullFlags must hold: one for each varying length field and one for each
    // nullable field, so a nullable varchar takes two.
    bool needsVfp = false, varLength = false, autoInc = false, memoFields = false;
    int bits = 0;
    for (const FieldDesc& f : userFields) {
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::DateTime:
        case FieldType::Blob:
            needsVfp = true;
            break;
        case FieldType::Varchar:
        case FieldType::Varbinary:
            needsVfp = varLength = true;
            ++bits;
            break;
        default:
            break;
        }
        if (f.flags & kFlagNullable) {
            needsVfp = true;
            ++bits;
        }
        // The whole mask has to be set: a field that carries just part of its bits is not counted
        // as numbering itself.
        if ((f.flags & kFlagAutoInc) == kFlagAutoInc)
            autoInc = true;
        if (isMemoType(f.type))
            memoFields = true;
    }
    // This goes one way: a table already in the Visual FoxPro format stays in it even if none of
    // its fields needs it.
    if (needsVfp)
        h.visualFoxPro = true;
    if (h.visualFoxPro) {
        // The version never drops below what the table had, and varying length outranks self
        // numbering. A 0x30 table given a varchar becomes 0x32; a 0x31 table given a date stays
        // 0x31.
        h.version = (varLength || h.version == 0x32) ? 0x32 : (autoInc || h.version == 0x31) ? 0x31 : 0x30;
        // A table coming from the older format may bring memo fields of another width. They become
        // 4 byte block numbers, which is why restructure() moves memo fields through memoBlock()
        // and setMemoBlock() and not byte by byte.
        for (FieldDesc& f : userFields)
            if (isMemoType(f.type))
                f.length = 4;
    } else {
        // No nullable field gets here, since one sets needsVfp above, so clearing the flags loses
        // no null bit.
        h.version = memoFields ? 0xF5 : 0x03;
        for (FieldDesc& f : userFields)
            f.flags = 0;
    }
    h.layout = RecordLayout();
    // Byte 0 of a record is its live or deleted flag, so fields start at 1. A character field of
    // 10 and an integer get offsets 1 and 11, and the record is 15 bytes long.
    uint32_t offset = 1;
    for (FieldDesc& f : userFields) {
        f.offset = offset;
        // Bit numbers from the old layout are dropped here; the parse at the end hands them out
        // anew.
        f.nullBit = f.varLengthBit = -1;
        offset += f.length;
        h.layout.fields.push_back(f);
    }
    // The bits are rounded up to whole bytes, so 9 bits take 2. The field goes after the user
    // fields, which keeps their indexes the same in the layout as in userFields. The numbering
    // arrays get an entry too, to stay in step with the fields.
    if (bits > 0) {
        FieldDesc nf;
        nf.name = "_NullFlags";
        nf.type = FieldType::NullFlags;
        nf.offset = offset;
        nf.length = uint8_t((bits + 7) / 8);
        nf.flags = kFlagSystem | kFlagBinary;
        offset += nf.length;
        h.layout.fields.push_back(nf);
        autoNext.push_back(0);
        autoStep.push_back(0);
    }
    // Tested while the sum is still 32 bits wide: the cast to uint16_t below would wrap a longer
    // record to a small length.
    if (offset > 65535)
        throw DataError("The table " + path + " would have records longer than 65535 bytes.");
    h.layout.recordLength = offset;
    h.recordLength = uint16_t(offset);
    h.autoIncNext = std::move(autoNext);
    h.autoIncStep = std::move(autoStep);
    // Only the memo bit is worked out again. The other bits carry over, among them the index flag
    // that rebuildIndex() reads back from the new file.
    h.tableFlags = uint8_t((h.tableFlags & ~kTableHasMemo) | (memoFields && h.visualFoxPro ? kTableHasMemo : 0));
    // A count of 0 agrees with the file size given to the parse, which is that of the header
    // alone. TableWriter::finish() puts in the real count.
    h.recordCount = 0;
    const std::vector<uint8_t> bytes = buildHeader(h);
    TableHeader parsed = parseHeader(bytes.data(), bytes.size(), bytes.size(), path);
    parsed.autoIncNext = h.autoIncNext;
    parsed.autoIncStep = h.autoIncStep;
    return parsed;
}

// The row that templateRecord() starts from. The null flag bytes stay 0 in the first pass, as
// their bits are set one by one in the second.
std::vector<uint8_t> blankRecord(const RecordLayout& layout)
{
    std::vector<uint8_t> rec(layout.recordLength, 0);
    rec[0] = kLiveFlag;
    for (const FieldDesc& f : layout.fields)
        if (f.type != FieldType::NullFlags)
            blankField(f, rec.data());
    for (const FieldDesc& f : layout.fields)
        if (f.varLengthBit >= 0) {
            // A set length bit says that the value does not fill the field and that the last byte
            // holds its length. With 0 there the value is empty; with the bit clear it would read
            // as a full width value.
            setNullBit(layout, rec.data(), f.varLengthBit, true);
            rec[f.offset + f.length - 1] = 0;
        }
    return rec;
}

// Writes a table file: header, records fed by the caller, end mark.
class TableWriter {
public:
    // Truncates whatever an earlier attempt left under this name. The header goes into the buffer
    // first, with the count it came with, to hold the place that finish() writes over.
    TableWriter(const std::string& path, TableHeader header) : path_(path), header_(std::move(header))
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw DataError("Could not write " + path + ": " + std::strerror(errno));
        const std::vector<uint8_t> head = buildHeader(header_);
        buf_.assign(head.begin(), head.end());
    }
    ~TableWriter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The record must be recordLength bytes long, as it is copied without a check. The buffer is
    // written out once it reaches 1 MiB.
    void add(const uint8_t* record)
    {
        buf_.insert(buf_.end(), record, record + header_.recordLength);
        ++count_;
        if (buf_.size() >= (1u << 20))
            flush();
    }
    uint32_t count() const { return count_; }
    // Changes only the header in memory, so it must be called before finish(), which writes that
    // header to the file.
    void setAutoIncNext(size_t field, uint32_t next) { header_.autoIncNext[field] = next; }
    // Without this call the last rows stay in the buffer and the file has no end mark. The header
    // is written again at offset 0 after the rows, when the count is known; it has the same fields
    // as the first one and covers exactly its place.
    void finish()
    {
        buf_.push_back(kEofMark);
        flush();
        header_.recordCount = count_;
        const std::vector<uint8_t> head = buildHeader(header_);
        writeAt(fd_, head.data(), head.size(), 0, path_);
        ::close(fd_);
        // Keeps the destructor from closing the descriptor a second time, when the number may
        // already belong to another file.
        fd_ = -1;
    }

private:
    void flush()
    {
        writeAt(fd_, buf_.data(), buf_.size(), off_t(written_), path_);
        written_ += buf_.size();
        buf_.clear();
    }
    std::string path_;
    TableHeader header_;
    int fd_ = -1;
    std::vector<uint8_t> buf_;
    uint64_t written_ = 0;
    uint32_t count_ = 0;
};

// Encodes default values into a record through the ordinary field setters.
// Memo defaults go to the new memo file once; every row shares that block
// until a row's value changes.
std::vector<uint8_t> templateRecord(const QString& tableName, const TableHeader& header,
    const std::vector<std::pair<int, const ColumnDef*>>& newColumns, MemoFile* memo)
{
    // This table is never opened. Its Impl gets just what the field setters work on: header,
    // codec, blank row, edit buffer and the append state.
    Table scratch;
    Table::Impl& d = TableInternals::of(scratch);
    d.name = tableName;
    d.header = header;
    d.codec = &TextCodec::forCodePageMark(header.codePageMark);
    d.blank = blankRecord(header.layout);
    d.editBuf = d.blank;
    d.state = TableState::Append;
    // A column without a default is set to null if it is nullable, and otherwise keeps its blank
    // value.
    for (auto& [index, def] : newColumns) {
        Field field(&scratch, index);
        if (def->defaultValue.isValid() && !def->defaultValue.isNull())
            field.setValue(def->defaultValue);
        else if (def->nullable)
            field.clear();
    }
    std::vector<uint8_t> rec = d.editBuf;
    // The setters leave memo values in pendingMemo, not in the row, so they are written here and
    // the row gets their block numbers. An empty value needs no block and is stored as 0.
    for (auto& [index, value] : d.pendingMemo) {
        const FieldDesc& f = header.layout.fields[size_t(index)];
        uint32_t block = 0;
        if (!value.isEmpty() && memo)
            block = memo->write(value, f.type != FieldType::Memo || (f.flags & kFlagBinary), false);
        setMemoBlock(f, rec.data(), block);
    }
    d.pendingMemo.clear();
    // Leaves the append state, so that scratch is not destroyed as a table in the middle of an
    // edit.
    d.state = TableState::Inactive;
    return rec;
}

// Owns the descriptor, so it cannot be copied: two owners would close it twice. A failed open may
// be passed in; the caller tests fd.
struct FileHandle {
    explicit FileHandle(int f) : fd(f) {}
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd;
};

// The new files of a change that fails before its commit mark are removed,
// so a failed change leaves the folder as it found it.  Once the mark is
// written they belong to the swap (see TableFiles.h) and stay.
class NewFiles {
public:
    NewFiles(const TableFiles& files, std::vector<std::string> paths)
        : mark_(files.base + ".swap"), paths_(std::move(paths)) {}
    // If commitSwap() throws, the mark on disk decides: once it exists the files stay, because the
    // swap needs them. A listed file that was never made, such as the memo file of a table without
    // memos, does no harm here.
    ~NewFiles()
    {
        if (paths_.empty() || QFileInfo::exists(QString::fromStdString(mark_)))
            return;
        for (const std::string& path : paths_)
            platform::durable::unlink(path.c_str());
    }
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;
    void committed() { paths_.clear(); }

private:
    std::string mark_;
    std::vector<std::string> paths_;
};

// Holds the new table file exclusively from before the swap until the index
// has been rebuilt, then lets go.
class NewFileGuard {
public:
    explicit NewFileGuard(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0 || !tryLock(fd_, LockKind::Write, kOpenLockOffset, 1))
            throw DataError("Could not lock " + path + ".");
    }
    ~NewFileGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // rebuildIndex() reads through this descriptor, and so reads the very file that is locked.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Does nothing if no index factory is set or the factory gives no index for the table. The header
// is read back from the new file, so the index is built from what a reader will find there.
void rebuildIndex(const TableFiles& files, const QString& name, int fd)
{
    const TableIndexFactory& factory = tableIndexFactory();
    if (!factory)
        return;
    const uint64_t size = fileSize(fd, files.dbf);
    uint8_t first[kFileHeaderSize] = {};
    readAt(fd, first, sizeof first, 0, files.dbf);
    // The header's full length stands in its bytes 8 and 9, so the fixed part is read first and
    // the whole after it. The lower bound keeps the buffer large enough for the fixed part
    // whatever those bytes say.
    std::vector<uint8_t> head(std::max<size_t>(getLE16(first + 8), kFileHeaderSize));
    const size_t n = readAt(fd, head.data(), head.size(), 0, files.dbf);
    const TableHeader header = parseHeader(head.data(), n, size, files.dbf);
    TableIndexContext ctx;
    ctx.tablePath = files.dbf;
    ctx.tableName = name.toStdString();
    // The context points into header, which is declared before the index and so outlives it.
    ctx.layout = &header.layout;
    ctx.mode = OpenMode::Exclusive;
    ctx.hasProductionIndexFlag = (header.tableFlags & kTableHasIndex) != 0;
    ctx.toBeRebuilt = true;
    std::unique_ptr<TableIndex> index = factory(ctx);
    if (!index)
        return;
    RecordSource source;
    source.recordCount = header.recordCount;
    // Gives the visitor each row with its number, counted from 1, deleted rows included. The
    // pointer is good only during the call, because the next block reuses the buffer.
    source.forEach = [&](const std::function<void(uint32_t, const uint8_t*)>& visit) {
        const size_t len = header.recordLength;
        // As many whole records as fit in 256 KiB. With 100 byte records that is 2621, so 6000
        // rows come in blocks of 2621, 2621 and 758.
        const uint32_t per = uint32_t(std::max<size_t>(1, (256 * 1024) / len));
        std::vector<uint8_t> buf;
        for (uint32_t r = 1; r <= header.recordCount; r += per) {
            const uint32_t k = std::min(per, header.recordCount - r + 1);
            buf.resize(size_t(k) * len);
            readAt(fd, buf.data(), buf.size(), off_t(header.headerLength) + off_t(r - 1) * off_t(len), files.dbf);
            for (uint32_t i = 0; i < k; ++i)
                visit(r + i, buf.data() + size_t(i) * len);
        }
    };
    index->rebuild(header.layout, source);
}

enum class Restructure { AddColumns, Pack, Zap };

// Builds the new files beside the old, locks the new table, swaps, closes the old table and
// rebuilds the index, in that order. If anything throws before the swap, the old files are
// untouched and NewFiles removes the new ones.
void restructure(const QString& folder, const QString& name, Restructure what, const std::vector<ColumnDef>& columns)
{
    Table old;
    old.open(folder, name, OpenMode::Exclusive);
    Table::Impl& d = TableInternals::of(old);
    // The index is built again for the new file below, which a tag this
    // program cannot keep does not survive: such a table is left as it is.
    // (A damaged index cannot say; it is built afresh.)
    std::optional<std::string> refusal;
    try {
        refusal = d.index ? d.index->writeRefusal() : std::nullopt;
    } catch (const DataError&) {
    }
    // Thrown outside the try block, whose catch would otherwise swallow it.
    if (refusal)
        throw DataError(*refusal);
    d.index.reset();
    // Copies, because both are used after old.close(). The header and layout below are references
    // into the open table and must not be used after it.
    const TableFiles files = d.files;
    const QString tableName = d.name;
    const TableHeader& oh = d.header;
    const RecordLayout& ol = oh.layout;

    std::vector<FieldDesc> fields;
    std::vector<uint32_t> autoNext;
    std::vector<uint8_t> autoStep;
    for (size_t i = 0; i < ol.fields.size(); ++i) {
        // finishHeader() makes a new null flags field sized for the new columns, so the old one is
        // left out.
        if (ol.fields[i].type == FieldType::NullFlags)
            continue;
        fields.push_back(ol.fields[i]);
        autoNext.push_back(i < oh.autoIncNext.size() ? oh.autoIncNext[i] : 0);
        autoStep.push_back(i < oh.autoIncStep.size() ? oh.autoIncStep[i] : 0);
    }
    const size_t oldUserFields = fields.size();
    for (const ColumnDef& c : columns) {
        FieldDesc f = describe(tableName, c);
        // Ignores case, as names read from an existing file need not be in capitals. The list
        // already holds the new columns handled so far, so two equal names in one call are caught
        // too.
        for (const FieldDesc& e : fields)
            if (QString::fromStdString(e.name).compare(QString::fromStdString(f.name), Qt::CaseInsensitive) == 0)
                badColumn(tableName, c, "the table already has a column of that name");
        fields.push_back(f);
        // Numbering starts at 1 in steps of 1. Once the existing rows have their numbers, the next
        // value is moved past them by setAutoIncNext().
        autoNext.push_back(c.autoIncrement ? 1 : 0);
        autoStep.push_back(c.autoIncrement ? 1 : 0);
    }
    TableHeader base = oh;
    TableHeader nh = finishHeader(base, fields, autoNext, autoStep, files.dbf);
    const RecordLayout& nl = nh.layout;
    const bool withMemo = nh.hasMemoFields;

    // Map old user fields to the new ones (same order, the first oldUserFields).
    std::vector<std::pair<const FieldDesc*, const FieldDesc*>> copies;
    {
        size_t k = 0;
        for (const FieldDesc& f : ol.fields) {
            if (f.type == FieldType::NullFlags)
                continue;
            copies.emplace_back(&f, &nl.fields[k++]);
        }
    }
    // One more than the highest bit in use, or 0 when no field has a bit, since unused bits are
    // -1.
    int oldBits = 0;
    for (const FieldDesc& f : ol.fields)
        oldBits = std::max({oldBits, f.nullBit + 1, f.varLengthBit + 1});

    const std::string newDbf = files.dbf + ".new";
    const std::string newFpt = files.fpt + ".new";
    // Declared before the files are made, so a failure halfway through the memo copy is covered,
    // and destroyed after the memo file and the writer, which have closed their files by then.
    NewFiles pending(files, {newDbf, newFpt});
    std::unique_ptr<MemoFile> newMemo;
    if (withMemo) {
        if (what == Restructure::AddColumns && d.memo.isOpen()) {
            // Old memo values stay where they are: the new memo file starts as
            // a copy of the old one.
            const FileHandle in(::open(files.fpt.c_str(), O_RDONLY | O_CLOEXEC));
            const FileHandle out(::open(newFpt.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
            if (in.fd < 0 || out.fd < 0)
                throw DataError("Could not write " + newFpt + ": " + std::strerror(errno));
            std::vector<char> buf(1 << 20);
            off_t at = 0;
            for (;;) {
                // Moves on by what was really read, so a short read is followed by one for the
                // rest, and 0 means the end.
                const size_t got = readAt(in.fd, buf.data(), buf.size(), at, files.fpt);
                if (got == 0)
                    break;
                writeAt(out.fd, buf.data(), got, at, newFpt);
                at += off_t(got);
            }
        } else {
            // Pack fills this file with the values still in use, and zap leaves the old ones
            // behind. The old block size is kept if there was a memo file.
            MemoFile::create(newFpt, d.memo.isOpen() ? d.memo.blockSize() : kDefaultMemoBlockSize);
        }
        newMemo = std::make_unique<MemoFile>();
        newMemo->open(newFpt, true);
    }

    std::vector<std::pair<int, const ColumnDef*>> newColumns;
    for (size_t i = 0; i < columns.size(); ++i)
        newColumns.emplace_back(int(oldUserFields + i), &columns[i]);
    // Must come after the new memo file is open, as memo defaults are written to it here.
    const std::vector<uint8_t> tmpl = templateRecord(tableName, nh, newColumns, newMemo.get());

    TableWriter writer(newDbf, nh);
    // Zap skips the rows and so writes a table with a header and an end mark. Its numbering
    // columns keep the next values taken from the old header and do not start again at 1.
    if (what != Restructure::Zap) {
        std::vector<uint8_t> oldRec(oh.recordLength);
        std::vector<uint8_t> rec;
        uint32_t autoNumber = 0;
        for (uint32_t r = 1; r <= d.count; ++r) {
            d.loadRecord(r, oldRec.data());
            if (what == Restructure::Pack && oldRec[0] == kDeletedFlag)
                continue;
            // Starting from the template gives the new columns their defaults; the old fields are
            // then laid over it. The flag byte is copied, so adding columns keeps deleted rows
            // deleted.
            rec = tmpl;
            rec[0] = oldRec[0];
            for (auto& [of, nf] : copies) {
                if (isMemoType(of->type)) {
                    uint32_t block = memoBlock(*of, oldRec.data());
                    // When columns are added, the memo file is a copy and the old block number
                    // still holds. Pack writes to a fresh file, so each value is read and written
                    // again under a new number; rows that shared a default's block get one each.
                    if (what == Restructure::Pack && block != 0) {
                        const QByteArray value = d.memo.read(block);
                        block = value.isEmpty() ? 0
                            : newMemo->write(value, of->type != FieldType::Memo || (of->flags & kFlagBinary), false);
                    }
                    setMemoBlock(*nf, rec.data(), block);
                } else {
                    // The lengths agree: memo fields are the only ones whose width finishHeader()
                    // changes.
                    std::memcpy(rec.data() + nf->offset, oldRec.data() + of->offset, of->length);
                }
            }
            // Copying bit by bit under the same number relies on the old fields coming first and
            // in their old order. With old bits 0 to 2, a new nullable column has bit 3, which is
            // not touched and keeps the template's value.
            for (int bit = 0; bit < oldBits; ++bit)
                setNullBit(nl, rec.data(), bit, nullBitSet(ol, oldRec.data(), bit));
            // Counts rows written, deleted ones included, so three rows are numbered 1, 2 and 3
            // and the next number below becomes 4.
            ++autoNumber;
            for (auto& [index, def] : newColumns)
                if (def->autoIncrement)
                    putLE32(rec.data() + nl.fields[size_t(index)].offset, autoNumber);
            writer.add(rec.data());
        }
        for (auto& [index, def] : newColumns)
            if (def->autoIncrement)
                writer.setAutoIncNext(size_t(index), autoNumber + 1);
    }
    // The rows and the final header have to be in the files before the swap can make them the
    // table.
    writer.finish();
    if (newMemo)
        newMemo->close();

    NewFileGuard guard(newDbf);
    TableFiles target = files;
    commitSwap(target, withMemo);
    // From here on the new files are the table, so a failure in the index rebuild must not remove
    // them.
    pending.committed();
    // The old table stays open exclusively until the new one, already locked by guard, has taken
    // its place, so there is no moment when neither is held.
    old.close();
    rebuildIndex(target, tableName, guard.fd());
}

} // namespace

bool tableExists(const QString& folder, const QString& name)
{
    return locateTable(folder, name).dbfExists;
}

// Gives an empty string when there is no such table.
QString findTableFile(const QString& folder, const QString& name)
{
    const TableFiles f = locateTable(folder, name);
    return f.dbfExists ? QString::fromStdString(f.dbf) : QString();
}

// Every check on the name, folder and columns comes before the first file is made. The table is
// then built as .new files and swapped in, so a half written table never stands under the final
// name.
void createTable(const QString& folder, const QString& name, const std::vector<ColumnDef>& columns)
{
    TableFiles files = locateTable(folder, name);
    const QString tableName = tableBaseName(name);
    if (files.dbfExists)
        throw DataError("The table " + tableName.toStdString() + " already exists (" + files.dbf + ").");
    if (!QDir(folder).exists())
        throw DataError("The folder " + folder.toStdString() + " does not exist.");
    if (columns.empty())
        throw DataError("The table " + tableName.toStdString() + " needs at least one column.");
    std::vector<FieldDesc> fields;
    std::vector<uint32_t> autoNext;
    std::vector<uint8_t> autoStep;
    for (const ColumnDef& c : columns) {
        FieldDesc f = describe(tableName, c);
        // A plain comparison is enough, as describe() has put both names in capitals.
        for (const FieldDesc& e : fields)
            if (e.name == f.name)
                badColumn(tableName, c, "the table already has a column of that name");
        fields.push_back(f);
        autoNext.push_back(c.autoIncrement ? 1 : 0);
        autoStep.push_back(c.autoIncrement ? 1 : 0);
    }
    TableHeader h;
    // The lowest version a new table gets; finishHeader() raises it to 0x31 or 0x32 if the columns
    // call for that.
    h.version = 0x30;
    h.visualFoxPro = true;
    h.codePageMark = 0x03;
    h = finishHeader(h, fields, autoNext, autoStep, files.dbf);
    NewFiles pending(files, {files.dbf + ".new", files.fpt + ".new"});
    if (h.hasMemoFields)
        MemoFile::create(files.fpt + ".new");
    TableWriter writer(files.dbf + ".new", h);
    writer.finish();
    commitSwap(files, h.hasMemoFields);
    pending.committed();
}

void addColumns(const QString& folder, const QString& name, const std::vector<ColumnDef>& columns)
{
    // Returns before the table is opened, so an empty list rewrites nothing and does not need
    // exclusive use.
    if (columns.empty())
        return;
    restructure(folder, name, Restructure::AddColumns, columns);
}

void pack(const QString& folder, const QString& name)
{
    restructure(folder, name, Restructure::Pack, {});
}

void zap(const QString& folder, const QString& name)
{
    restructure(folder, name, Restructure::Zap, {});
}

} // namespace brindle::data
