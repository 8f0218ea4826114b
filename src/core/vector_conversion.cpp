#include "vector_conversion.h"

#include "compiler.h"

#include <cstddef>
#include <cstdint>

#ifdef KORVAN_HAS_AVX512
#include <immintrin.h>
#endif

namespace korvan {

#ifdef KORVAN_HAS_AVX512

namespace {

constexpr std::size_t kVectorSize = 64;

// The map's 256 bytes as four registers; each byte of text picks its entry
// from the lower or the upper half by its low seven bits, and its high bit
// picks the half. Loads and stores under a mask touch only the bytes the mask
// keeps, and fault on no others.
KORVAN_TARGET_AVX512_VBMI char* ConvertByVectors(std::string_view text, char* out,
                                                 const PolishByteMap& map) {
    const __m512i lowFirst = _mm512_loadu_si512(map.data());
    const __m512i lowSecond = _mm512_loadu_si512(map.data() + kVectorSize);
    const __m512i highFirst = _mm512_loadu_si512(map.data() + 2 * kVectorSize);
    const __m512i highSecond = _mm512_loadu_si512(map.data() + 3 * kVectorSize);
    const char* in = text.data();
    std::size_t left = text.size();
    for (;;) {
        const std::size_t count = left < kVectorSize ? left : kVectorSize;
        const __mmask64 kept = count == kVectorSize ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
        const __m512i bytes = _mm512_maskz_loadu_epi8(kept, in);
        const __m512i low = _mm512_permutex2var_epi8(lowFirst, bytes, lowSecond);
        const __m512i high = _mm512_permutex2var_epi8(highFirst, bytes, highSecond);
        _mm512_mask_storeu_epi8(out, kept,
                                _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high));
        out += count;
        if (left == count) {
            return out;
        }
        in += count;
        left -= count;
    }
}

} // namespace

// Measured against the table look-up (farm-bench, 20 pairs, an unsorted
// export of 100,000 records): 1.16 times as fast in wall time, 1.20 in CPU.
TTextConversion VectorConversion() {
    return compiler::ProcessorHasAvx512Vbmi() ? &ConvertByVectors : nullptr;
}

#else

TTextConversion VectorConversion() {
    return nullptr;
}

#endif

} // namespace korvan
