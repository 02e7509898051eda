#pragma once
// The fuzz targets' entry points.  Each libFuzzer program calls one from its
// LLVMFuzzerTestOneInput; the test build calls them too, to replay the seed
// corpus and every input that once crashed (fuzz/corpus/<target>/ and
// fuzz/crashes/<target>/), so a regression shows without fuzzing.
//
// Each returns 0.  A DataError is an accepted outcome of any step; crashes,
// sanitizer reports, hangs and broken promises (a query that adds rows, a
// node that does not encode back to itself) are not: the latter abort.
//
// Inputs are files joined with marker lines, so one input can hold a table,
// its memo file and its index:
//   dbf:  <table file> [MEMO <memo file>] [INDEX <index file>]
//   cdx:  <index file>, laid beside a fixed sample table whose fields its
//         tags may name (sampleTable below, code page 1252)
//   sql:  <statement> [TABLE <Lines table file>] [MEMO ...] [INDEX ...]
// where the markers are "\n--FPT--\n" (MEMO), "\n--CDX--\n" (INDEX) and
// "\n--DBF--\n" (TABLE).  The table is opened shared with its compound index,
// as the program opens it, then read, walked through every tag, sought (a
// tag on an expression by the key a row gives), located, appended to (also
// through the look-up-and-append), edited, deleted from and re-indexed.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brindle::fuzz {

int dbfInput(const uint8_t* data, size_t size);
int cdxInput(const uint8_t* data, size_t size);
int sqlInput(const uint8_t* data, size_t size);

struct Target {
    const char* name;   // the folder name under fuzz/corpus and fuzz/crashes
    int (*input)(const uint8_t* data, size_t size);
};
const std::vector<Target>& targets();

// The sample table "Lines" in folder: character, number, date, integer,
// logical and memo fields, a few rows (one deleted, some with memos) in the
// given code page (header byte 29), and a tag on each indexable field.
void sampleTable(const QString& folder, uint8_t codePageMark);

// Adds the tags other FoxPro programs put on such a table to the sample
// table's index: expressions (UPPER, STR+text, DTOS+text), a FOR condition,
// descending, unique and candidate tags.
void addExpressionTags(const QString& folder);

// Gives the table's index a second tag called name (an existing tag's), on
// otherField: what a few damaged bytes in the tag directory, or another
// program, can leave.  DataError when it cannot.
void addSecondTagNamed(const QString& folder, const QString& table, const std::string& name,
                       const std::string& otherField);

} // namespace brindle::fuzz
