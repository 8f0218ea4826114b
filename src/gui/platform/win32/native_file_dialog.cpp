#include "platform/native_file_dialog.h"

#include "platform/win32/windows_api.h"

#include <cderr.h>
#include <commdlg.h>

#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvan::gui {

namespace {

// Room for the longest name Windows can give (32,767 characters).
constexpr DWORD kNameCapacity = 32768;

std::optional<QString> ShowDialog(HWND owner, const QString& title, const QString& folder,
                                  const QString& startName, DWORD* error) {
    std::vector<wchar_t> name(kNameCapacity, L'\0');
    const std::wstring start = startName.toStdWString().substr(0, kNameCapacity - 1);
    std::copy(start.begin(), start.end(), name.begin());
    const std::wstring initialFolder = folder.toStdWString();
    const std::wstring caption = title.toStdWString();
    // "*.*" matches every file in Windows' dialog, those without a dot too.
    static constexpr wchar_t kFilter[] = L"All files (*.*)\0*.*\0";

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = kFilter;
    request.nFilterIndex = 1;
    request.lpstrFile = name.data();
    request.nMaxFile = kNameCapacity;
    request.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    request.lpstrTitle = caption.c_str();
    // A CSV yet to be written is picked here too: the file need not exist.
    // The working folder stays as it is, for the names the fields resolve.
    request.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_DONTADDTORECENT;
    if (::GetOpenFileNameW(&request)) {
        return QString::fromWCharArray(name.data());
    }
    *error = ::CommDlgExtendedError();
    return std::nullopt;
}

} // namespace

bool HasNativeFileDialog() {
    return true;
}

std::optional<QString> PickFileNatively(QWidget* parent, const QString& title,
                                        const TBrowseStart& start) {
    // Qt gives a window's handle as a number.
    const HWND owner = parent != nullptr
                           ? reinterpret_cast<HWND>( // NOLINT(performance-no-int-to-ptr)
                                 parent->window()->winId())
                           : nullptr;
    DWORD error = 0;
    std::optional<QString> chosen = ShowDialog(owner, title, start.folder, start.name, &error);
    if (error == FNERR_INVALIDFILENAME) {
        // The field's text is no name Windows takes (a "*" in it, say): the
        // dialog opens without it rather than not at all.
        error = 0;
        chosen = ShowDialog(owner, title, start.folder, QString(), &error);
    }
    if (error != 0) {
        throw std::runtime_error("Nie można otworzyć okna wyboru pliku (błąd " +
                                 std::to_string(error) + ").");
    }
    return chosen;
}

} // namespace korvan::gui
