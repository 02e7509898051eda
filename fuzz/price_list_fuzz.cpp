// Fuzzes one price list's reader, named by BRINDLE_LIST_TARGET at build time
// (see PriceListFuzzTargets.h).
#include "fuzz/PriceListFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return brindle::fuzz::listFileInput(BRINDLE_LIST_TARGET, data, size);
}
