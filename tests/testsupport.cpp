/*
 * Gives each test its own scratch folder, compares bytes and text, and runs the tool under test in
 * a child process. A run builds its words in the parent, forks, points the child's descriptors at
 * files, a pipe or a terminal, enters the work folder and replaces itself with the tool, while the
 * parent feeds input if asked, waits, and reads the captured files back into strings. These files
 * lie beside the work folder under fixed names, so runs that share a parent folder must follow one
 * another, each overwriting the last one's output. Child setup that fails ends with status 126,
 * and a program that cannot be started with 127.
 */
#include "testsupport.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

// Emptied on the first call of each test, so that what a test has written,
// and may still hold open, stays for the rest of it.
std::string ScratchDir() {
    // Holds the one test the folder was last emptied for; a different test brings a different
    // TestInfo pointer.
    static const ::testing::TestInfo* madeFor = nullptr;
    // Null outside a running test, so this must be called from a test or its fixture, not from
    // static initialisation.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would nest folders:
    // "Put/FailedCopyTest" becomes "Put_FailedCopyTest".
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path dir = fs::path(SCRATCH_ROOT) / name;
    if (madeFor != info) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        madeFor = info;
    }
    return dir.string();
}

// The node is made beside the scratch folder, not in it, so that it does not turn up when a test
// lists that folder. One left by an earlier call is unlinked first, as mknod refuses a name that
// exists.
std::string FullDevice() {
    const std::string path = ScratchDir() + "-full";
    ::unlink(path.c_str());
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? path : "";
}

std::string WriteScratchFile(const std::string& name, const testimage::Bytes& bytes) {
    const std::string path = (fs::path(ScratchDir()) / name).string();
    testimage::WriteFile(path, bytes);
    return path;
}

::testing::AssertionResult SameBytes(const testimage::Bytes& expected,
                                     const testimage::Bytes& actual) {
    // The form with both ends stops at the shorter string's end, so a string that is only a prefix
    // of the other is a mismatch at its length, not a read past the end.
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (mismatch.first == expected.end() && mismatch.second == actual.end()) {
        return ::testing::AssertionSuccess();
    }
    const std::size_t at = static_cast<std::size_t>(mismatch.first - expected.begin());
    std::ostringstream message;
    message << "sizes " << expected.size() << " (expected) and " << actual.size()
            << " (actual); first difference at byte " << at << "\n";
    const auto dump = [&](const char* label, const testimage::Bytes& bytes) {
        message << label;
        // Shows up to eight bytes before the difference and eight from it on: a difference at 20
        // shows bytes 12 to 27. Near the start the window begins at 0, since the unsigned
        // subtraction would wrap.
        const std::size_t from = at >= 8 ? at - 8 : 0;
        // The bound is each string's own size, so where one string has ended its line simply stops
        // short and has no bracketed byte.
        for (std::size_t i = from; i < std::min(bytes.size(), at + 8); ++i) {
            // A space, two hex digits and the closing null fill the four bytes exactly.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
            message << (i == at ? " [" : "") << hex << (i == at ? " ]" : "");
        }
        message << "\n";
    };
    dump("expected:", expected);
    dump("actual:  ", actual);
    return ::testing::AssertionFailure() << message.str();
}

testimage::Bytes ToBytes(const std::string& text) { return testimage::Bytes(text.begin(), text.end()); }

::testing::AssertionResult OnlyPlainLines(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Taken as unsigned, since a plain char may be signed and bytes from 0x80 up, as in UTF-8
        // text, would then count as below 0x20. Tabs, carriage returns and escapes do fail the
        // check.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            return ::testing::AssertionFailure() << "control byte " << static_cast<int>(byte) << " at " << i << " of "
                                                 << ::testing::PrintToString(text);
        }
    }
    return ::testing::AssertionSuccess();
}

