#pragma once

#include "polish_charsets.h"

#include <string_view>

namespace korvan {

// Writes text through map to out, as ConvertBytes does, and returns the end.
using TTextConversion = char* (*)(std::string_view text, char* out, const PolishByteMap& map);

// The conversion done 64 bytes at a time by the processor's byte-permute
// instructions (AVX-512 VBMI), several times faster than a table look-up a
// byte; null where the processor or the build lacks them. It reads and writes
// no byte outside text and the room it fills in out.
TTextConversion VectorConversion();

} // namespace korvan
