#pragma once
// Runs cdx_dump.pl (Perl's XBase::Index, an independent reader of .cdx files)
// for the compound index tests, and puts our own entries in its form.
#include "support/SourceTree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace brindle::testing::cdxoracle {

inline std::string script()
{
    return sourceFile("tests/data/oracle/cdx_dump.pl").toStdString();
}

// The lines the reader prints: for args "FILE" the tag names; for
// "FILE TAG raw" one "hexkey<TAB>recno" per entry in index order.
inline std::vector<std::string> run(const std::string& args)
{
    const std::string cmd = "perl '" + script() + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::vector<std::string> lines;
    if (!p)
        return lines;
    char buf[4096];
    std::string cur;
    while (fgets(buf, sizeof buf, p)) {
        cur += buf;
        if (!cur.empty() && cur.back() == '\n') {
            cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    ::pclose(p);
    return lines;
}

inline std::string hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Our entries as the reader prints them in raw mode (it leaves out the
// trailing blanks or zeros a leaf does not store).
inline std::vector<std::string> rawLines(const std::vector<std::pair<std::string, uint32_t>>& entries, uint8_t trail)
{
    std::vector<std::string> out;
    for (const auto& [key, recno] : entries) {
        std::string k = key;
        while (!k.empty() && static_cast<uint8_t>(k.back()) == trail)
            k.pop_back();
        out.push_back(hex(k) + "\t" + std::to_string(recno));
    }
    return out;
}

} // namespace brindle::testing::cdxoracle
