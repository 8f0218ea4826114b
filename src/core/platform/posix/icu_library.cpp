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

template <typename Function> void Load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr) {
        throw std::runtime_error(kLibrary + ": no " + name);
    }
}

#define KORVAN_LOAD(library, field, function)                                                      \
    Load(library, KORVAN_SYMBOL_NAME(function), functions.field)

IcuFunctions LoadIcu() {
    // Never unloaded: the collators live until the program ends.
    void* library = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        throw std::runtime_error(reason != nullptr ? reason : kLibrary);
    }
    IcuFunctions functions{};
    KORVAN_LOAD(library, open, ucol_open);
    KORVAN_LOAD(library, close, ucol_close);
    KORVAN_LOAD(library, setAttribute, ucol_setAttribute);
    KORVAN_LOAD(library, strcoll, ucol_strcoll);
    KORVAN_LOAD(library, getContractionsAndExpansions, ucol_getContractionsAndExpansions);
    KORVAN_LOAD(library, openElements, ucol_openElements);
    KORVAN_LOAD(library, closeElements, ucol_closeElements);
    KORVAN_LOAD(library, setText, ucol_setText);
    KORVAN_LOAD(library, next, ucol_next);
    KORVAN_LOAD(library, getISOLanguages, uloc_getISOLanguages);
    KORVAN_LOAD(library, getLanguage, uloc_getLanguage);
    KORVAN_LOAD(library, setOpenEmpty, uset_openEmpty);
    KORVAN_LOAD(library, setClose, uset_close);
    KORVAN_LOAD(library, setContains, uset_contains);
    KORVAN_LOAD(library, setGetItemCount, uset_getItemCount);
    KORVAN_LOAD(library, setGetItem, uset_getItem);
    return functions;
}

} // namespace

const IcuFunctions& Icu() {
    static const IcuFunctions functions = LoadIcu();
    return functions;
}

} // namespace korvan::os::posix
