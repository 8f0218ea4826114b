#pragma once

// What the code asks of the compiler beyond standard C++, in one place.

// AVX-512 code in a function of its own, chosen at run time
// (vector_conversion.cpp). GCC for 64-bit Windows cannot align the stack to
// the 64 bytes these registers may be spilled to, so Windows builds go
// without it.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
#define KORVAN_HAS_AVX512 1
#define KORVAN_TARGET_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace korvan::compiler {

// Whether the processor has the instructions, and the system saves their
// registers across switches.
inline bool ProcessorHasAvx512Vbmi() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

} // namespace korvan::compiler
#endif

namespace korvan::compiler {

// Asks for the memory at address ahead of its use; does nothing where the
// compiler cannot ask. GCC deletes a loop whose only work is its prefetch
// built-in (it may take such a loop for one that does nothing), so on x86-64
// the request is an instruction it must keep.
inline void Prefetch(const void* address) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace korvan::compiler
