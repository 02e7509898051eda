// Fuzzes the EFTPOS reply reader "vxlink_frame" (see PaymentFuzzTargets.h).
#include "fuzz/PaymentFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const brindle::fuzz::Target& t : brindle::fuzz::paymentTargets())
        if (std::string(t.name) == "vxlink_frame")
            return t.input(data, size);
    return 0;
}
