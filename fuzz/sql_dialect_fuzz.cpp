// Fuzzes the SQL dialect: the input is a statement, run on a folder whose
// table may come with the input too (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return brindle::fuzz::sqlInput(data, size);
}
