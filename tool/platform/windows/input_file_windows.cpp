// Opening the edited files that a put reads back, without waiting on what
// stands at their names and without following a link that another user
// may have planted.
#include "platform/descriptors.h"
#include "platform/folders.h"
#include "platform/input_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/open_results.h"
#include "platform/windows/wide_path.h"

InputFile OpenInputFile(const NameInFolder& at) {
    wchar_t wide[WIDE_PATH_ROOM];
    if (!ToWide(at.path, wide)) {
        return InputFailed(EINVAL);
    }
    // A folder cannot be opened as a file here at all.
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return InputRefused(InputOpen::NotAFile);
    }
    const int descriptor = _wopen(wide, _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        return InputFailed(errno);
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &size) == 0) {
        _close(descriptor);
        return InputRefused(InputOpen::NotAFile);
    }
    return InputFile{InputOpen::Opened, descriptor, 0, size.QuadPart};
}

long long ReadFrom(int descriptor, std::uint8_t* bytes, std::size_t room) {
    const unsigned chunk = room > 0x40000000U ? 0x40000000U : static_cast<unsigned>(room);
    return _read(descriptor, bytes, chunk);
}
