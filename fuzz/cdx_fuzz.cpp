// Fuzzes the compound index: the input is an index file, read page by page
// and then used as the index of a sample table (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return brindle::fuzz::cdxInput(data, size);
}
