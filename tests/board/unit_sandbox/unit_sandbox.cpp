// Runs a command under the sandbox of the board's systemd unit, as far as
// that can be done without systemd (a container cannot start the unit):
//   board_unit_sandbox UNIT STATE_DIR [--keep PATH]... -- COMMAND [ARGUMENT]...
// It reads the unit's [Service] settings itself, so a change of the unit is
// what the tests run under: a private mount namespace with the whole system
// read-only but STATE_DIR (ProtectSystem=strict, StateDirectory), empty
// /home and /root (ProtectHome), a fresh /tmp (PrivateTmp), a /dev of a few
// devices (PrivateDevices), /proc of the service's own processes
// (ProcSubset=pid, ProtectProc=invisible), IPC and UTS namespaces of its
// own, an unprivileged user (DynamicUser) in a user namespace of its own
// (PrivateUsers), no capabilities, no_new_privs, UMask, and systemd's
// seccomp filters: SystemCallFilter (groups expanded by systemd-analyze),
// RestrictNamespaces, RestrictAddressFamilies, MemoryDenyWriteExecute,
// LockPersonality, RestrictRealtime, RestrictSUIDSGID and
// SystemCallArchitectures=native. Each --keep PATH stays visible, read-only,
// where PrivateTmp or ProtectHome would hide it (a build folder in /tmp: an
// installed board is in /usr). It must run as root; status 77 otherwise.
#include <fcntl.h>
#include <grp.h>
#include <linux/mount.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// In systemd's range of dynamic users.
constexpr uid_t dynamicUser = 61999;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "board_unit_sandbox: %s: %s\n", what.c_str(), std::strerror(errno));
    std::_Exit(125);
}

void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

// The [Service] section's settings; a key given twice keeps both values.
std::map<std::string, std::vector<std::string>> ServiceSettings(const std::string& unit) {
    std::map<std::string, std::vector<std::string>> settings;
    std::ifstream in(unit);
    Check(in.good(), "cannot read " + unit);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line;
            continue;
        }
        const size_t equals = line.find('=');
        if (section == "[Service]" && equals != std::string::npos)
            settings[line.substr(0, equals)].push_back(line.substr(equals + 1));
    }
    return settings;
}

std::vector<std::string> Words(const std::vector<std::string>& values) {
    std::vector<std::string> words;
    for (const std::string& value : values) {
        std::istringstream in(value);
        for (std::string word; in >> word;) words.push_back(word);
    }
    return words;
}

bool Yes(const std::map<std::string, std::vector<std::string>>& settings, const std::string& key) {
    const auto found = settings.find(key);
    if (found == settings.end()) return false;
    const std::string& v = found->second.back();
    return v == "yes" || v == "true" || v == "1" || v == "on" || v == "strict" || v == "invisible" || v == "pid";
}

// systemd's groups of system calls, as systemd-analyze lists them.
std::map<std::string, std::vector<std::string>> SyscallGroups() {
    std::map<std::string, std::vector<std::string>> groups;
    FILE* listing = ::popen("systemd-analyze syscall-filter --no-pager 2>/dev/null", "r");
    Check(listing != nullptr, "cannot run systemd-analyze");
    std::string group;
    for (char buffer[512]; std::fgets(buffer, sizeof buffer, listing) != nullptr;) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        if (line.starts_with("@")) {
            group = line;
        } else if (!line.empty() && line[0] == ' ') {
            const std::string member = line.substr(line.find_first_not_of(' '));
            if (!group.empty() && !member.starts_with("#")) groups[group].push_back(member);
        } else {
            group.clear();
        }
    }
    ::pclose(listing);
    Check(!groups.empty(), "systemd-analyze lists no system calls");
    return groups;
}

void Expand(const std::string& name, const std::map<std::string, std::vector<std::string>>& groups,
            std::set<std::string>& into) {
    if (!name.starts_with("@")) {
        into.insert(name);
        return;
    }
    const auto found = groups.find(name);
    if (found == groups.end()) {
        errno = EINVAL;
        Fail("no system call group " + name);
    }
    for (const std::string& member : found->second) Expand(member, groups, into);
}

void SetMountAttributes(const char* path, uint64_t set, uint64_t clear, bool recursive) {
    mount_attr attributes{};
    attributes.attr_set = set;
    attributes.attr_clr = clear;
    Check(::syscall(SYS_mount_setattr, AT_FDCWD, path, recursive ? AT_RECURSIVE : 0, &attributes, sizeof attributes) ==
              0,
          std::string("mount_setattr ") + path);
}

