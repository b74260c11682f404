// Scratch folders, byte comparison with a hex dump, and running the tool.
#ifndef D88CUT_TESTS_TESTSUPPORT_H
#define D88CUT_TESTS_TESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"

namespace testsupport {

// A folder of the running test's own, under the build tree, empty when the
// test first asks for it.
std::string ScratchDir();
// A character device of the test's own, beside its scratch folder, that
// fails every write with ENOSPC as the system's full device does; its path,
// or empty (with errno) where this process may not make a device node.
std::string FullDevice();
// A file of the scratch folder holding `bytes`; returns its path.
std::string WriteScratchFile(const std::string& name, const testimage::Bytes& bytes);

// Success when the two byte strings are equal; otherwise the first
// difference with the bytes around it, in hex.
::testing::AssertionResult SameBytes(const testimage::Bytes& expected,
                                     const testimage::Bytes& actual);

testimage::Bytes ToBytes(const std::string& text);

// Success when `text` holds no control byte but its line ends, so that a
// terminal shows it as the lines it is and takes nothing as a command;
// otherwise the first such byte and where it stands.
::testing::AssertionResult OnlyPlainLines(const std::string& text);

// A test-case name made of what a table row shows: letters and digits,
// everything else an underscore.
std::string CaseName(const std::string& what);

struct RunResult {
    int status = -1;  // -1 when it did not end by itself: see `signal`
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// The tool under test: the program in the environment variable
// D88CUT_COMMAND when set, otherwise the d88cut of this build, started
// through the program in D88CUT_LAUNCHER when that is set (for instance
// "wine", for a Windows build). Each is one path, spaces and all.
std::string ToolPath();
// Whether that tool is a Windows build, run through Wine.
bool ToolIsWindowsBuild();
// The program name that the tool sees as its first argument: the path as
// given, or under Wine the Windows form of it (Z: maps to /).
std::string ToolProgramName();

// Where the tool's standard output goes.
enum class StandardOutput {
    Captured,          // a file of its own, returned as `out`
    MergedWithErrors,  // one file with the standard error stream, returned as `out`
    DeviceFull,        // FullDevice(), where every write fails
    Closed,            // no descriptor at all
    ReaderGone,        // a pipe whose reader has gone, as `| head -1` leaves it after its line
};

// Runs the tool under test with `args`, inside `workDir`, without a shell;
// its output streams are captured in files beside that folder.
RunResult RunTool(const std::vector<std::string>& args, const std::string& workDir,
                  StandardOutput output = StandardOutput::Captured);

// How a run of RunToolWith is made beyond its arguments.
struct RunSetup {
    StandardOutput output = StandardOutput::Captured;
    // Run as OTHER_USER_ID (see WhyNoOtherUser), not as this process's user.
    bool asOtherUser = false;
    // More than 0: the tool is killed after that many seconds, so that a
    // run that would never end cannot hang the test; its status is then -1.
    int guardSeconds = 0;
    // Words that start the tool, before it and any launcher: another
    // program that runs it, such as strace.
    std::vector<std::string> before;
    // More than 0: the most bytes that a file may grow to (RLIMIT_FSIZE,
    // as `ulimit -f` sets it), for the tool and what starts it.
    long long fileSizeLimit = 0;
    // A signal that the tool starts out ignoring, as nohup leaves SIGHUP;
    // 0 for none.
    int ignoredSignal = 0;
    // No core file, where a signal that dumps one ends the tool.
    bool noCoreFile = false;
    // Run in the child before the tool starts (to give it a standard
    // input), and in this process once it has started (to feed that input).
    std::function<void()> input;
    std::function<void()> feed;
};
// Whether `program` is on PATH.
bool OnPath(const std::string& program);
RunResult RunToolWith(const std::vector<std::string>& args, const std::string& workDir,
                      const RunSetup& setup);

// Another user of the system, for what one user may do to another's files:
// nobody, whose user and group are 65534 on Debian.
constexpr unsigned OTHER_USER_ID = 65534;
// Empty when this process may run programs as that user: it runs as root,
// setpriv (util-linux) is on PATH to start them with
// `setpriv --reuid=65534 --regid=65534 --clear-groups`, and that user can
// reach the test's scratch folder. Otherwise the reason, for a test to
// skip with.
std::string WhyNoOtherUser();
// Runs `words` (a program looked up on PATH, and its arguments) as that
// user in `workDir`, its output streams thrown away; its exit status, or -1
// when it did not end by itself. For a test that has the other user make
// something (a link, a file) as that user would.
int RunAsOtherUser(const std::vector<std::string>& words, const std::string& workDir);
// A run that a file's or folder's permissions stop as they stop an ordinary
// user: as this process's user, or as OTHER_USER_ID when that is root. The
// other user reaches the work folder's files only by relative paths, since
// a folder above it may be closed to others. `why` is the reason no such
// run may be made here (root without setpriv, a tool in a folder closed to
// that user, or a Windows build, whose permissions Wine does not keep),
// otherwise "".
RunSetup RunStoppedByPermissions(std::string& why);

// How the bytes of RunToolOnInput reach the tool: through a pipe or a
// redirected file on its standard input, or through a FIFO made beside its
// folder, whose path then stands for "INPUT" in its arguments.
enum class InputFrom { Pipe,
                       File,
                       Fifo };
RunResult RunToolOnInput(std::vector<std::string> args, const std::string& workDir, const testimage::Bytes& input,
                         InputFrom from);

// A run with one or both standard streams on a pseudo-terminal, in the
// environment given (LC_ALL, LC_CTYPE, LC_MESSAGES, LANG and LANGUAGE are
// unset first).
// `terminal` is all that reached the terminal; a stream not on it goes to
// a file, returned as `out` or `err`. The standard input is the terminal
// too, on which nothing is typed: a run still going after a minute is
// ended, with a status of -1.
struct TerminalSetup {
    bool outOnTerminal = true;
    bool errOnTerminal = true;
    std::vector<std::pair<std::string, std::string>> environment;
};
struct TerminalRun {
    int status = -1;
    std::string terminal;
    std::string out;
    std::string err;
};
TerminalRun RunToolOnTerminal(const std::vector<std::string>& args, const std::string& workDir,
                              const TerminalSetup& setup);

// What Wine's console shows, as text: its escape sequences dropped but for
// a move of the cursor to the right, which stands for spaces, and without
// carriage returns.
std::string TextOfConsole(const std::string& seen);

// The names of the regular files and links in a folder, sorted.
std::vector<std::string> ListDir(const std::string& dir);

// A folder's files by name, with their bytes.
using Files = std::map<std::string, testimage::Bytes>;
// The regular files and links of a folder, read.
Files ReadFolder(const std::string& dir);

// Runs the tool with `args` in `workDir`, made empty first, and expects its
// standard output, its standard error stream, its status, and exactly
// `files` left in the folder, each with its bytes.
void ExpectRunLeaves(const std::vector<std::string>& args, const std::string& workDir, const std::string& out,
                     const std::string& err, int status, const Files& files);

// `size` bytes that no two seeds share, and that repeat no 256-byte block,
// for an edited file that must differ from what a disk holds.
testimage::Bytes Pattern(std::size_t size, int seed);

}  // namespace testsupport

#endif