// GoogleTest accepts only letters, digits and underscores in the names of parameterised cases.
// "MA007's close fails" gives "MA007_s_close_fails"; two texts that differ only in punctuation
// give the same name, which GoogleTest refuses within one suite.
std::string CaseName(const std::string& what) {
    std::string name = what;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

namespace {

// An unset variable and one set to nothing read alike, so an empty D88CUT_COMMAND or
// D88CUT_LAUNCHER counts as not given.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Opens `path` on descriptor `target` of this (child) process.
void Redirect(const std::string& path, int flags, int target) {
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0 || ::dup2(fd, target) < 0) {
        // Leaves by _Exit, so that the child does not run the test program's exit handlers or
        // write out stdio buffers copied from it.
        std::_Exit(126);
    }
    ::close(fd);
}

// The tool's words: the launcher, if any, then the tool and `args`.
std::vector<std::string> CommandWords(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    const std::string launcher = Environment("D88CUT_LAUNCHER");
    if (!launcher.empty()) {
        words.push_back(launcher);
    }
    words.push_back(ToolPath());
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// Returns to no caller: execvp comes back only when it fails, and the child then ends with 127.
// The pointers in argv lead into `words`, which must not change between filling argv and the call.
[[noreturn]] void Exec(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
}

}  // namespace

std::string ToolPath() {
    const std::string command = Environment("D88CUT_COMMAND");
    return command.empty() ? D88CUT_DEFAULT_COMMAND : command;
}

bool ToolIsWindowsBuild() {
    const std::string path = ToolPath();
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

std::string ToolProgramName() {
    std::string path = ToolPath();
    if (!ToolIsWindowsBuild()) {
        return path;
    }
    // Made absolute first, as the drive letter must stand before a path from the root; normalising
    // takes out "." and ".." parts. Only a Windows build gets here, any other keeps its path as
    // given.
    path = fs::absolute(path).lexically_normal().string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

namespace {

// The words that start `words` as OTHER_USER_ID in `workDir`. A build made
// with --coverage writes its counts at exit beside its objects, where that
// user may not: they go to a folder of the test's own instead, named from
// `workDir` so that no folder above the scratch folder need be open to
// that user, and are left out of the figures.
std::vector<std::string> AsOtherUser(const std::vector<std::string>& words, const std::string& workDir) {
    const std::string id = std::to_string(OTHER_USER_ID);
    const fs::path counts = fs::path(ScratchDir()) / "other-user-counts";
    // Made in the parent, which still has the rights to do so. The folder lies in the scratch
    // folder, so a listing of that folder shows it.
    fs::create_directories(counts);
    // Open to all with the sticky bit, as /tmp is: the other user may add files but not remove
    // those of others. Setting the mode explicitly keeps the umask from narrowing it.
    fs::permissions(counts, fs::perms::all | fs::perms::sticky_bit);
    // setpriv drops the user, the group and the extra groups, and then env sets the variable for
    // the words after it. The path is relative because the child enters `workDir` before it
    // starts: for a work folder directly inside the scratch folder it is "../other-user-counts".
    std::vector<std::string> all = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", "env",
                                    "GCOV_PREFIX=" + fs::relative(counts, workDir).string()};
    all.insert(all.end(), words.begin(), words.end());
    return all;
}

// Waits for `child`; with `guardSeconds` above 0, kills it once they have
// passed. Its exit status, or -1 when it did not end by itself; then the
// signal that ended it (not the guard's) in `signal`.
int WaitFor(pid_t child, int guardSeconds, int* signal = nullptr) {
    int wait = 0;
    // A failed fork gives -1, which waitpid would take as any child of this process.
    if (child <= 0) {
        return -1;
    }
    if (guardSeconds > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
        // WNOHANG gives 0 while the child still runs, so this looks every 10 milliseconds until
        // the child ends or the deadline passes. A killed child is waited for as well, so that it
        // does not stay behind as a zombie.
        while (::waitpid(child, &wait, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &wait, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } else if (::waitpid(child, &wait, 0) != child) {
        return -1;
    }
    // The guard's own kill has returned above, so `signal` keeps the caller's value then; a test
    // can tell a run cut off by the guard from one that a signal ended.
    if (signal != nullptr && WIFSIGNALED(wait)) {
        *signal = WTERMSIG(wait);
    }
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}

// In the child, before the tool starts; what fails here fails the run.
void LimitAndIgnore(const RunSetup& setup) {
    // Limits and ignored signals both outlast exec, which is why they can be set here for the
    // tool. The size limit also holds for the files that capture its output.
    if (setup.fileSizeLimit > 0) {
        // Soft and hard limit are the same, so that an ordinary user's process cannot raise it
        // again.
        const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            std::_Exit(126);
        }
    }
    if (setup.noCoreFile) {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_CORE, &none) != 0) {
            std::_Exit(126);
        }
    }
    if (setup.ignoredSignal != 0 && std::signal(setup.ignoredSignal, SIG_IGN) == SIG_ERR) {
        std::_Exit(126);
    }
}

}  // namespace

RunResult RunTool(const std::vector<std::string>& args, const std::string& workDir,
                  StandardOutput output) {
    RunSetup setup;
    setup.output = output;
    return RunToolWith(args, workDir, setup);
}

RunResult RunToolWith(const std::vector<std::string>& args, const std::string& workDir,
                      const RunSetup& setup) {
    // The parent is taken from the path's text: for "a/work" it is "a", but for "a/work/" it is
    // "a/work", which would put the captured files among the tool's own. Pass `workDir` without a
    // slash at its end.
    const std::string outPath = (fs::path(workDir).parent_path() / "stdout.txt").string();
    const std::string errPath = (fs::path(workDir).parent_path() / "stderr.txt").string();
    const StandardOutput output = setup.output;
    std::vector<std::string> words = CommandWords(args);
    // The final order is the words for the other user, then `before`, then the launcher, the tool
    // and its arguments. What stands in `before` therefore runs as the other user too.
    words.insert(words.begin(), setup.before.begin(), setup.before.end());
    if (setup.asOtherUser) {
        words = AsOtherUser(words, workDir);
    }
    // Made before the fork, so that the child only has to open it.
    const std::string fullDevice = output == StandardOutput::DeviceFull ? FullDevice() : "";
    // The child opens this file only when output is captured there; emptied here, it cannot hand
    // an earlier run's text to this one.
    testimage::WriteFile(outPath, {});
    // A pipe whose reading end is gone before the tool writes a byte.
    int pipeEnds[2] = {-1, -1};
    if (output == StandardOutput::ReaderGone && ::pipe(pipeEnds) == 0) {
        ::close(pipeEnds[0]);
    }
    // Pending output is written before the fork, as the child would otherwise hold a second copy
    // of it.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr int WRITE = O_WRONLY | O_CREAT | O_TRUNC;
        // The error stream comes first, since merging makes descriptor 1 a copy of 2. The files
        // are opened while the child still has this process's user and folder, so the other user
        // needs no right to them and relative paths still hold.
        Redirect(errPath, WRITE, 2);
        switch (output) {
        case StandardOutput::Captured: Redirect(outPath, WRITE, 1); break;
        // A copy of the descriptor shares its file position, so the two streams follow one another
        // in the file; opening it twice would let them overwrite each other.
        case StandardOutput::MergedWithErrors: ::dup2(2, 1); break;
        case StandardOutput::DeviceFull: Redirect(fullDevice, O_WRONLY, 1); break;
        case StandardOutput::Closed: ::close(1); break;
        case StandardOutput::ReaderGone: ::dup2(pipeEnds[1], 1); break;
        }
        if (setup.input) {
            setup.input();
        }
        LimitAndIgnore(setup);
        if (::chdir(workDir.c_str()) != 0) {
            std::_Exit(126);
        }
        Exec(words);
    }
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    // Must come after the fork and before the wait: input larger than the pipe holds goes through
    // only while the tool reads it, and the tool may not end before it has seen the end of its
    // input.
    if (setup.feed) {
        setup.feed();
    }
    RunResult result;
    result.status = WaitFor(child, setup.guardSeconds, &result.signal);
    // With merged streams the error file holds everything, so it becomes `out` and `err` stays
    // empty.
    const testimage::Bytes out = testimage::ReadFile(
        output == StandardOutput::MergedWithErrors ? errPath : outPath);
    const testimage::Bytes err = testimage::ReadFile(errPath);
    result.out.assign(out.begin(), out.end());
    if (output != StandardOutput::MergedWithErrors) {
        result.err.assign(err.begin(), err.end());
    }
    return result;
}

