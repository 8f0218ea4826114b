#pragma once

// The C library's numbers in the C locale's form, for a library that writes
// them into files with printf.

#include <memory>

namespace korvan::os {

// While it lives, the C library writes and reads numbers on this thread with
// a decimal point, whatever locale the program runs in: a window in a Polish
// locale would otherwise have a C library write 40,7 where a file format
// asks for 40.7.
class CNumbers final {
public:
    CNumbers();
    ~CNumbers();
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace korvan::os
