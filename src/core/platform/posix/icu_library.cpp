#include "platform/posix/icu_library.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <stdexcept>
#include <string>

namespace korvan::os::posix {

namespace {

// ICU's headers rename each function to its versioned symbol (ucol_open to
// ucol_open_72): the name is taken after that renaming.
#define KORVAN_SYMBOL_NAME(function) KORVAN_QUOTED(function)
#define KORVAN_QUOTED(text) #text

// The library of the major version the program was built with, never another:
// ICU's symbols carry that version.
const std::string kLibrary = "libicui18n.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM);

// The user sees this through the general error report: it says in Polish what
// failed and leaves the loader's own words for whoever mends the installation.
[[noreturn]] void ThrowNotLoaded(const std::string& detail) {
    throw std::runtime_error("Nie można wczytać biblioteki ICU potrzebnej do sortowania (" +
                             detail + ")");
}

template <typename Function> void Load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr) {
        ThrowNotLoaded(kLibrary + ": no " + name);
    }
}

#define KORVAN_LOAD(library, function, pointer) Load(library, KORVAN_SYMBOL_NAME(function), pointer)

IcuFunctions LoadIcu() {
    // Never unloaded: the collators live until the program ends.
    void* library = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        ThrowNotLoaded(reason != nullptr ? reason : kLibrary);
    }
    IcuFunctions functions{};
    KORVAN_LOAD(library, ucol_open, functions.open);
    KORVAN_LOAD(library, ucol_close, functions.close);
    KORVAN_LOAD(library, ucol_setAttribute, functions.setAttribute);
    KORVAN_LOAD(library, ucol_strcoll, functions.strcoll);
    KORVAN_LOAD(library, ucol_strcollIter, functions.strcollIter);
    KORVAN_LOAD(library, ucol_getSortKey, functions.getSortKey);
    KORVAN_LOAD(library, ucol_getTailoredSet, functions.getTailoredSet);
    KORVAN_LOAD(library, uloc_getISOLanguages, functions.getISOLanguages);
    KORVAN_LOAD(library, uloc_getLanguage, functions.getLanguage);
    KORVAN_LOAD(library, uset_close, functions.setClose);
    KORVAN_LOAD(library, uset_getItemCount, functions.setGetItemCount);
    KORVAN_LOAD(library, uset_getItem, functions.setGetItem);
    return functions;
}

} // namespace

const IcuFunctions& Icu() {
    static const IcuFunctions functions = LoadIcu();
    return functions;
}

} // namespace korvan::os::posix
