#include "platform/scratch_file.h"

#include "platform/win32/windows_api.h"

namespace korvan::os {

using win32::Handle;

namespace {

// Without its closing backslash (but for a drive's root, whose name needs it).
std::wstring TemporaryFolder() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length > folder.size()) {
        win32::ThrowLastError("GetTempPathW");
    }
    folder.resize(length);
    if (folder.size() > 3 && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

// The name in the ANSI code page, where it has one.
std::string Ansi(const std::wstring& name) {
    BOOL lost = FALSE;
    const int size =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(),
                              static_cast<int>(name.size()), nullptr, 0, nullptr, &lost);
    if (size <= 0 || lost) {
        return {};
    }
    std::string ansi(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()),
                          ansi.data(), size, nullptr, nullptr);
    return ansi;
}

// The folder (without its closing backslash) as the C runtime's narrow calls
// open it: in the ANSI code page, or where a letter is outside it (another
// script's letters in the user's name) its short form, which is ASCII where the
// disk keeps short names; empty where neither will do.
std::string NarrowFolder(const std::wstring& folder) {
    if (std::string ansi = Ansi(folder); !ansi.empty()) {
        return ansi;
    }
    std::wstring shortName(MAX_PATH + 1, L'\0');
    const DWORD length =
        ::GetShortPathNameW(folder.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
    if (length == 0 || length > shortName.size()) {
        return {};
    }
    shortName.resize(length);
    return Ansi(shortName);
}

} // namespace

struct ScratchFile::State {
    std::wstring wideName;
    std::string name;
    std::string libraryName;

    ~State() {
        if (!wideName.empty()) {
            ::DeleteFileW(wideName.c_str());
        }
    }
};

ScratchFile::ScratchFile() : state_(std::make_unique<State>()) {
    const std::wstring folder = TemporaryFolder();
    // What killed runs left; one a live run made but has not opened yet is
    // made again when it is.
    win32::DeleteUnheldFiles(folder, L"korvan2csv-*.xlsx.tmp");
    for (int attempt = 0;; ++attempt) {
        const std::wstring leaf = L"korvan2csv-" + win32::UniqueHex() + L".xlsx.tmp";
        std::wstring name = folder;
        name.append(L"\\").append(leaf);
        const Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (file.IsOpen()) {
            state_->wideName = name;
            state_->name = win32::Narrow(name);
            state_->libraryName = NarrowFolder(folder) + "\\" + win32::Narrow(leaf);
            return;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 10) {
            win32::ThrowLastError("CreateFileW");
        }
    }
}

ScratchFile::~ScratchFile() = default;

const std::string& ScratchFile::Name() const {
    return state_->name;
}

const std::string& ScratchFile::LibraryName() const {
    return state_->libraryName;
}

std::string LibraryTemporaryFolder() {
    return NarrowFolder(TemporaryFolder());
}

} // namespace korvan::os
