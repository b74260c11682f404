// The Windows side of folders.h: a folder is its path, looked at or made,
// and its listing the path searched, its names turned into UTF-8.
#include <windows.h>

#include <direct.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/file_identity.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/windows/wide_path.h"

namespace {

bool IsDotOrDotDot(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

// The search pattern of every name in the folder at `path`: "PATH\*".
bool PatternOf(const char* path, wchar_t* pattern) {
    if (!ToWide(path != nullptr ? path : ".", pattern)) {
        return false;
    }
    std::size_t length = std::wcslen(pattern);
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
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : EIO;
    }
    do {
        if (!IsDotOrDotDot(found.cFileName)) {
            TakeInUtf8(found.cFileName, take, context);
        }
    } while (FindNextFileW(search, &found));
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
    const DWORD notRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & notRegular) == 0;
}

bool SameFileAt(const NameInFolder& first, const NameInFolder& second) { return SameFile(first.path, second.path); }

namespace {

int MakeDirectory(const wchar_t* path) { return _wmkdir(path) == 0 ? 0 : errno; }

// A name that ends in a separator is asked about without it, so that a
// file there is told from nothing at all.
int FolderError(wchar_t* widePath) {
    std::size_t length = std::wcslen(widePath);
    while (length > 1 && (widePath[length - 1] == L'/' || widePath[length - 1] == L'\\') && widePath[length - 2] != L':') {
        widePath[--length] = L'\0';
    }
    const DWORD attributes = GetFileAttributesW(widePath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_DIRECTORY ? ENOTDIR
                                                                                : ENOENT;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Makes the folder and its missing parents; a parent that cannot be made
// shows in the folder's own result.
int MakeDirectories(wchar_t* widePath) {
    const std::size_t length = std::wcslen(widePath);
    for (std::size_t i = 1; i < length; ++i) {
        if (IsSeparator(widePath[i]) && !IsSeparator(widePath[i - 1]) && widePath[i - 1] != L':') {
            const wchar_t kept = widePath[i];
            widePath[i] = L'\0';
            MakeDirectory(widePath);
            widePath[i] = kept;
        }
    }
    const int made = MakeDirectory(widePath);
    return made == 0 || made == EEXIST ? FolderError(widePath) : made;
}

}  // namespace

// The system's calls take whole paths: the folder is only looked at, or
// made, and each file is then named by its path.
int OpenFolder(const char* path, bool make, int& folder) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(path, widePath)) {
        return EINVAL;
    }
    folder = -1;
    return make ? MakeDirectories(widePath) : FolderError(widePath);
}

int CurrentFolder() { return -1; }

void CloseFolder(int) {}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

int RemoveFileAt(const NameInFolder& at) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(at.path, widePath)) {
        return EINVAL;
    }
    return _wremove(widePath) == 0 ? 0 : errno;
}
