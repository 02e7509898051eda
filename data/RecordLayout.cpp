#include "data/RecordLayout.h"

#include <algorithm>
#include <cctype>

namespace brindle::data {

int RecordLayout::indexOf(const std::string& name) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i].name;
        if (f.size() == name.size()
            && std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
                   return std::toupper(static_cast<unsigned char>(a))
                       == std::toupper(static_cast<unsigned char>(b));
               }))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace brindle::data
