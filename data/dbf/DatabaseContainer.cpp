/*
 * Finds the long names of a table's fields by reading the database container its header points to.
 * backlinkOf takes the stored link from the header, containerPath resolves it from the table's
 * folder, and longFieldNames loads the whole container, collects its live rows and pairs the
 * owning table's field rows with the given layout by position. A check that fails on the way ends
 * in an empty vector, so a caller gets a full set of matched names or none.
 */
#include "data/dbf/DatabaseContainer.h"

#include "data/DataError.h"
#include "data/Names.h"
#include "data/dbf/DbfFormat.h"
#include "data/dbf/FileIo.h"
#include "data/dbf/MemoFile.h"
#include "data/dbf/TableFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace brindle::data::dbf {

namespace {

// Containers larger than this are not read (a shop's has a few thousand rows).
constexpr uint64_t kLargestContainer = 64u << 20;

// Closes the descriptor on each way out of a scope, the early returns and a thrown DataError
// included. Keep it a plain local variable: a copy would close the same descriptor twice.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        platform::closeSharedFile(fd);
    }
};

// Takes blanks and NULs off the end but only blanks off the front, as fixed-width text is padded
// on the right. Nothing but padding gives an empty string.
std::string trimmedText(const uint8_t* p, size_t n)
{
    size_t e = n;
    while (e > 0 && (p[e - 1] == ' ' || p[e - 1] == 0))
        --e;
    size_t b = 0;
    while (b < e && p[b] == ' ')
        ++b;
    return std::string(reinterpret_cast<const char*>(p + b), e - b);
}

// The container's file from the backlink, relative to the table's folder.
std::string containerPath(const std::string& tablePath, const std::string& link)
{
    std::string rel = link;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // A drive letter has no meaning here, so just the file name is kept and looked for in the
    // table's own folder: C:/data/shop.dbc becomes shop.dbc, and C:shop.dbc, which has no slash,
    // loses its first two characters.
    if (rel.size() > 1 && rel[1] == ':')
        rel = rel.substr(rel.find_last_of('/') == std::string::npos ? 2 : rel.find_last_of('/') + 1);
    QDir dir = QFileInfo(QString::fromStdString(tablePath)).dir();
    // Each part of the path is matched without regard to letter case.
    const QStringList parts = QString::fromStdString(rel).split('/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == ".")
            continue;
        if (part == "..") {
            if (!dir.cdUp())
                return {};
            continue;
        }
        // The last part is the container file, the parts before it are folders. A link ending in
        // "." or ".." does not get here and falls through to the empty result.
        if (i + 1 == parts.size())
            return findFile(dir.path(), part);
        // The exact spelling is tried first; the folder is listed only when that fails.
        if (!dir.cd(part)) {
            bool found = false;
            for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (sub.compare(part, Qt::CaseInsensitive) == 0) {
                    found = dir.cd(sub);
                    break;
                }
            if (!found)
                return {};
        }
    }
    return {};
}

// One live container row, cut down to what the matching needs. type is kept in upper case for
// comparing, name as stored because it is handed back to the caller. A propertyBlock of 0 means
// there is no property memo to read.
struct Row {
    int32_t id = 0;
    int32_t parent = 0;
    std::string type;
    std::string name;
    uint32_t propertyBlock = 0;
};

} // namespace

std::string backlinkOf(const std::string& tablePath)
{
    Fd f{platform::openSharedFile(tablePath, O_RDONLY)};
    if (f.fd < 0)
        return {};
    uint8_t head[kFileHeaderSize];
    // The backlink area belongs to Visual FoxPro headers, so other versions stop here before their
    // bytes are taken for a path.
    if (::pread(f.fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) || !isVisualFoxProVersion(head[0]))
        return {};
    const size_t headerLength = getLE16(head + 8);
    if (headerLength < kFileHeaderSize + 1 || headerLength > 65535)
        return {};
    std::vector<uint8_t> h(headerLength);
    if (::pread(f.fd, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size()))
        return {};
    // Steps over whole descriptors until one starts with the terminator. With three fields it
    // stops at 32 + 3 * 32 = 128, and the link starts at 129.
    size_t end = kFileHeaderSize;
    while (end < h.size() && h[end] != kHeaderTerminator)
        end += kDescriptorSize;
    if (end >= h.size())
        return {};
    const size_t from = end + 1;
    // The header may end before the full backlink area does; the smaller bound keeps strnlen
    // inside the buffer.
    const size_t room = std::min<size_t>(kBacklinkSize, h.size() - from);
    return trimmedText(h.data() + from, strnlen(reinterpret_cast<const char*>(h.data() + from), room));
}

