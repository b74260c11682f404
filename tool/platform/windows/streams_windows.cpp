// The Windows side of streams.h and arguments.h: the arguments taken from
// the UTF-16 command line, and UTF-8 names turned into the UTF-16 ones that
// the system takes.
#include "platform/arguments.h"
#include "platform/streams.h"

// windows.h first, in a block of its own: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>

#include "platform/windows/wide_path.h"

namespace {

// A standard stream with no handle behind it gets a descriptor that fails
// every write, as the missing one would, so that no file opened later can
// take its number. The handle is asked of the system, not of the C library,
// which may treat a question about a missing descriptor as a fault.
void KeepUnusable(int descriptor) {
    static const DWORD STANDARD_HANDLES[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE handle = GetStdHandle(STANDARD_HANDLES[descriptor]);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        _open("NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
    }
}

}  // namespace

void PrepareStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        KeepUnusable(descriptor);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool OwnOutputBufferSavesCalls() { return false; }

Arguments Utf8Arguments(int argc, char** argv, ArgumentRoom& room) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return Arguments{argc, argv};
    }
    int used = 0;
    for (int i = 0; i < count && i < MAX_COMMAND_LINE / 2; ++i) {
        const int left = static_cast<int>(sizeof room.utf8) - used;
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, room.utf8 + used, left, nullptr, nullptr);
        if (length <= 0) {
            count = i;
            break;
        }
        room.values[i] = room.utf8 + used;
        used += length;
    }
    LocalFree(wide);
    room.values[count] = nullptr;
    return Arguments{count, room.values};
}

std::FILE* OpenImageFile(const char* path) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(path, widePath)) {
        return nullptr;
    }
    return _wfopen(widePath, L"rb");
}

std::FILE* OpenStandardInput() {
    const int descriptor = _dup(0);
    if (descriptor < 0) {
        return nullptr;
    }
    _setmode(descriptor, _O_BINARY);
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

StreamKind KindOfStream(std::FILE* stream, std::int64_t& size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    size = -1;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        return StreamKind::InOrder;
    }
    LARGE_INTEGER bytes{};
    if (GetFileSizeEx(handle, &bytes)) {
        size = bytes.QuadPart;
    }
    return StreamKind::Positioned;
}

// In the user's folder for temporary files, named by the system, and
// deleted by the system when its one handle is closed.
std::FILE* OpenTemporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"d88", 0, name) == 0) {
        errno = EACCES;
        return nullptr;
    }
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        errno = EACCES;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}
