// Fuzzes the table header parser and the record decoder: the input is a
// whole table file (optionally followed by a memo file after the marker
// "\n--FPT--\n"), opened and read field by field.  Any DataError is an
// accepted outcome; crashes, sanitizer reports and hangs are not.
#include "data/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

QString folder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/dbf-fuzz-XXXXXX");
        return d;
    }();
    return dir->path();
}

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char marker[] = "\n--FPT--\n";
    const uint8_t* end = data + size;
    const uint8_t* split = end;
    for (const uint8_t* p = data; p + sizeof(marker) - 1 <= end; ++p)
        if (std::memcmp(p, marker, sizeof(marker) - 1) == 0) {
            split = p;
            break;
        }
    const QString dbf = QDir(folder()).filePath("f.dbf");
    const QString fpt = QDir(folder()).filePath("f.fpt");
    writeFile(dbf, data, size_t(split - data));
    if (split != end)
        writeFile(fpt, split + sizeof(marker) - 1, size_t(end - split - (sizeof(marker) - 1)));
    else
        std::remove(fpt.toLocal8Bit().constData());

    using namespace brindle::data;
    // The table alone: an index file left by one input must not change how
    // the next one is read.
    static const bool noIndex = [] {
        setTableIndexFactory(nullptr);
        return true;
    }();
    (void)noIndex;
    try {
        Table t;
        t.open(folder(), "f", OpenMode::Exclusive);
        t.setShowDeleted(true);
        int rows = 0;
        for (t.first(); !t.eof() && rows < 1000; t.next(), ++rows) {
            const RecordLayout& layout = t.structure();
            for (size_t i = 0; i < layout.fields.size(); ++i) {
                if (layout.fields[i].type == FieldType::NullFlags)
                    continue;
                Field f = t.field(int(i));
                (void)f.asString();
                (void)f.asFloat();
                (void)f.asInteger();
                (void)f.asDate();
                (void)f.asDateTime();
                (void)f.asBoolean();
                (void)f.asBytes();
                (void)f.isNull();
            }
        }
        if (t.recordCount() > 0 && t.recordCount() < 100000) {
            t.goTo(1);
            t.edit();
            t.post();
        }
    } catch (const DataError&) {
    }
    return 0;
}
