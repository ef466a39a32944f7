// What the tests ask of Windows (and of wine, which the cross-built tests run under).
#include <windows.h>
#include <winternl.h>

#include <cstdlib>

#include "testsystem/system.hpp"

namespace ridgemap::testsystem {
namespace {

// Implements the test helpers over Win32: scratch folders, environment, odd kinds of file,
// attributes, handle counts and child processes. Names travel as UTF-8 strings and are turned to
// UTF-16 just before a system call, so wide and narrow sit under nearly everything here. Whether a
// name is special is found by opening it and asking for the handle's type, and a file's identity
// is its volume serial plus file index. Helpers for users, owners, modes, size limits and a full
// device return fixed answers that tell the caller they are not available. Child keeps its process
// handle from construction to destruction, and polling, killing and cleanup all work through it.
std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), units);
    return out;
}

std::string narrow(std::wstring_view text) {
    // The conversion call treats a zero length as an error, so empty text is answered before it.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // With no output buffer the call only measures. The length passed leaves out a terminator, so
    // the count does too and fits the string exactly.
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// Asks only for attributes and shares everything, so a file others hold open can still be looked
// at. Backup semantics is what lets a folder open. The caller closes the handle.
HANDLE openToLook(const std::string& path) {
    const std::wstring name = wide(path);
    return ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool identityOf(HANDLE h, std::uint64_t& volume, std::uint64_t& index) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) {
        return false;
    }
    volume = info.dwVolumeSerialNumber;
    // The shift binds tighter than the or: high 1 and low 2 give 0x100000002.
    index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    return true;
}

// Whether the name opens as something other than a file or folder, at once.
bool opensAsSpecial(const std::string& path) {
    const HANDLE h = openToLook(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    return type != FILE_TYPE_DISK;
}

}  // namespace

bool isWindows() {
    return true;
}

std::string text(const std::filesystem::path& path) {
    return narrow(path.native());
}

std::filesystem::path pathOf(std::string_view utf8) {
    return std::filesystem::path(wide(utf8));
}

std::string makeScratchFolder(std::string_view stem) {
    // Keeps names apart when two calls in one process fall on the same tick.
    static unsigned counter = 0;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = std::string(stem) + "-" + std::to_string(processId()) + "-" +
                                 std::to_string(::GetTickCount64() % 100000) + "-" +
                                 std::to_string(counter++);
        const std::filesystem::path folder = base / pathOf(name);
        if (::CreateDirectoryW(folder.c_str(), nullptr)) return text(folder);
        // Only a name already taken is worth another try; any other error would repeat, so it ends
        // in the abort.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    std::abort();
}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // The C library's copy, which getenv reads, and the system's, which children get.
    const std::string entry = name + "=" + value.value_or("");
    ::_putenv(entry.c_str());
    // A null value deletes the variable for children, while an empty one leaves it set to nothing.
    // The C library's copy cannot tell these apart: "NAME=" removes it there.
    const std::wstring wideValue = wide(value.value_or(""));
    ::SetEnvironmentVariableW(wide(name).c_str(), value ? wideValue.c_str() : nullptr);
}

// ---- files

// A named pipe served by the test: the Windows kind of file a name can stand for that is neither
// file nor device. Enough instances for every open a test tries.
struct SpecialFiles::Held {
    // Owned handles, valid ones only; the pipe's name exists as long as at least one is open.
    std::vector<HANDLE> instances;
};

SpecialFiles::SpecialFiles(const std::string& folder) : held_(std::make_unique<Held>()) {
    const std::string pipe = "\\\\.\\pipe\\ridgemap-test-" + std::to_string(processId()) + "-" +
                             std::to_string(::GetTickCount64());
    const std::wstring pipeName = wide(pipe);
    // Each client open takes up one instance, and none is disconnected for reuse, so 16 is the
    // total number of opens.
    for (int i = 0; i < 16; ++i) {
        const HANDLE h = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX,
                                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                            PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) break;
        held_->instances.push_back(h);
    }
    if (!held_->instances.empty()) files_.push_back({pipe, "a named pipe"});
    files_.push_back({"NUL", "the null device"});
    // A device's name with an extension, in any folder, is the device, where the system still
    // takes it so.
    const std::string device = folder + "\\NUL.MND";
    // Opened to find out, since systems differ: where the name is just a missing file, the open
    // fails and it is not listed.
    if (opensAsSpecial(device)) files_.push_back({device, "the null device as NUL.MND"});
}