bool OnPath(const std::string& program) {
    std::stringstream path(Environment("PATH"));
    std::string folder;
    while (std::getline(path, folder, ':')) {
        // An empty entry in PATH is passed over, though a shell would take it as the current
        // folder.
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string WhyNoOtherUser() {
    // The checks build on each other: setpriv can change the user only as root, and the last one
    // needs setpriv to ask as the other user.
    if (::geteuid() != 0) {
        return "this test runs as root only, to act as another user (uid " + std::to_string(OTHER_USER_ID) + ")";
    }
    if (!OnPath("setpriv")) {
        return "setpriv (util-linux) is not on PATH, to act as another user";
    }
    // A folder above the build tree may shut other users out (mktemp -d
    // makes one of mode 0700).
    if (RunAsOtherUser({"test", "-x", ScratchDir()}, "/") != 0) {
        return "the other user cannot reach the test's folder: a folder above it shuts other users out";
    }
    return "";
}

RunSetup RunStoppedByPermissions(std::string& why) {
    RunSetup setup;
    setup.asOtherUser = ::geteuid() == 0;
    // A user other than root is stopped by permissions already and needs no other user, so there
    // is no reason to give. The setup is returned in every case; look at `why` before using it.
    why = ToolIsWindowsBuild() ? "under Wine, where a file's permissions do not stop the tool"
          : setup.asOtherUser  ? WhyNoOtherUser()
                               : "";
    // Tried only for root, and by a real run: reaching the scratch folder does not show that the
    // tool's own folder is open to the other user.
    if (why.empty() && setup.asOtherUser && RunAsOtherUser({ToolPath(), "--version"}, ScratchDir()) != 0) {
        why = "the other user (uid " + std::to_string(OTHER_USER_ID) + ") may not run " + ToolPath() +
              ": a folder above it is closed to others";
    }
    return setup;
}

int RunAsOtherUser(const std::vector<std::string>& words, const std::string& workDir) {
    std::vector<std::string> all = AsOtherUser(words, workDir);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        Redirect("/dev/null", O_WRONLY, 1);
        Redirect("/dev/null", O_WRONLY, 2);
        if (::chdir(workDir.c_str()) != 0) {
            std::_Exit(126);
        }
        Exec(all);
    }
    // No guard here: this waits as long as the program takes.
    return WaitFor(child, 0);
}

namespace {

// All of `bytes` to `descriptor`, as far as its reader takes them.
void WriteAll(int descriptor, const testimage::Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A pipe may take only part of the bytes, so each pass goes on from where the last write
        // ended.
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            // Given up without a word, as a tool may rightly stop reading early; with SIGPIPE
            // ignored, a reader that has gone shows up here as a failed write.
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

RunResult RunToolOnInput(std::vector<std::string> args, const std::string& workDir, const testimage::Bytes& input,
                         InputFrom from) {
    const fs::path beside = fs::path(workDir).parent_path();
    switch (from) {
    case InputFrom::File: {
        const std::string path = (beside / "stdin.bin").string();
        testimage::WriteFile(path, input);
        RunSetup setup;
        // Runs in the child before it enters `workDir`, so a relative path still leads to the
        // file. The capture by reference holds, as RunToolWith returns before `path` goes.
        setup.input = [&] { Redirect(path, O_RDONLY, 0); };
        return RunToolWith(args, workDir, setup);
    }
    case InputFrom::Pipe: {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0) {
            return RunResult{};
        }
        // A tool that stops reading early must not end the test.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        RunSetup setup;
        // The child must close its copy of the writing end too, or the tool would hold its own
        // input open and never see it end.
        setup.input = [&] {
            ::dup2(ends[0], 0);
            ::close(ends[0]);
            ::close(ends[1]);
        };
        // With this process's reading end closed, writing fails once the tool has gone, instead of
        // blocking on a full pipe that nobody reads. Closing the writing end then gives the tool
        // its end of file.
        setup.feed = [&] {
            ::close(ends[0]);
            WriteAll(ends[1], input);
            ::close(ends[1]);
        };
        RunResult result = RunToolWith(args, workDir, setup);
        // Put back, so that later code in the test program has the handling it had before.
        std::signal(SIGPIPE, previous);
        return result;
    }
    case InputFrom::Fifo: break;
    }
    const std::string path = (beside / "input.fifo").string();
    ::unlink(path.c_str());
    if (::mkfifo(path.c_str(), 0600) != 0) {
        return RunResult{};
    }
    // Only an argument that is exactly "INPUT" is replaced, not one that contains it; `args` is
    // taken by value for this change.
    std::replace(args.begin(), args.end(), std::string("INPUT"), path);
    std::fflush(nullptr);
    // A process of its own does the writing, because opening the FIFO would block this one for
    // good if the tool never opened it.
    const pid_t writer = ::fork();
    if (writer == 0) {
        // Opening blocks until the tool opens the other end.
        const int descriptor = ::open(path.c_str(), O_WRONLY);
        std::signal(SIGPIPE, SIG_IGN);
        WriteAll(descriptor, input);
        std::_Exit(0);
    }
    RunResult result = RunTool(args, workDir);
    // The tool has read all it will; a writer still waiting for it to
    // open the FIFO would wait for ever.
    ::kill(writer, SIGKILL);
    int wait = 0;
    ::waitpid(writer, &wait, 0);
    ::unlink(path.c_str());
    return result;
}

namespace {

// All that reaches the terminal `master` until the child and all it
// started have closed it (the read then ends with EIO); a child still
// writing or waiting after a minute is killed.
std::string ReadTerminalUntilClosed(int master, pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::string seen;
    char buffer[4096];
    while (master >= 0) {
        // Worked out anew on each pass, so that the minute holds for the whole run and output that
        // keeps trickling in does not extend it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{master, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            ::kill(child, SIGKILL);
            break;
        }
        // Reached when there are bytes or when the other side has hung up; poll returns for both,
        // and the read tells them apart.
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen;
}

}  // namespace

TerminalRun RunToolOnTerminal(const std::vector<std::string>& args, const std::string& workDir,
                              const TerminalSetup& setup) {
    const std::string outPath = (fs::path(workDir).parent_path() / "stdout.txt").string();
    const std::string errPath = (fs::path(workDir).parent_path() / "stderr.txt").string();
    std::vector<std::string> words = CommandWords(args);
    // Both files are emptied, since a stream that goes to the terminal leaves its file unopened
    // and an earlier run's text would be read back below.
    testimage::WriteFile(outPath, {});
    testimage::WriteFile(errPath, {});
    // No translation of the bytes on their way, so that "\n" stays "\n".
    termios raw{};
    ::cfmakeraw(&raw);
    std::fflush(nullptr);
    int master = -1;
    // The child starts with the terminal as its descriptors 0, 1 and 2; the redirections below
    // then take single streams off it.
    const pid_t child = ::forkpty(&master, nullptr, &raw, nullptr);
    if (child == 0) {
        constexpr int WRITE = O_WRONLY | O_CREAT | O_TRUNC;
        if (!setup.outOnTerminal) {
            Redirect(outPath, WRITE, 1);
        }
        if (!setup.errOnTerminal) {
            Redirect(errPath, WRITE, 2);
        }
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            ::unsetenv(variable);
        }
        for (const auto& [name, value] : setup.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        if (::chdir(workDir.c_str()) != 0) {
            std::_Exit(126);
        }
        Exec(words);
    }
    TerminalRun result;
    // Read before waiting: a terminal holds only so much unread output, and a tool blocked on
    // writing more would never end.
    result.terminal = ReadTerminalUntilClosed(master, child);
    int wait = 0;
    // Also collects a child that was killed at the deadline; that one did not exit by itself, so
    // its status stays -1.
    if (child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait)) {
        result.status = WEXITSTATUS(wait);
    }
    if (master >= 0) {
        ::close(master);
    }
    const testimage::Bytes out = testimage::ReadFile(outPath);
    const testimage::Bytes err = testimage::ReadFile(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

// What Wine's console shows, as text: its escape sequences dropped but for
// a move of the cursor to the right, which stands for spaces, and without
// carriage returns.
std::string TextOfConsole(const std::string& seen) {
    std::string text;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == '\r') {
            continue;
        }
        // An escape not followed by "[" is kept as it is.
        if (seen[i] != '\x1b' || i + 1 >= seen.size() || seen[i + 1] != '[') {
            text += seen[i];
            continue;
        }
        // The sequence runs to its first letter. In "\x1b[5C" that is the C, the count between is
        // "5" and five spaces are added; "\x1b[C" has no count and adds one, and "\x1b[?25h" adds
        // nothing.
        std::size_t end = i + 2;
        while (end < seen.size() && !std::isalpha(static_cast<unsigned char>(seen[end]))) {
            ++end;
        }
        if (end < seen.size() && seen[end] == 'C') {
            const std::string count = seen.substr(i + 2, end - i - 2);
            text.append(count.empty() ? 1 : static_cast<std::size_t>(std::stoi(count)), ' ');
        }
        // The loop's own step then passes the final letter; a sequence cut off by the end of the
        // text is dropped and ends the loop.
        i = end;
    }
    return text;
}

void ExpectRunLeaves(const std::vector<std::string>& args, const std::string& workDir, const std::string& out,
                     const std::string& err, int status, const Files& files) {
    // Everything in `workDir` is deleted, so it must be a folder that the test can spare, and
    // files that the tool needs there cannot be laid out beforehand.
    fs::remove_all(workDir);
    fs::create_directories(workDir);
    const RunResult run = RunTool(args, workDir);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, status);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
    }
    // Both lists are in byte order, one from the map's keys and one sorted by ListDir, so they can
    // be compared directly.
    EXPECT_EQ(ListDir(workDir), names);
    for (const auto& [name, bytes] : files) {
        const fs::path path = fs::path(workDir) / name;
        // Bytes are compared only for names that lead to a regular file, links followed; a missing
        // file is reported by the list above.
        if (fs::is_regular_file(path)) {
            EXPECT_TRUE(SameBytes(bytes, testimage::ReadFile(path.string()))) << name;
        }
    }
}

// Takes in every entry, folders too. The order in which a folder is read is unspecified, hence the
// sort, which puts "NEW.d88" before "image.d88".
std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Files ReadFolder(const std::string& dir) {
    Files files;
    for (const std::string& name : ListDir(dir)) {
        files[name] = testimage::ReadFile((fs::path(dir) / name).string());
    }
    return files;
}

testimage::Bytes Pattern(std::size_t size, int seed) {
    testimage::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Multiplying by 7 alone would repeat every 256 bytes; the last term grows by one every
        // 251 bytes and shifts the next block. With seed 0, byte 0 is 0 and byte 256 is 1792 + 1,
        // which is 1 modulo 256; with seed 1, byte 0 is 31.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 31 + i / 251);
    }
    return bytes;
}

}  // namespace testsupport
