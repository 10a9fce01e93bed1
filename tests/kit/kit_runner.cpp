// The test kit's runner. It runs the win-tier test programs and the e2e driver
// of each build this Windows runs, from wherever the kit was unpacked, and
// writes results.txt beside run-tests.cmd. What the tests write under
// HKEY_CURRENT_USER is saved first and put back after: by the runner at its
// end, by a watcher process of its own when the run is stopped halfway, or
// by the next run when both were stopped.
//   kit_runner.exe                            runs the tests
//   kit_runner.exe --watch NAME SAVED RESULTS  the watcher of the run NAME
// HALVETOR_KIT_BUILDS ("x64", "x86" or both) picks the builds,
// HALVETOR_KIT_FILTER is a GoogleTest filter for every program. Then it
// times Halvetor's start and refreshes (bench_shown.exe --kit) for the
// machine's own build: HALVETOR_KIT_NO_SPEED=1 leaves that out,
// HALVETOR_KIT_SPEED_ROUNDS sets its number of rounds.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/countdown/remembered_time.h"
#include "halvetor_config.h"
#include "kit/machine_facts.h"
#include "kit/saved_registry.h"
#include "kit/test_report.h"
#include "kit/utf8.h"
#include "system/unique_handle.h"

namespace {

using File = sys::UniqueHandle<sys::FileHandleTraits>;
using sys::UniqueKernelHandle;

// The user's remembered time, and the keys the tests make for themselves.
const std::vector<kit::Guarded> kGuarded{
    {std::wstring(core::kRememberedTimePath) + L"\\" + core::kRememberedTimeSection, core::kRememberedTimeValue},
    {L"Software\\HalvetorTests", L""},
};
const wchar_t kRunName[] = L"HalvetorKit";
// Far beyond what any program takes: only a program that hangs meets it.
constexpr DWORD kProgramTimeoutMs = 20 * 60 * 1000;

// The named objects of one run: the runner holds the mutex while it lives,
// its programs run in the job, and the watcher sets the event once it watches.
std::wstring MutexName(const std::wstring& run)
{
    return L"Local\\" + run;
}
std::wstring JobName(const std::wstring& run)
{
    return L"Local\\" + run + L"-job";
}
std::wstring ReadyName(const std::wstring& run)
{
    return L"Local\\" + run + L"-ready";
}

std::wstring Environment(const wchar_t* name)
{
    std::wstring value(32768, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::wstring FullPath(const std::wstring& path)
{
    std::wstring full(32768, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full.empty() ? path : full;
}

std::wstring OwnPath()
{
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// The kit's folder: the runner is in win\bin, or x64\win\bin for the 64-bit build.
std::wstring KitFolder()
{
    const std::wstring own = OwnPath();
    const std::wstring bin = own.substr(0, own.find_last_of(L'\\') + 1);
    return FullPath(bin + (sizeof(void*) == 8 ? L"..\\..\\..\\" : L"..\\..\\"));
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

std::wstring ErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return L"error " + std::to_wstring(error) + (message.empty() ? L"" : L": " + message);
}

// Progress on the console; the lines of results.txt, in UTF-8 with CR LF.
class Output {
public:
    bool OpenResults(const std::wstring& path)
    {
        results_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CREATE_ALWAYS, 0, nullptr));
        if (!results_)
            return false;
        // A byte order mark: Notepad before Windows 10 1903 takes UTF-8 without one for the ANSI code page.
        Write(results_.get(), "\xEF\xBB\xBF");
        return true;
    }

    void Say(const std::wstring& text)
    {
        const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD mode = 0, written = 0;
        const std::wstring line = text + L"\r\n";
        if (::GetConsoleMode(out, &mode))
            ::WriteConsoleW(out, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
        else
            Write(out, kit::Utf8(line));
    }

    void Record(const std::string& line) { Write(results_.get(), line + "\r\n"); }
    void Record(const std::wstring& line) { Record(kit::Utf8(line)); }

    // Both on the console and in the results.
    void Tell(const std::wstring& line)
    {
        Say(line);
        Record(line);
    }

private:
    static void Write(HANDLE file, const std::string& bytes)
    {
        DWORD written = 0;
        if (file && file != INVALID_HANDLE_VALUE)
            ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

    File results_;
};

void AppendToFile(const std::wstring& path, const std::string& bytes)
{
    File file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                            nullptr));
    DWORD written = 0;
    if (file)
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Ends every process of the job, and waits until they are gone.
void EndJob(HANDLE job)
{
    if (!job)
        return;
    ::TerminateJobObject(job, 1);
    for (int wait = 0; wait < 200; ++wait) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof(info), nullptr)
            || info.ActiveProcesses == 0)
            return;
        ::Sleep(50);
    }
}

// What became of a run's saved state: whether there was one, and what of it
// could not be put back.
struct PutBack {
    bool saved = false;
    std::wstring trouble;
};

PutBack PutBackFromFile(const std::wstring& saved)
{
    std::string state;
    if (!kit::ReadWholeFile(saved, state))
        return {};
    std::wstring trouble = kit::PutBackRegistry(state);
    if (trouble.empty() && !::DeleteFileW(saved.c_str()))
        trouble = L"the saved state " + saved + L" could not be removed: " + ErrorText(::GetLastError()) + L"\n";
    return {true, trouble};
}

const wchar_t kPutBack[] = L"What the tests had changed under HKEY_CURRENT_USER was put back as found.";

std::wstring NotPutBack(const std::wstring& trouble)
{
    return L"Not all that the tests had changed under HKEY_CURRENT_USER could be put back:\r\n" + trouble;
}

// The watcher: waits for the run's runner to end, ends what it left running
// and puts back what it had not.
int Watch(const std::wstring& run, const std::wstring& saved, const std::wstring& results)
{
    UniqueKernelHandle mutex(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, MutexName(run).c_str()));
    UniqueKernelHandle job(::OpenJobObjectW(JOB_OBJECT_TERMINATE | JOB_OBJECT_QUERY, FALSE, JobName(run).c_str()));
    UniqueKernelHandle ready(::OpenEventW(EVENT_MODIFY_STATE, FALSE, ReadyName(run).c_str()));
    if (!mutex || !job || !ready)
        return 1;
    ::SetEvent(ready.get());
    // The runner holds the mutex while it lives: it is the watcher's, abandoned, once the runner is gone.
    const DWORD waited = ::WaitForSingleObject(mutex.get(), INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        return 1;
    EndJob(job.get());
    if (const PutBack done = PutBackFromFile(saved); done.saved) {
        const std::wstring note = done.trouble.empty() ? kPutBack : NotPutBack(done.trouble);
        AppendToFile(results, kit::Utf8(L"\r\nThe run was stopped before its end. " + note + L"\r\n"));
    }
    ::ReleaseMutex(mutex.get());
    return 0;
}

// Starts the watcher outside any job the runner is in, with no console: it
// lives on when the console window is closed.
bool StartWatcher(const std::wstring& saved, const std::wstring& results)
{
    UniqueKernelHandle ready(::CreateEventW(nullptr, TRUE, FALSE, ReadyName(kRunName).c_str()));
    std::wstring command = Quoted(OwnPath()) + L" --watch " + kRunName + L" " + Quoted(saved) + L" " + Quoted(results);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags | CREATE_BREAKAWAY_FROM_JOB, nullptr,
                          nullptr, &startup, &started)
        // A job that lets nothing break away: the watcher lives as long as that job does.
        && !::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                             &started))
        return false;
    UniqueKernelHandle process(started.hProcess), thread(started.hThread);
    const HANDLE waits[] = {ready.get(), process.get()};
    return ::WaitForMultipleObjects(2, waits, FALSE, 10000) == WAIT_OBJECT_0;
}