SpecialFiles::~SpecialFiles() {
    for (const HANDLE h : held_->instances) ::CloseHandle(h);
}

void SpecialFiles::release() const {}

std::optional<std::string> makeSpecialFile(const std::string& folder, std::string_view name) {
    const std::string path = folder + "\\" + std::string(name);
    // Nothing is created here. The path is returned only if the system already takes that name in
    // the folder for a device.
    if (!opensAsSpecial(path)) return std::nullopt;
    return path;
}

bool isSpecialFile(const std::string& path) {
    // The check is a real open, so asking about the held pipe uses up one of its instances.
    return opensAsSpecial(path);
}

std::string specialName(std::string_view extension) {
    return "NUL" + std::string(extension);
}

std::optional<std::string> fullDevice() {
    return std::nullopt;
}

std::string nullDevice() {
    return "NUL";
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

bool FileSizeLimit::available() {
    return false;
}

bool makeSymlink(const std::string& target, const std::string& link) {
    std::error_code ec;
    // The error_code form does not throw, so an account without the right to create links gets
    // false.
    std::filesystem::create_symlink(pathOf(target), pathOf(link), ec);
    return !ec;
}

void makeUnwritable(const std::string& path) {
    const std::wstring name = wide(path);
    ::SetFileAttributesW(name.c_str(),
                         ::GetFileAttributesW(name.c_str()) | FILE_ATTRIBUTE_READONLY);
}

bool unwritableEvenForThisUser() {
    return true;
}

void markPermissions(const std::string& path) {
    const std::wstring name = wide(path);
    ::SetFileAttributesW(name.c_str(), ::GetFileAttributesW(name.c_str()) | FILE_ATTRIBUTE_HIDDEN);
}

bool hasMarkedPermissions(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    // The failure value has all bits set, so without the first test a missing file would seem to
    // be marked.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool hasUsers() {
    return false;
}

bool isRoot() {
    return false;
}

unsigned userId() {
    return 0;
}

unsigned groupId() {
    return 0;
}

bool setOwner(const std::string&, unsigned, unsigned) {
    return false;
}

bool setMode(const std::string&, unsigned) {
    return false;
}

std::string ownerAndMode(const std::string&) {
    return {};
}

std::optional<std::string> inUnprivilegedChild(const std::function<std::string()>&) {
    return std::nullopt;
}

// Every handle of this process, from the system's handle table, that is open on the file.
int openings(const std::string& path) {
    std::uint64_t volume = 0, index = 0;
    {
        // This handle must be closed before the table is read, or it would be counted as an
        // opening itself.
        const HANDLE h = openToLook(path);
        if (h == INVALID_HANDLE_VALUE) return 0;
        const bool known = identityOf(h, volume, index);
        ::CloseHandle(h);
        if (!known) return 0;
    }
    // Laid directly over the system's buffer, so field order and widths must stay as they are.
    struct Entry {
        ULONG process;
        BYTE type;
        BYTE flags;
        USHORT value;
        PVOID object;
        ACCESS_MASK access;
    };
    struct Table {
        ULONG count;
        // Stands for a run of count entries, which continue past the declared size inside the
        // buffer.
        Entry entries[1];
    };
    constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
    constexpr NTSTATUS kTooSmall = static_cast<NTSTATUS>(0xC0000004L);
    std::vector<char> buffer(1 << 20);
    ULONG length = 0;
    NTSTATUS status;
    // The table can grow between calls, so the buffer doubles until it fits: 1 MiB, 2 MiB, 4 MiB
    // and so on.
    while ((status = ::NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                                static_cast<ULONG>(buffer.size()), &length)) ==
           kTooSmall) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return 0;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    const DWORD self = ::GetCurrentProcessId();
    int n = 0;
    for (ULONG i = 0; i < table->count; ++i) {
        const Entry& e = table->entries[i];
        // A handle value means something only within its own process, so other processes' entries
        // must be dropped before the value is used.
        if (e.process != self) continue;
        std::uint64_t v = 0, x = 0;
        const auto h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(e.value));
        // Handles that are not disk files, such as events or pipes, fail identityOf and are passed
        // over.
        if (identityOf(h, v, x) && v == volume && x == index) ++n;
    }
    return n;
}

