// What differs between Windows and the POSIX systems, in one place: the
// standard streams, the image file's name, and the process arguments.
#ifndef D88CUT_TOOL_PLATFORM_H
#define D88CUT_TOOL_PLATFORM_H

#include <cstdint>
#include <cstdio>

// Makes the standard streams safe to use before anything else is opened:
// their bytes are written unchanged (Windows would turn each "\n" into
// "\r\n"), a standard stream that was closed when the process started
// stays unusable rather than being handed out again, so that no output file
// can take its place and receive its lines, and a write to a pipe whose
// reader has gone fails (EPIPE) rather than ending the process with
// SIGPIPE, so that the run finishes its files and says so. A write past
// the limit on a file's size (ulimit -f) fails too (EFBIG), rather than
// ending the process with SIGXFSZ.
void PrepareStandardStreams();

// Whether the C library asks the system what the standard output is
// before its first write unless the stream is given a buffer of the
// program's own (the POSIX systems' do; on Windows the stream is left as
// the C library makes it).
bool OwnOutputBufferSavesCalls();

// The process arguments in UTF-8, which on Windows are taken from the
// UTF-16 command line so that names in any script arrive whole, into
// `room`, which they then point into. Elsewhere they are `argv` as it is.
struct Arguments {
    int count;
    const char* const* values;
};
// A command line holds at most 32,767 UTF-16 units, each at most 3 bytes of
// UTF-8, and at most one argument for every two units.
constexpr int MAX_COMMAND_LINE = 32768;
struct ArgumentRoom {
    char utf8[3 * MAX_COMMAND_LINE + MAX_COMMAND_LINE];
    const char* values[MAX_COMMAND_LINE / 2 + 1];
};
Arguments Utf8Arguments(int argc, char** argv, ArgumentRoom& room);

// Room for the longest path that the systems the tool runs on accept.
constexpr std::size_t MAX_PATH_LENGTH = 4096;

// The reason, beside the errno values, that a name the tool follows on its
// own is not followed: a link on the way that another user may have
// planted (a link in a sticky folder that anyone may write, of neither the
// user running the tool nor the folder's owner).
constexpr int FOREIGN_LINK = -2;

// Opens the image file for binary reading; its name is UTF-8 on Windows.
// Null, with errno (FOREIGN_LINK too).
std::FILE* OpenImageFile(const char* path);

// A folder opened once, by its path, in which files are then opened by
// name, so that what the path leads to is looked at once: on POSIX systems
// a descriptor, each name on the way opened from the folder above it (see
// FOREIGN_LINK), made first where `make` says so; on Windows, whose calls
// take whole paths, the folder is only looked at (and made). 0, or the
// errno value.
int OpenFolder(const char* path, bool make, int& folder);
// The current folder, as OpenFolder gives a folder.
int CurrentFolder();
void CloseFolder(int folder);

// A name in a folder that OpenFolder opened, and the path of the two
// together, which Windows opens and the lines show.
struct NameInFolder {
    int folder;
    const char* name;
    const char* path;
};

// The longest name that a folder's listing gives, in UTF-8: 255 bytes on
// the POSIX systems, 255 UTF-16 units of at most 3 bytes each on Windows.
constexpr std::size_t MAX_NAME_BYTES = 765;

// Gives `take` each name in the folder that OpenFolder opened as `folder`,
// with `context`, but "." and "..": on POSIX systems through a descriptor
// of its own opened from `folder`, so that the listing is of the folder
// that was looked at; on Windows, whose folders are paths, by `path` (the
// current folder where null), a name with no UTF-8 form left out. 0, or
// the errno value of the failure.
using TakeName = void (*)(const char* name, void* context);
int ListFolder(int folder, const char* path, TakeName take, void* context);
// Whether a regular file stands at `at` itself, a link not followed.
bool IsRegularFileAt(const NameInFolder& at);
// Whether the two names, in one folder, open one file, as two names that
// differ only in case do on a file system that does not tell case apart.
bool SameFileAt(const NameInFolder& first, const NameInFolder& second);

// A stream of its own on the standard input, for binary reading, which
// may be closed without closing the standard input; null, with errno.
std::FILE* OpenStandardInput();