struct Build {
    std::string name;
    std::wstring bin; // its test programs' folder
};

std::vector<Build> BuildsToRun(const std::wstring& kit)
{
    std::wstring wanted = Environment(L"HALVETOR_KIT_BUILDS");
    // 64-bit Windows runs both; on ARM it runs x86 programs, and x64 ones from Windows 11.
    if (wanted.empty())
        wanted = kit::NativeMachine() == IMAGE_FILE_MACHINE_I386 ? L"x86" : L"x64 x86";
    std::vector<Build> builds;
    if (wanted.find(L"x64") != std::wstring::npos)
        builds.push_back({"x64", kit + L"x64\\win\\bin\\"});
    if (wanted.find(L"x86") != std::wstring::npos)
        builds.push_back({"x86", kit + L"win\\bin\\"});
    return builds;
}

// The win tier's programs in name order, then the e2e driver.
std::vector<std::wstring> ProgramsIn(const std::wstring& bin)
{
    std::vector<std::wstring> programs;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((bin + L"*_test.exe").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            programs.push_back(found.cFileName);
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    std::sort(programs.begin(), programs.end());
    if (::GetFileAttributesW((bin + L"e2e_driver.exe").c_str()) != INVALID_FILE_ATTRIBUTES)
        programs.push_back(L"e2e_driver.exe");
    return programs;
}

// A test program's arguments: no colours, and the filter when one is set.
std::wstring TestArguments()
{
    std::wstring arguments = L" --gtest_color=no";
    if (const std::wstring filter = Environment(L"HALVETOR_KIT_FILTER"); !filter.empty())
        arguments += L" " + Quoted(L"--gtest_filter=" + filter);
    return arguments;
}

// Runs one program with its output to a log of its own; whatever it leaves
// running is ended with it.
kit::ProgramRun RunProgram(const Build& build, const std::wstring& program, const std::wstring& log, HANDLE job,
                           DWORD& startError, const std::wstring& arguments = TestArguments())
{
    kit::ProgramRun run{build.name, kit::Utf8(program), "", std::nullopt, "", 0};
    startError = ERROR_SUCCESS;
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    File output(::CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr));
    if (!output) {
        run.startError = kit::Utf8(L"its log " + log + L" could not be made: " + ErrorText(::GetLastError()));
        return run;
    }
    const std::wstring path = build.bin + program;
    std::wstring command = Quoted(path) + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.get();
    startup.hStdError = output.get();
    PROCESS_INFORMATION started{};
    const ULONGLONG began = ::GetTickCount64();
    if (!::CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                          build.bin.c_str(), &startup, &started)) {
        startError = ::GetLastError();
        run.startError = kit::Utf8(ErrorText(startError));
        return run;
    }
    UniqueKernelHandle process(started.hProcess), thread(started.hThread);
    // Where the job can't take it (a Windows without nested jobs), the program runs all the same.
    ::AssignProcessToJobObject(job, process.get());
    ::ResumeThread(thread.get());
    output.reset();
    if (::WaitForSingleObject(process.get(), kProgramTimeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(process.get(), &code);
        run.exitCode = code;
    }
    EndJob(job);
    ::WaitForSingleObject(process.get(), 10000);
    run.seconds = static_cast<int>((::GetTickCount64() - began + 500) / 1000);
    kit::ReadWholeFile(log, run.output);
    return run;
}