std::vector<std::string> longFieldNames(const std::string& tablePath, const RecordLayout& layout)
{
    const std::string link = backlinkOf(tablePath);
    if (link.empty())
        return {};
    const std::string dbc = containerPath(tablePath, link);
    if (dbc.empty())
        return {};
    try {
        Fd f{platform::openSharedFile(dbc, O_RDONLY)};
        if (f.fd < 0)
            return {};
        const uint64_t size = fileSize(f.fd, dbc);
        // Tested before the buffer is allocated, so a link to a huge file costs no memory.
        if (size > kLargestContainer)
            return {};
        std::vector<uint8_t> bytes(size);
        if (readAt(f.fd, bytes.data(), bytes.size(), 0, dbc) != bytes.size())
            return {};
        // The buffer is the whole file, and parseHeader lowers the record count or throws when the
        // counted rows do not fit in it. The row loop below relies on this to index bytes without
        // checks of its own.
        const TableHeader h = parseHeader(bytes.data(), bytes.size(), size, dbc);
        const RecordLayout& l = h.layout;
        const int id = l.indexOf("OBJECTID"), parent = l.indexOf("PARENTID"), type = l.indexOf("OBJECTTYPE"),
                  name = l.indexOf("OBJECTNAME"), property = l.indexOf("PROPERTY");
        // PROPERTY may be missing, as only the second search for the owner needs it.
        if (id < 0 || parent < 0 || type < 0 || name < 0)
            return {};
        // Reads an id from either kind of field, four binary bytes or number text. Text that holds
        // no number counts as 0.
        auto integer = [&](int field, const uint8_t* rec) -> int32_t {
            const FieldDesc& fd = l.fields[size_t(field)];
            if (fd.type == FieldType::Integer)
                return static_cast<int32_t>(getLE32(rec + fd.offset));
            double v = 0;
            return parseNumber(rec + fd.offset, fd.length, v) ? static_cast<int32_t>(v) : 0;
        };
        std::vector<Row> rows;
        for (uint32_t r = 0; r < h.recordCount; ++r) {
            const uint8_t* rec = bytes.data() + h.headerLength + size_t(r) * h.recordLength;
            if (rec[0] == kDeletedFlag)
                continue;
            Row row;
            row.id = integer(id, rec);
            row.parent = integer(parent, rec);
            const FieldDesc& t = l.fields[size_t(type)];
            const FieldDesc& n = l.fields[size_t(name)];
            row.type = upperAscii(trimmedText(rec + t.offset, t.length));
            row.name = trimmedText(rec + n.offset, n.length);
            if (property >= 0 && isMemoType(l.fields[size_t(property)].type))
                row.propertyBlock = memoBlock(l.fields[size_t(property)], rec);
            rows.push_back(std::move(row));
        }
        const QFileInfo table(QString::fromStdString(tablePath));
        const std::string base = upperAscii(table.completeBaseName().toStdString());
        const Row* owner = nullptr;
        // The loop runs to the end, so the last matching row wins. owner points into rows, which
        // must not grow or be reordered after this.
        for (const Row& row : rows)
            if (row.type == "TABLE" && upperAscii(row.name) == base)
                owner = &row;
        if (!owner && property >= 0) {
            // Named otherwise in the container: its properties hold the file name.
            const std::string memoPath = findFile(QFileInfo(QString::fromStdString(dbc)).path(),
                                                  QFileInfo(QString::fromStdString(dbc)).completeBaseName() + ".dct");
            if (!memoPath.empty()) {
                MemoFile memo;
                memo.open(memoPath, false);
                const std::string file = upperAscii(table.fileName().toStdString());
                for (const Row& row : rows) {
                    if (row.type != "TABLE" || row.propertyBlock == 0)
                        continue;
                    const std::string props = upperAscii(memo.read(row.propertyBlock).toStdString());
                    if (props.find(file) != std::string::npos) {
                        owner = &row;
                        break;
                    }
                }
            }
        }
        if (!owner)
            return {};
        std::vector<std::string> fieldNames;
        // The order of the rows is all that ties a long name to its field, so neither list may be
        // sorted.
        for (const Row& row : rows)
            if (row.type == "FIELD" && row.parent == owner->id)
                fieldNames.push_back(row.name);
        // The hidden null-flags field is not expected among the container's rows. It is left out
        // of the count and keeps an empty name in the result.
        std::vector<size_t> userFields;
        for (size_t i = 0; i < layout.fields.size(); ++i)
            if (layout.fields[i].type != FieldType::NullFlags)
                userFields.push_back(i);
        if (fieldNames.size() != userFields.size())
            return {};
        std::vector<std::string> out(layout.fields.size());
        for (size_t k = 0; k < userFields.size(); ++k) {
            // The file keeps the long name cut to ten characters, the last
            // ones changed where two names would clash: the first eight
            // must agree.
            const std::string shortName = upperAscii(layout.fields[userFields[k]].name);
            const std::string longName = upperAscii(fieldNames[k]);
            // Shorter names are compared over the length both have: CITY against City uses 4
            // characters, CUSTOMERNA against customername uses 8.
            const size_t same = std::min<size_t>({8, shortName.size(), longName.size()});
            if (longName.compare(0, same, shortName, 0, same) != 0)
                return {};
            out[userFields[k]] = fieldNames[k];
        }
        return out;
    } catch (const DataError&) {
        return {};   // an unreadable container: no long names
    }
}

} // namespace brindle::data::dbf
