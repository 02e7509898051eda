#pragma once
// The one exception type of the table layer.  Its message always names the
// file, table or field concerned so that a failure can be shown as it is.
#include <stdexcept>
#include <string>

namespace brindle::data {

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace brindle::data
