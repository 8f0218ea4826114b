#pragma once

// ICU's collation functions, loaded the first time a sort needs them: linked
// in, ICU would cost every run its start-up (some milliseconds of relocations
// before the first record is read), sorted or not.

#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

namespace korvan::os::posix {

struct IcuFunctions {
    decltype(&ucol_open) open;
    decltype(&ucol_close) close;
    decltype(&ucol_setAttribute) setAttribute;
    decltype(&ucol_strcoll) strcoll;
    decltype(&ucol_strcollIter) strcollIter;
    decltype(&ucol_getSortKey) getSortKey;
    decltype(&ucol_getTailoredSet) getTailoredSet;
    decltype(&uloc_getISOLanguages) getISOLanguages;
    decltype(&uloc_getLanguage) getLanguage;
    decltype(&uset_close) setClose;
    decltype(&uset_getItemCount) setGetItemCount;
    decltype(&uset_getItem) setGetItem;
};

// Loads the ICU the program was built with on the first call, from any thread;
// throws std::runtime_error where it cannot be loaded.
const IcuFunctions& Icu();

} // namespace korvan::os::posix