// What an open stream reads from: a file that can be read at any position
// (a regular file or a block device; a disk file on Windows), whose size
// is then known (-1 where it cannot be told), a folder, or a stream that
// can only be read in order (a pipe, a FIFO, a terminal, a character
// device).
enum class StreamKind { Positioned,
                        Folder,
                        InOrder };
StreamKind KindOfStream(std::FILE* stream, std::int64_t& size);

// A new, empty file for reading and writing in binary mode, removed when
// it is closed (or the process ends) and seen by no other program: in the
// folder that TMPDIR names where it is set to an absolute path (elsewhere
// the system's folder for temporary files; on Windows where GetTempPath
// says, after TMP and TEMP); null, with errno.
std::FILE* OpenTemporaryFile();

// A file as the system tells files apart (device and file number; the
// volume and file index on Windows), with its size and the times of the
// last change of its bytes and of the file (in nanoseconds where the
// system keeps them), which tell whether it was changed meanwhile, even
// where its time of modification was set back; and its permission bits.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t file;
    std::int64_t size;
    std::int64_t modified;
    std::int64_t changed;
    unsigned permissions;
};
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);
// The identity of the open `stream`'s file, or of the file at `path`
// (through any link); false when it cannot be told.
bool IdentityOf(std::FILE* stream, FileIdentity& identity);
bool IdentityOfPath(const char* path, FileIdentity& identity);

// The image file being cut, whose identity is asked once, when a name
// that the cut writes turns out to be taken.
struct ImageBeingCut {
    std::FILE* stream;
    bool asked;
    bool known;
    FileIdentity identity;
    // Set once a name that the cut writes was found taken (a cut over an
    // earlier one): each name is then looked at first, which saves a
    // failed creation per file.
    bool namesTaken = false;
    // The user the process acts as, once a taken name asked it (-1 before).
    long long user = -1;
};

enum class OutputOpen {
    Opened,      // `descriptor` is open for writing
    NotAFile,    // a FIFO, socket, device or folder stands there
    IsTheImage,  // the name is the image, or a link to it
    Failed,      // the errno value is in `error`
};
struct OutputFile {
    OutputOpen result;
    int descriptor;
    int error;
};
// Opens a new file at the name `at`, to hold `length` bytes, in binary,
// or refuses what stands there, as files/output_files.h tells: nothing
// that stands there is followed, waited for or written into.
OutputFile OpenOutputFile(const NameInFolder& at, std::int64_t length, ImageBeingCut& image);
// Writes all `size` bytes at `data` to `descriptor`; 0, or the errno value
// of the failure.
int WriteAll(int descriptor, const std::uint8_t* data, std::size_t size);
// Closes `descriptor`; 0, or the errno value of the failure.
int CloseFile(int descriptor);

enum class InputOpen {
    Opened,       // `descriptor` is open for reading, `size` what the system says
    Missing,      // nothing of that name
    NotAFile,     // a FIFO, socket, device or folder
    ForeignLink,  // a link that another user may have planted (POSIX)
    Failed,       // the errno value is in `error`
};
struct InputFile {
    InputOpen result;
    int descriptor;
    int error;
    std::int64_t size;
};
// Opens the file at `at` for binary reading without waiting on what stands
// there: only a regular file is opened, and a link is followed only where
// the rule of FOREIGN_LINK allows.
InputFile OpenInputFile(const NameInFolder& at);
// Reads at most `room` bytes into `bytes`: how many, 0 at the end of the
// file, or -1 with errno.
long long ReadFrom(int descriptor, std::uint8_t* bytes, std::size_t room);

// '/', and on Windows '\\' too.
bool IsPathSeparator(char c);

// Whether the two paths name one file: the same device and file number
// (the same volume and file index on Windows). False when either is missing.
bool SameFile(const char* first, const char* second);

