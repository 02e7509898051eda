// Writes the seed corpus of the fuzz targets (see FuzzTargets.h) under the
// folder given, as fuzz/corpus/<target>/ holds it:
//   fuzz_seeds <repo>/fuzz
// Seeds hold rows, memos and several code pages; the inputs that once
// crashed a target are written to crashes/<target>/ (the ones made here) or
// kept as the fuzzer found them.
#include "fuzz/FuzzTargets.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace brindle;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeSeed(const QString& root, const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(root + "/" + target);
    QFile f(root + "/" + target + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw data::DataError("Cannot write " + f.fileName().toStdString());
}

// The sample table's three files joined as the dbf target reads them.
QByteArray joined(const QString& folder, bool withIndex = true)
{
    QByteArray out = readFile(folder + "/Lines.dbf");
    out += "\n--FPT--\n" + readFile(folder + "/Lines.fpt");
    if (withIndex)
        out += "\n--CDX--\n" + readFile(folder + "/Lines.cdx");
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <fuzz folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString corpus = root + "/corpus", crashes = root + "/crashes";
    try {
        struct CodePage {
            const char* name;
            uint8_t mark;
        };
        for (const CodePage cp : {CodePage{"1252", 0x03}, CodePage{"850", 0x02}, CodePage{"1250", 0xC8}}) {
            QTemporaryDir dir;
            fuzz::sampleTable(dir.path(), cp.mark);
            writeSeed(corpus, "dbf", QString("rows-memos-cp%1").arg(cp.name), joined(dir.path()));
            if (cp.mark == 0x03) {
                writeSeed(corpus, "cdx", "sample-index", readFile(dir.path() + "/Lines.cdx"));
                writeSeed(corpus, "sql", "keyed-read", "SELECT * FROM Lines WHERE SLIPCOY = :s");
                writeSeed(corpus, "sql", "text-range",
                          "SELECT SLIPCOY, NETPRICE FROM Lines WHERE SLIPCOY >= '12-1' AND SLIPCOY <= '12-1'");
                writeSeed(corpus, "sql", "sum-join",
                          "SELECT L.SLIPCOY, SUM(L.NETPRICE) FROM Lines L JOIN Heads H ON H.SLIPCOY = L.SLIPCOY "
                          "GROUP BY L.SLIPCOY");
            } else {
                writeSeed(corpus, "sql", QString("own-table-cp%1").arg(cp.name),
                          "SELECT * FROM Lines WHERE FDESC = 'Éclair' ORDER BY SLIPCOY\n--DBF--\n"
                              + joined(dir.path()));
            }
        }
        {
            // No index, and an empty table with one.
            QTemporaryDir dir;
            fuzz::sampleTable(dir.path(), 0x03);
            QByteArray noIndex = joined(dir.path(), false);
            noIndex[28] = char(noIndex[28] & ~1);
            writeSeed(corpus, "dbf", "rows-memos-no-index", noIndex);
            data::zap(dir.path(), "Lines");
            writeSeed(corpus, "dbf", "empty-with-index", joined(dir.path()));
        }
        {
            // The tags other FoxPro programs add: expressions, a condition,
            // descending, unique and candidate.
            QTemporaryDir dir;
            fuzz::sampleTable(dir.path(), 0x03);
            fuzz::addExpressionTags(dir.path());
            writeSeed(corpus, "cdx", "expression-tags", readFile(dir.path() + "/Lines.cdx"));
            writeSeed(corpus, "dbf", "rows-memos-expression-tags", joined(dir.path()));
        }
        {
            // Two tags of one name: appends and edits read past a key.
            QTemporaryDir dir;
            fuzz::sampleTable(dir.path(), 0x03);
            fuzz::addSecondTagNamed(dir.path(), "Lines", "FDESC", "COYCODE");
            writeSeed(crashes, "cdx", "two-tags-of-one-name", readFile(dir.path() + "/Lines.cdx"));
            writeSeed(crashes, "dbf", "two-tags-of-one-name", joined(dir.path()));
            writeSeed(crashes, "sql", "two-tags-of-one-name",
                      "SELECT * FROM Lines WHERE FDESC = 'Tarte'\n--DBF--\n" + joined(dir.path()));
        }
    } catch (const data::DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
