// Double-byte characters as the FTF engine tells them: a lead byte
// 0x81..0x9F or 0xE0..0xFC with a trail byte 0x40..0xFC. Their bytes are
// never taken for "#", "{", "}", "," or a quote.
#pragma once

#include <string>

#include "platform/kernel/text.h"

inline bool Ftf_IsDoubleByte(const std::string& text, size_t i) {
  if (i + 1 >= text.size()) return false;
  unsigned char lead = static_cast<unsigned char>(text[i]);
  unsigned char trail = static_cast<unsigned char>(text[i + 1]);
  return Kernel_IsLeadByte(lead) && trail >= 0x40 && trail <= 0xFC;
}
