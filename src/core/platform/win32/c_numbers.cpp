/*
 * Gives the calling thread the "C" numeric locale while the object lives. The old locale is put
 * back before the old thread mode, while the change still touches this thread alone.
 */
#include "platform/c_numbers.h"

#include <clocale>
#include <locale.h>
#include <string>

namespace korvan::os {

struct CNumbers::State {
    int previousMode = 0;
    std::string previous;
};

CNumbers::CNumbers() : state_(std::make_unique<State>()) {
    state_->previousMode = ::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, as the next setlocale may overwrite the string.
    state_->previous = current != nullptr ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

CNumbers::~CNumbers() {
    std::setlocale(LC_NUMERIC, state_->previous.c_str());
    if (state_->previousMode > 0) {
        ::_configthreadlocale(state_->previousMode);
    }
}

} // namespace korvan::os