void BindFrom(int folder, const std::string& name, const std::string& target, bool isFolder) {
    const std::string source = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    if (isFolder) {
        ::mkdir(target.c_str(), 0755);
    } else {
        const int made = ::open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        Check(made >= 0, "cannot make " + target);
        ::close(made);
    }
    Check(::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0, "cannot bind " + target);
}

void MakeParents(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

// The file system as ProtectSystem=strict, StateDirectory, ProtectHome,
// PrivateTmp, PrivateDevices and ProcSubset leave it.
void MountLikeTheUnit(const std::map<std::string, std::vector<std::string>>& unit, const std::string& state,
                      const std::vector<std::string>& kept) {
    Check(::unshare(CLONE_NEWNS) == 0, "cannot make a mount namespace");
    Check(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, "cannot make / private");
    const int stateFolder = ::open(state.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int devices = ::open("/dev", O_PATH | O_DIRECTORY | O_CLOEXEC);
    Check(stateFolder >= 0 && devices >= 0, "cannot open " + state);
    std::vector<int> keptFolders;
    for (const std::string& path : kept) {
        keptFolders.push_back(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        Check(keptFolders.back() >= 0, "cannot open " + path);
    }
    if (Yes(unit, "ProtectSystem")) {
        SetMountAttributes("/", MOUNT_ATTR_RDONLY, 0, true);
        // The API file systems are not the system's: other settings protect them.
        for (const char* api : {"/proc", "/dev"}) SetMountAttributes(api, 0, MOUNT_ATTR_RDONLY, true);
    }
    if (Yes(unit, "ProtectHome")) {
        for (const char* home : {"/home", "/root", "/run/user"}) {
            if (::access(home, F_OK) == 0)
                Check(::mount("tmpfs", home, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0") == 0,
                      "cannot hide " + std::string(home));
        }
    }
    if (Yes(unit, "PrivateTmp")) {
        for (const char* tmp : {"/tmp", "/var/tmp"})
            Check(::mount("tmpfs", tmp, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0,
                  "cannot mount " + std::string(tmp));
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        MakeParents(kept[i]);
        BindFrom(keptFolders[i], ".", kept[i], true);
        SetMountAttributes(kept[i].c_str(), MOUNT_ATTR_RDONLY, 0, false);
        ::close(keptFolders[i]);
    }
    // A kept path in a hidden home is reached through it, as it is not listed.
    for (const char* home : {"/home", "/root", "/run/user"}) {
        for (const std::string& path : kept) {
            if (Yes(unit, "ProtectHome") && path.starts_with(std::string(home) + "/")) ::chmod(home, 0711);
        }
    }
    // The state folder at its own path, writable, wherever it is.
    MakeParents(state);
    BindFrom(stateFolder, ".", state, true);
    SetMountAttributes(state.c_str(), 0, MOUNT_ATTR_RDONLY, false);
    if (Yes(unit, "PrivateDevices")) {
        Check(::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=0755") == 0, "cannot mount /dev");
        for (const char* device : {"null", "zero", "full", "random", "urandom", "tty"})
            BindFrom(devices, device, std::string("/dev/") + device, false);
        ::mkdir("/dev/shm", 01777);
        Check(::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0, "cannot mount /dev/shm");
        Check(::symlink("/proc/self/fd", "/dev/fd") == 0, "cannot link /dev/fd");
    }
    if (Yes(unit, "ProcSubset") || Yes(unit, "ProtectProc")) {
        std::string options = Yes(unit, "ProtectProc") ? "hidepid=invisible" : "";
        if (Yes(unit, "ProcSubset")) options += std::string(options.empty() ? "" : ",") + "subset=pid";
        Check(::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0,
              "cannot mount /proc");
    }
    if (Yes(unit, "ProtectKernelTunables")) {
        Check(::mount("/proc/sys", "/proc/sys", nullptr, MS_BIND | MS_REC, nullptr) == 0, "cannot bind /proc/sys");
        SetMountAttributes("/proc/sys", MOUNT_ATTR_RDONLY, 0, true);
    }
    ::close(stateFolder);
    ::close(devices);
    Check(::chdir("/") == 0, "cannot go to /");
}

void WriteFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    Check(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
          "cannot write " + path);
    ::close(fd);
}

void DropTheBoundingSet(const std::map<std::string, std::vector<std::string>>& unit) {
    if (unit.count("CapabilityBoundingSet") != 0 && Words(unit.at("CapabilityBoundingSet")).empty()) {
        for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability) >= 0; ++capability)
            Check(::prctl(PR_CAPBSET_DROP, capability) == 0, "cannot drop a capability");
    }
}

// DynamicUser, CapabilityBoundingSet=, PrivateUsers and NoNewPrivileges.
void BecomeTheServicesUser(const std::map<std::string, std::vector<std::string>>& unit, const std::string& state) {
    Check(::chown(state.c_str(), dynamicUser, dynamicUser) == 0, "cannot give " + state + " to the service");
    DropTheBoundingSet(unit);
    Check(::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0, "cannot clear the ambient capabilities");
    if (Yes(unit, "DynamicUser")) {
        Check(::setgroups(0, nullptr) == 0 && ::setresgid(dynamicUser, dynamicUser, dynamicUser) == 0 &&
                  ::setresuid(dynamicUser, dynamicUser, dynamicUser) == 0,
              "cannot become the service's user");
    }
    const std::string self = std::to_string(dynamicUser);
    if (Yes(unit, "PrivateUsers")) {
        // A change of user makes a process undumpable, and its /proc files root's.
        Check(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0, "cannot make the process dumpable");
        Check(::unshare(CLONE_NEWUSER) == 0, "cannot make a user namespace");
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", self + " " + self + " 1\n");
        WriteFile("/proc/self/gid_map", self + " " + self + " 1\n");
        DropTheBoundingSet(unit); // a new user namespace has all of them again
    }
    int others = 0;
    if (Yes(unit, "PrivateIPC")) others |= CLONE_NEWIPC;
    if (Yes(unit, "ProtectHostname")) others |= CLONE_NEWUTS;
    Check(::unshare(others) == 0, "cannot make the IPC and UTS namespaces");
    if (unit.count("UMask") != 0) ::umask(static_cast<mode_t>(std::stoul(unit.at("UMask").back(), nullptr, 8)));
    if (Yes(unit, "NoNewPrivileges")) Check(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0, "cannot set no_new_privs");
}

// A condition on a system call's argument (libseccomp's SCMP_A0 and the
// others are C's compound literals).
scmp_arg_cmp Arg(unsigned argument, scmp_compare compare, uint64_t a, uint64_t b = 0) {
    return scmp_arg_cmp{argument, compare, a, b};
}

// One filter of systemd's: everything allowed but the rules added to it.
class Filter {
public:
    Filter() : context_(::seccomp_init(SCMP_ACT_ALLOW)) { Check(context_ != nullptr, "seccomp_init"); }
    explicit Filter(uint32_t otherwise) : context_(::seccomp_init(otherwise)) {
        Check(context_ != nullptr, "seccomp_init");
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    ~Filter() { ::seccomp_release(context_); }

    void Add(uint32_t action, const char* name, std::vector<scmp_arg_cmp> conditions = {}) {
        const int call = ::seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR) return; // none of this architecture
        errno = -::seccomp_rule_add_array(context_, action, call, static_cast<unsigned>(conditions.size()),
                                          conditions.data());
        Check(errno == 0, std::string("seccomp rule for ") + name);
    }
    void Load() {
        errno = -::seccomp_load(context_);
        Check(errno == 0, "seccomp_load");
    }

private:
    scmp_filter_ctx context_;
};

void FilterLikeTheUnit(const std::map<std::string, std::vector<std::string>>& unit,
                       const std::map<std::string, std::vector<std::string>>& groups) {
    const uint32_t refused = SCMP_ACT_ERRNO(EPERM);
    if (unit.count("RestrictNamespaces") != 0) {
        const std::map<std::string, uint64_t> kinds{
            {"cgroup", CLONE_NEWCGROUP}, {"ipc", CLONE_NEWIPC},   {"net", CLONE_NEWNET}, {"mnt", CLONE_NEWNS},
            {"pid", CLONE_NEWPID},       {"user", CLONE_NEWUSER}, {"uts", CLONE_NEWUTS}, {"time", 0x80}};
        std::set<std::string> allowed;
        for (const std::string& w : Words(unit.at("RestrictNamespaces"))) allowed.insert(w);
        Filter f;
        for (const auto& [name, flag] : kinds) {
            if (allowed.count(name) != 0) continue;
            f.Add(refused, "unshare", {Arg(0, SCMP_CMP_MASKED_EQ, flag, flag)});
            f.Add(refused, "clone", {Arg(0, SCMP_CMP_MASKED_EQ, flag, flag)});
            f.Add(refused, "setns", {Arg(1, SCMP_CMP_MASKED_EQ, flag, flag)});
        }
        f.Add(refused, "setns", {Arg(1, SCMP_CMP_EQ, 0)});
        // Its flags are out of a filter's reach: the C library falls back to clone.
        f.Add(SCMP_ACT_ERRNO(ENOSYS), "clone3");
        f.Load();
    }
    if (unit.count("RestrictAddressFamilies") != 0) {
        std::set<int> allowed;
        for (const std::string& w : Words(unit.at("RestrictAddressFamilies"))) {
            const std::map<std::string, int> families{
                {"AF_UNIX", AF_UNIX}, {"AF_INET", AF_INET}, {"AF_INET6", AF_INET6}, {"AF_NETLINK", AF_NETLINK}};
            errno = EINVAL;
            Check(families.count(w) != 0, "no address family " + w + " known here");
            allowed.insert(families.at(w));
        }
        Filter f;
        for (int family = 0; family < AF_MAX; ++family) {
            if (allowed.count(family) == 0)
                f.Add(SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", {Arg(0, SCMP_CMP_EQ, static_cast<uint64_t>(family))});
        }
        f.Add(SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", {Arg(0, SCMP_CMP_GE, AF_MAX)});
        f.Load();
    }
    Filter f;
    if (Yes(unit, "MemoryDenyWriteExecute")) {
        f.Add(refused, "mmap", {Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC | PROT_WRITE, PROT_EXEC | PROT_WRITE)});
        f.Add(refused, "mprotect", {Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC)});
        f.Add(refused, "pkey_mprotect", {Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC)});
        f.Add(refused, "shmat", {Arg(2, SCMP_CMP_MASKED_EQ, SHM_EXEC, SHM_EXEC)});
    }
    if (Yes(unit, "LockPersonality"))
        f.Add(refused, "personality", {Arg(0, SCMP_CMP_NE, 0)}); // PER_LINUX only, as systemd has it
    if (Yes(unit, "RestrictRealtime")) {
        for (const uint64_t policy : {SCHED_FIFO, SCHED_RR, 6 /* SCHED_DEADLINE */})
            f.Add(refused, "sched_setscheduler", {Arg(1, SCMP_CMP_MASKED_EQ, 0xff, policy)});
    }
    if (Yes(unit, "RestrictSUIDSGID")) {
        for (const mode_t bit : {S_ISUID, S_ISGID}) {
            f.Add(refused, "chmod", {Arg(1, SCMP_CMP_MASKED_EQ, bit, bit)});
            f.Add(refused, "fchmod", {Arg(1, SCMP_CMP_MASKED_EQ, bit, bit)});
            f.Add(refused, "fchmodat", {Arg(2, SCMP_CMP_MASKED_EQ, bit, bit)});
            f.Add(refused, "openat",
                  {Arg(2, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT), Arg(3, SCMP_CMP_MASKED_EQ, bit, bit)});
        }
    }
    f.Load();
    // Last, since loading a filter is a system call of its own. Anything
    // else kills the process, as systemd does without SystemCallErrorNumber.
    if (unit.count("SystemCallFilter") != 0) {
        std::set<std::string> allowed;
        for (const std::string& w : Words(unit.at("SystemCallFilter"))) Expand(w, groups, allowed);
        Filter list(SCMP_ACT_KILL_PROCESS);
        for (const std::string& name : allowed) list.Add(SCMP_ACT_ALLOW, name.c_str());
        list.Load();
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> kept;
    int command = 3;
    for (; command + 1 < argc && std::string(argv[command]) == "--keep"; command += 2)
        kept.emplace_back(argv[command + 1]);
    if (command + 1 >= argc || std::string(argv[command]) != "--") {
        std::fputs("usage: board_unit_sandbox UNIT STATE_DIR [--keep PATH]... -- COMMAND [ARGUMENT]...\n", stderr);
        return 2;
    }
    if (::geteuid() != 0) return 77;
    const auto unit = ServiceSettings(argv[1]);
    const std::string state = argv[2];
    const auto groups = SyscallGroups();
    MountLikeTheUnit(unit, state, kept);
    BecomeTheServicesUser(unit, state);
    FilterLikeTheUnit(unit, groups);
    ::execvp(argv[command + 1], argv + command + 1);
    Fail(std::string("cannot run ") + argv[command + 1]);
}
