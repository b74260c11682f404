// The Windows side of the folder's listing in platform.h: the folder's
// path searched, its names turned into UTF-8.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/windows/wide_path.h"

namespace {

bool IsDotOrDotDot(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

// The search pattern of every name in the folder at `path`: "PATH\*".
bool PatternOf(const char* path, wchar_t* pattern) {
    // A null path stands for the current folder.
    if (!ToWide(path != nullptr ? path : ".", pattern)) {
        return false;
    }
    std::size_t length = std::wcslen(pattern);
    // Room is needed for a separator, the star and the terminator.
    if (length + 2 >= WIDE_PATH_ROOM) {
        return false;
    }
    if (length > 0 && pattern[length - 1] != L'\\' && pattern[length - 1] != L'/') {
        pattern[length++] = L'\\';
    }
    pattern[length++] = L'*';
    pattern[length] = L'\0';
    return true;
}

// A name that is not valid UTF-16, or too long for the buffer, is skipped without an error. The
// buffer lasts only for the call to `take`.
void TakeInUtf8(const wchar_t* name, TakeName take, void* context) {
    char utf8[MAX_NAME_BYTES + 1];
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (length > 0) {
        take(utf8, context);
    }
}

}  // namespace

int ListFolder(int /*folder*/, const char* path, TakeName take, void* context) {
    wchar_t pattern[WIDE_PATH_ROOM];
    if (!PatternOf(path, pattern)) {
        return EINVAL;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        // No match at all counts as an empty folder; a missing folder gives EIO.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : EIO;
    }
    do {
        if (!IsDotOrDotDot(found.cFileName)) {
            TakeInUtf8(found.cFileName, take, context);
        }
    } while (FindNextFileW(search, &found));
    // Read before FindClose, which may change the last error. On EIO, the names found so far have
    // already been passed to `take`.
    const bool ended = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return ended ? 0 : EIO;
}

bool IsRegularFileAt(const NameInFolder& at) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(at.path, widePath)) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(widePath);
    // The attributes are those of a link itself, so a link to a regular file does not count as
    // one.
    const DWORD notRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & notRegular) == 0;
}

// Compared by volume and file index, so two hard links to one file match; a path that cannot be
// opened matches nothing.
bool SameFileAt(const NameInFolder& first, const NameInFolder& second) { return SameFile(first.path, second.path); }
