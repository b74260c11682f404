#include "platform.h"

#ifdef _WIN32
// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef _WIN32

namespace {

// A command line holds at most 32,767 UTF-16 units, each at most 3 bytes of
// UTF-8, and at most one argument for every two units.
constexpr int MAX_COMMAND_LINE = 32768;
char utf8Storage[3 * MAX_COMMAND_LINE + MAX_COMMAND_LINE];
const char* utf8Values[MAX_COMMAND_LINE / 2 + 1];
wchar_t widePath[MAX_COMMAND_LINE];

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

Arguments Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return Arguments{argc, argv};
    }
    int used = 0;
    for (int i = 0; i < count && i < MAX_COMMAND_LINE / 2; ++i) {
        const int room = static_cast<int>(sizeof utf8Storage) - used;
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8Storage + used, room,
                                               nullptr, nullptr);
        if (length <= 0) {
            count = i;
            break;
        }
        utf8Values[i] = utf8Storage + used;
        used += length;
    }
    LocalFree(wide);
    utf8Values[count] = nullptr;
    return Arguments{count, utf8Values};
}

std::FILE* OpenImageFile(const char* path) {
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, MAX_COMMAND_LINE) == 0) {
        return nullptr;
    }
    return _wfopen(widePath, L"rb");
}

#else

namespace {

// A descriptor closed when the process started is given /dev/null the wrong
// way round (standard input for writing, the others for reading), so that
// every use fails as it would have, and no file opened later takes its
// number: a closed standard output must not let a line land in an output
// file.
void KeepUnusable(int descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
        open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
    }
}

}  // namespace

void PrepareStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        KeepUnusable(descriptor);
    }
}

Arguments Utf8Arguments(int argc, char** argv) { return Arguments{argc, argv}; }

std::FILE* OpenImageFile(const char* path) { return std::fopen(path, "rb"); }

#endif
