// Runs a Windows program with all of its free address space below 4 GB reserved before its first
// instruction, so that everything it allocates lies above 4 GB, as 64-bit Windows 10 and 11 place
// the memory of a program built for high-entropy ASLR. Wine 8 keeps a program's memory low by
// itself; the tests run the games and their headless tests through this to meet the memory the
// players' Windows gives them.
//   above_4gb.exe PROGRAM [ARGUMENTS...]
// The program is started suspended, its free space below 4 GB reserved (no access), then resumed.
// Ends with the program's status; a program ended by an exception is named with its code. Ends
// with 125 when the program could not be started, or when less than half of its free space below
// 4 GB could be reserved (what Wine's own mappings hold cannot be, nor be given to the program).
// A program given by a Unix path (under Wine) is found through Wine's name of it.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const ULONGLONG FOUR_GB = 1ull << 32;
const int LAUNCH_FAILED = 125;
// Exit statuses from here up are Windows's codes of errors, exceptions among them.
const DWORD ERROR_STATUSES = 0xC0000000;

// Quotes one argument so that the C runtime's split of a command line gives it back as it is.
std::wstring quoted(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The program's name as Windows opens it: a Unix path (one that starts with '/') through Wine's
// own conversion when there is one; any other name as given.
std::wstring windows_name(const std::wstring &name)
{
    typedef WCHAR *(CDECL * to_dos_name)(LPCSTR);
    if (name.empty() || name[0] != L'/')
        return name;
    auto convert = reinterpret_cast<to_dos_name>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    if (!convert)
        return name;
    int size = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string unix_name(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, &unix_name[0], size, nullptr, nullptr);
    WCHAR *dos = convert(unix_name.c_str());
    if (!dos)
        return name;
    std::wstring converted = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return converted;
}

// Reserves [start, stop) in the process; where something of Wine's own stands in the way (its
// loader's mappings look free from Windows's side), halves the range down to one granule and
// reserves what can be had. Returns the bytes left unreserved.
ULONGLONG reserve(HANDLE process, ULONGLONG start, ULONGLONG stop, ULONGLONG granularity)
{
    if (VirtualAllocEx(process, reinterpret_cast<void *>(start), stop - start, MEM_RESERVE, PAGE_NOACCESS))
        return 0;
    if (stop - start <= granularity)
        return stop - start;
    const ULONGLONG middle = start + (stop - start) / granularity / 2 * granularity;
    return reserve(process, start, middle, granularity) + reserve(process, middle, stop, granularity);
}

// Reserves every free range of the process below 4 GB, from the first whole granule of the
// allocation granularity in each (the only places an allocation can start); returns the bytes
// below 4 GB that stay free, and sets *reserved to those reserved.
ULONGLONG reserve_low_space(HANDLE process, ULONGLONG *reserved)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const ULONGLONG granularity = info.dwAllocationGranularity;
    ULONGLONG left = 0;
    *reserved = 0;
    ULONGLONG at = reinterpret_cast<ULONGLONG>(info.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (at < FOUR_GB && VirtualQueryEx(process, reinterpret_cast<void *>(at), &region, sizeof region)) {
        const ULONGLONG base = reinterpret_cast<ULONGLONG>(region.BaseAddress);
        const ULONGLONG end = base + region.RegionSize;
        const ULONGLONG start = (base + granularity - 1) / granularity * granularity;
        const ULONGLONG stop = end < FOUR_GB ? end : FOUR_GB;
        if (region.State == MEM_FREE && start < stop) {
            const ULONGLONG missed = reserve(process, start, stop, granularity);
            left += missed;
            *reserved += stop - start - missed;
        }
        if (end <= at)
            break;
        at = end;
    }
    return left;
}

// Ends the program if this launcher ends first, however it ends.
void tie_to_launcher(HANDLE process)
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job && SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        AssignProcessToJobObject(job, process);
}

} // namespace

// Starts the program suspended, reserves its low space, lets it run and passes on its status.
int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) {
        std::fprintf(stderr, "usage: above_4gb.exe PROGRAM [ARGUMENTS...]\n");
        return LAUNCH_FAILED;
    }
    const std::wstring program = windows_name(argv[1]);
    std::wstring command = quoted(program);
    for (int i = 2; i < argc; i++)
        command += L" " + quoted(argv[i]);

    // The tests' own check that the run's memory is where it should be looks for this.
    SetEnvironmentVariableW(L"ARCADE_ABOVE_4GB", L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &started)) {
        std::fprintf(stderr, "above_4gb: cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return LAUNCH_FAILED;
    }
    tie_to_launcher(started.hProcess);
    ULONGLONG reserved = 0;
    const ULONGLONG left = reserve_low_space(started.hProcess, &reserved);
    std::fprintf(stderr, "above_4gb: %llu MB below 4 GB reserved, %llu MB left\n", reserved >> 20, left >> 20);
    if (left > reserved) {
        std::fprintf(stderr, "above_4gb: most of the space below 4 GB could not be reserved in %ls\n",
                     program.c_str());
        TerminateProcess(started.hProcess, LAUNCH_FAILED);
        return LAUNCH_FAILED;
    }
    ResumeThread(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = LAUNCH_FAILED;
    GetExitCodeProcess(started.hProcess, &status);
    if (status >= ERROR_STATUSES)
        std::fprintf(stderr, "above_4gb: %ls ended by exception 0x%08lX\n", program.c_str(), status);
    return static_cast<int>(status);
}
