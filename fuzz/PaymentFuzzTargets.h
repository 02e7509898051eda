#pragma once
// The fuzz targets of the EFTPOS providers' reply readers: what a terminal,
// its link program or the cloud service sends back is outside input, so
// each reader is fed arbitrary bytes.  Each entry point returns 0; a crash,
// a sanitizer report, a hang or a broken promise (a reader that takes no
// bytes out of its buffer yet says it found a message, a frame longer than
// its limit, an approval without a result) aborts.
//   dps_reply:          DPS client bytes, split into messages and parsed
//   nzeftpos_answer:    a TXN.OUT file
//   nitro_frame:        NITRO bytes, split into frames and read by field
//   smartlink_frame:    SmartLink bytes, split into frames and parsed
//   smartconnect_answer: a SmartConnect answer body
//   twoway_frame:       TwoWay serial bytes, split into frames, checked,
//                       reduced, re-spaced and met with the reply tables
//   vxlink_frame:       VXLink serial bytes, split into frames and parsed
#include "fuzz/FuzzTargets.h"

namespace brindle::fuzz {

int dpsReplyInput(const uint8_t* data, size_t size);
int nzEftposAnswerInput(const uint8_t* data, size_t size);
int nitroFrameInput(const uint8_t* data, size_t size);
int smartLinkFrameInput(const uint8_t* data, size_t size);
int smartConnectAnswerInput(const uint8_t* data, size_t size);
int twoWayFrameInput(const uint8_t* data, size_t size);
int vxLinkFrameInput(const uint8_t* data, size_t size);

const std::vector<Target>& paymentTargets();

} // namespace brindle::fuzz
