// Fuzzes a table as the program opens it: the input is a table file with its
// memo and index files (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return brindle::fuzz::dbfInput(data, size);
}
