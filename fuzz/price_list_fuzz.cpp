// Fuzzes one price list's reader, the list named by brindle_list_target,
// which each list's program adds in a file of one line made at build time
// (fuzz/CMakeLists.txt; the names are in PriceListFuzzTargets.h).
#include "fuzz/PriceListFuzzTargets.h"

extern "C" const char brindle_list_target[];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return brindle::fuzz::listFileInput(brindle_list_target, data, size);
}
