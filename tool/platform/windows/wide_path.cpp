/*
 * Converts a UTF-8 path, terminator included, refusing malformed bytes rather than replacing them.
 */
#include "platform/windows/wide_path.h"

#include <windows.h>

bool ToWide(const char* path, wchar_t* wide) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, WIDE_PATH_ROOM) != 0;
}