// What stands where a new file is to replace whatever is there, a link
// followed to the file it finally names.
enum class TargetKind {
    Nothing,        // no file (its folder is there)
    File,           // a regular file with a write permission bit
    ReadOnly,       // a regular file with none (the read-only attribute on Windows)
    Folder,         // a folder, or a link to one
    NotAFile,       // a device, FIFO or socket
    LinkToNothing,  // a link whose chain ends nowhere, or goes round
    ForeignLink,    // a link that another user may have planted (see FOREIGN_LINK)
    ForeignFile,    // a regular file planted the same way, which is not replaced
    Unknown,        // cannot be told, or cannot be replaced: the errno value is in `error`
};
struct TargetFile {
    TargetKind kind;
    int error;
    // The file to replace: the path asked about, or the one a link finally
    // names, which is replaced in its own folder. On POSIX systems the
    // folder is open (`folder`, until CloseTarget) and `name` is the name in
    // it, in the room that InspectTarget was given; on Windows `name` is
    // the whole path.
    int folder;
    const char* name;
    // For a File on POSIX systems: its owner, group and permission bits as
    // the look saw them, which the new file is given.
    bool seen;
    unsigned owner;
    unsigned group;
    unsigned permissions;
};
// Looks at `path` without opening anything there for reading or writing;
// the name of the file to replace goes to `named` (room for `room` bytes,
// MAX_PATH_LENGTH + 1 at least). Beside what stands there, what the
// system would refuse of a file put in its place (an immutable or
// append-only file or folder, another user's file in a sticky folder) is
// Unknown with EPERM.
TargetFile InspectTarget(const char* path, char* named, std::size_t room);
void CloseTarget(TargetFile& target);

// The new file that takes the place of a target, written beside it, seen
// by no other user while it is written: with no name at all where the
// system can (O_TMPFILE), otherwise of a unique name (`name`, in the
// target's folder; the whole path on Windows), the target's and a suffix,
// that only its owner may open.
struct FileBeside {
    int descriptor;
    bool named;
    char name[MAX_PATH_LENGTH + 64];
};
// Makes it, for binary writing; 0, or the errno value of the failure.
int CreateFileBeside(const TargetFile& target, FileBeside& file);
// Puts the whole file in the target's place: the owner, group and
// permissions that InspectTarget saw (for a target that replaces nothing,
// `newPermissions` under the umask) given to its descriptor, its data
// flushed to the device, its name given where it has none, then renamed
// over the target. The descriptor is closed. 0, or the errno value of the
// failure, after which the file is still to be discarded.
int PutInPlace(const TargetFile& target, FileBeside& file, unsigned newPermissions);
// Closes the file where it is open and removes its name where it has one:
// 0, or the errno value of a removal that failed.
int DiscardFileBeside(const TargetFile& target, FileBeside& file);

// Removes the name `path` (a link itself, not the file it names); 0, or
// the errno value of the failure.
int RemoveFile(const char* path);
// The same for `at`.
int RemoveFileAt(const NameInFolder& at);

// From now on a signal that would end the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1 and the rest, but not one that the process was
// started ignoring, nor one of its own faults such as SIGSEGV; on Windows
// a console's Ctrl+C or close) removes the file `name` in `folder` (kept as
// they are, not copied; on Windows `name` is the whole path) before it ends
// the process as it would have; until KeepOnSignal.
void RemoveOnSignal(int folder, const char* name);
void KeepOnSignal();

// Whether `stream` is a Windows console, which is written as UTF-16
// through WriteToConsole. Never on other systems.
bool StreamIsConsole(std::FILE* stream);
// Writes UTF-8 `text` to the console behind `stream`; false when that
// fails. Shift_JIS is turned into UTF-8 before, by the tool's own table.
bool WriteToConsole(std::FILE* stream, const char* text);

// Whether `stream` is a terminal (never a Windows console, which
// StreamIsConsole tells).
bool StreamIsTerminal(std::FILE* stream);

// Whether a terminal's encoding is UTF-8: the codeset of the user's locale
// for the character type, or where that locale is not installed, the first
// of LC_ALL, LC_CTYPE and LANG that is set. With PersonReadsJapanese, the
// one place the tool reads its environment, and only for a terminal.
bool TerminalShowsUtf8();

// Whether the person at a terminal reads Japanese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty begins with "ja"; on
// Windows, the user's language of the system's own texts is Japanese.
bool PersonReadsJapanese();

#endif