// Halvetor's speed on this machine, for one build: its start and refreshes
// timed from another process, on the desktop as it is and among a crowd of
// the kit's own windows, which go again. About a minute. Answers the
// failures: one when there are no figures.
int MeasureSpeed(const Build& build, Output& out, const std::wstring& logs, HANDLE job)
{
    out.Say(L"Speed: timing Halvetor's start and refresh for about a minute; windows of the kit's own come and go.");
    std::wstring arguments = L" --kit";
    if (const std::wstring rounds = Environment(L"HALVETOR_KIT_SPEED_ROUNDS"); !rounds.empty())
        arguments += L" " + Quoted(rounds);
    DWORD startError = ERROR_SUCCESS;
    const kit::ProgramRun run = RunProgram(build, L"bench_shown.exe", logs + kit::Wide(build.name) + L"-speed.txt", job,
                                           startError, arguments);
    std::vector<std::string> lines;
    for (size_t at = 0; at < run.output.size();) {
        size_t end = run.output.find('\n', at);
        if (end == std::string::npos)
            end = run.output.size();
        std::string line = run.output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    out.Record(std::string());
    out.Tell(L"Speed of the " + kit::Wide(build.name) + L" build (" + std::to_wstring(run.seconds)
             + L" s; HALVETOR_KIT_NO_SPEED=1 leaves it out):");
    const bool measured = run.startError.empty() && run.exitCode == 0u;
    if (!measured) {
        std::string why = run.startError;
        if (why.empty())
            why = run.exitCode ? "bench_shown.exe ended with exit code " + std::to_string(*run.exitCode)
                               : "bench_shown.exe did not end in time and was ended";
        out.Tell(L"Speed: not measured: " + kit::Wide(why));
    }
    for (const std::string& line : lines)
        out.Record(line);
    out.Say(measured ? L"Speed: measured." : L"Speed: not measured; the reason is in results.txt.");
    return measured ? 0 : 1;
}

int RunTests()
{
    // A crash shows no dialog and waits for nobody: its exit code tells. Inherited by every program started.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    Output out;
    const std::wstring kit = KitFolder();
    const std::wstring results = kit + L"results.txt", saved = kit + L"saved-registry.txt", logs = kit + L"logs\\";

    UniqueKernelHandle mutex(::CreateMutexW(nullptr, FALSE, MutexName(kRunName).c_str()));
    // An earlier run's watcher may still be putting back what that run changed.
    const DWORD owned = mutex ? ::WaitForSingleObject(mutex.get(), 30000) : WAIT_FAILED;
    if (owned != WAIT_OBJECT_0 && owned != WAIT_ABANDONED) {
        out.Say(L"Another run of the kit is going on; wait until it has ended.");
        return 2;
    }
    if (!out.OpenResults(results)) {
        const std::wstring error = ErrorText(::GetLastError());
        const std::wstring profile = Environment(L"USERPROFILE");
        const std::wstring suggested = (profile.empty() ? L"C:\\Users\\<name>" : profile) + L"\\HalvetorTests";
        out.Say(L"results.txt can't be written in " + kit + L" (" + error
                + L"). Unpack the kit into a folder directly under your user profile, such as " + suggested
                + L", and run it from there: Windows' Controlled folder access keeps unknown programs out of "
                  L"Documents, Desktop, Pictures, Videos and Music.");
        return 2;
    }
    ::CreateDirectoryW(logs.c_str(), nullptr);

    out.Tell(L"Halvetor " HALVETOR_SHORT_VERSION_W L": the tests on this machine");
    out.Tell(L"Kit folder: " + kit);
    for (const std::wstring& fact : kit::MachineFacts())
        out.Tell(fact);
    // Left by an earlier run that was stopped together with its watcher.
    if (const PutBack earlier = PutBackFromFile(saved); earlier.saved)
        out.Tell(L"An earlier run was stopped before its end together with its watcher. "
                 + (earlier.trouble.empty() ? kPutBack : NotPutBack(earlier.trouble)));

    if (!kit::WriteWholeFile(saved, kit::SaveRegistry(kGuarded))) {
        out.Tell(L"The state of the registry keys the tests use can't be saved in " + saved + L" ("
                 + ErrorText(::GetLastError()) + L"); no test was run.");
        out.Record(std::string("0 passed, 1 failed"));
        return 2;
    }
    UniqueKernelHandle job(::CreateJobObjectW(nullptr, JobName(kRunName).c_str()));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    if (!StartWatcher(saved, results))
        out.Tell(L"Note: the watcher did not start. Should this run be stopped halfway, the next run puts back "
                 L"what it changed under HKEY_CURRENT_USER.");

    // The kit tests its own Halvetor.exe, whatever this machine has set.
    ::SetEnvironmentVariableW(L"HALVETOR_EXE", nullptr);
    ::SetEnvironmentVariableW(L"HALVETOR_E2E_CLOCK", nullptr);
    const std::wstring filter = Environment(L"HALVETOR_KIT_FILTER");
    if (!filter.empty())
        out.Tell(L"Filter: " + filter + L" (only the tests it names were run)");
    out.Say(L"The tests open and close windows of their own for a few minutes; please leave them be.");

    int passed = 0, failed = 0, skipped = 0;
    // The first build this Windows runs, the machine's own, is timed.
    std::optional<Build> timed;
    for (const Build& build : BuildsToRun(kit)) {
        const auto programs = ProgramsIn(build.bin);
        out.Record(std::string());
        if (programs.empty()) {
            out.Tell(kit::Wide(build.name) + L": no test programs in " + build.bin);
            ++failed;
            continue;
        }
        for (size_t i = 0; i < programs.size(); ++i) {
            out.Say(kit::Wide(build.name) + L" " + programs[i] + L" ...");
            DWORD startError = ERROR_SUCCESS;
            const kit::ProgramRun run = RunProgram(
                build, programs[i], logs + kit::Wide(build.name) + L"-" + programs[i] + L".txt", job.get(), startError);
            // Windows without x64 emulation on an ARM processor: the build is not for this machine.
            if (i == 0 && (startError == ERROR_BAD_EXE_FORMAT || startError == ERROR_EXE_MACHINE_TYPE_MISMATCH)) {
                out.Tell(kit::Wide(build.name) + L": not run, this Windows runs no " + kit::Wide(build.name)
                         + L" programs (" + ErrorText(startError) + L")");
                break;
            }
            if (!timed)
                timed = build;
            const kit::ProgramReport report = kit::Report(run);
            for (const std::string& line : report.lines)
                out.Record(line);
            out.Record(std::string());
            out.Say(kit::Wide(report.lines.front()));
            passed += report.passed;
            failed += report.failed;
            skipped += report.skipped;
        }
    }

    if (const std::wstring noSpeed = Environment(L"HALVETOR_KIT_NO_SPEED"); !noSpeed.empty() && noSpeed != L"0") {
        out.Record(std::string());
        out.Tell(L"Speed: left out (HALVETOR_KIT_NO_SPEED=" + noSpeed + L").");
    } else if (timed) {
        failed += MeasureSpeed(*timed, out, logs, job.get());
    }

    EndJob(job.get());
    if (const PutBack done = PutBackFromFile(saved); done.saved && done.trouble.empty()) {
        out.Tell(L"Halvetor's remembered time (HKCU\\Software\\Dravelo\\Halvetor\\Cas) and the tests' own keys: "
                 L"put back as found.");
    } else {
        out.Tell(done.saved ? NotPutBack(done.trouble) : L"The saved state of the registry keys was gone: " + saved);
        ++failed;
    }
    out.Tell(std::to_wstring(skipped) + L" skipped, each with its reason above.");
    out.Tell(std::to_wstring(passed) + L" passed, " + std::to_wstring(failed) + L" failed");
    out.Say(L"The results are in " + results + L"; please send that file.");
    return failed ? 1 : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 5 && std::wstring(argv[1]) == L"--watch")
        return Watch(argv[2], argv[3], argv[4]);
    return RunTests();
}
