// Fuzzes the inventory file reader "inventory_file" (see PriceListFuzzTargets.h).
#include "fuzz/PriceListFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return brindle::fuzz::inventoryFileInput(data, size);
}
