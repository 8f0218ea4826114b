/*
 * Switches the calling thread to a copy of its locale with C numbers, and back on destruction,
 * which must therefore happen on the same thread.
 */
#include "platform/c_numbers.h"

#include <locale.h>

namespace korvan::os {

struct CNumbers::State {
    locale_t numbers = nullptr; // this thread's locale with C's numbers
    locale_t previous = nullptr;
};

CNumbers::CNumbers() : state_(std::make_unique<State>()) {
    const locale_t base = ::duplocale(::uselocale(nullptr));
    if (base == nullptr) {
        return;
    }
    // On success newlocale takes over base, so base is freed only on failure.
    state_->numbers = ::newlocale(LC_NUMERIC_MASK, "C", base);
    if (state_->numbers == nullptr) {
        ::freelocale(base);
        return;
    }
    state_->previous = ::uselocale(state_->numbers);
}

CNumbers::~CNumbers() {
    if (state_->numbers != nullptr) {
        ::uselocale(state_->previous);
        ::freelocale(state_->numbers);
    }
}

} // namespace korvan::os
