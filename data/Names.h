#pragma once
// Names in table and index files (field, tag and table names, the words of
// index expressions) are ASCII, and FoxPro compares them without regard to
// letter case: they are compared in upper case.
#include <string>
#include <string_view>

namespace brindle::data {

inline std::string upperAscii(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace brindle::data