std::uint64_t fileIdentity(const std::string& path) {
    std::uint64_t volume = 0, index = 0;
    const HANDLE h = openToLook(path);
    if (h == INVALID_HANDLE_VALUE) return 0;
    // On failure index keeps its 0, the same answer as for a name that does not open. The volume
    // is dropped, so compare results only within one volume.
    identityOf(h, volume, index);
    ::CloseHandle(h);
    return index;
}

// ---- processes

namespace {

// One argument as the C runtime's parser takes it back (backslashes doubled before a quote).
std::wstring quoted(const std::wstring& arg) {
    // An empty argument needs the quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote: one before a quote becomes three, then the
        // quote; one before a letter stays one.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    // A trailing run is doubled so that it does not escape the closing quote: one final backslash
    // becomes two.
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct Child::Process {
    PROCESS_INFORMATION info{};
    bool started = false;
};

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::string& out, const std::string& err)
    : process_(std::make_unique<Process>()) {
    std::wstring line = quoted(wide(program));
    for (const std::string& a : args) line += L" " + quoted(wide(a));
    // Input from the null device gives the child end of file at once instead of a wait for the
    // console.
    const HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE o = inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE e = inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = o;
    startup.hStdError = e;
    // The checks run left to right, so no process is created if a stream failed to open. The
    // command line is passed as a writable buffer because CreateProcessW may alter it.
    process_->started =
        in != INVALID_HANDLE_VALUE && o != INVALID_HANDLE_VALUE && e != INVALID_HANDLE_VALUE &&
        ::CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                         CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_->info) != 0;
    // The child has inherited its own copies; keeping these would hold the output files open in
    // the test.
    for (const HANDLE h : {in, o, e}) {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
}

Child::~Child() {
    // Killing needs the process handle, so it comes before the handles are closed.
    if (started() && !status_) kill();
    if (process_->started) {
        ::CloseHandle(process_->info.hThread);
        ::CloseHandle(process_->info.hProcess);
    }
}

bool Child::started() const {
    return process_->started;
}

unsigned long Child::id() const {
    return process_->info.dwProcessId;
}

std::optional<int> Child::poll() {
    // Once the exit code is known it is kept and the system is not asked again; a child that never
    // started stays without one.
    if (status_ || !started()) return status_;
    DWORD code = 0;
    // A zero timeout makes this return at once. The wait decides whether the child has ended,
    // since the exit code of a running process reads as 259, which a program could also return.
    if (::WaitForSingleObject(process_->info.hProcess, 0) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process_->info.hProcess, &code)) {
        status_ = static_cast<int>(code);
    }
    return status_;
}

int Child::kill() {
    // A child that has already ended keeps its own exit code.
    if (poll()) return *status_;
    ::TerminateProcess(process_->info.hProcess, kKilledStatus);
    ::WaitForSingleObject(process_->info.hProcess, INFINITE);
    status_.reset();
    // If the child ended by itself just before the termination, its own code is returned;
    // kKilledStatus also covers a code that cannot be read.
    return poll().value_or(kKilledStatus);
}

int exitCode(int systemStatus) {
    return systemStatus;
}

}  // namespace ridgemap::testsystem
