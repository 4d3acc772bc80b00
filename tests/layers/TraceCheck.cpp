// Reads an strace log (strace -f -y, see TraceFileAccess.cmake for the calls traced) of a test
// program and fails when the program touched a file under ROOT (where its tests keep the user's
// files) other than the way the files layer does:
//   - a file opened for writing: only the layer's temporary name (".pel-" and eight letters,
//     created new with O_EXCL), or a lock file ("*.lock", opened without waiting, never cut);
//     nothing is ever written to any other file, nor is one cut (O_TRUNC, creat(), truncate());
//   - a file opened for reading: only without waiting (O_NONBLOCK), or a folder (O_DIRECTORY);
//   - a rename that may replace a file: only from the layer's temporary name; a link: only to or
//     from one.
// Cube files (".cub", and SQLite's journal beside one) are judged by how they are opened, not by
// their names: the engine reads them through SQLite, whose read-only opens cannot ask for
// O_NONBLOCK (the cube loader checks the kind of file first), so an open for reading passes.
// Any other open, write or rename of one is checked as above: a cube comes in place only under
// the layer's temporary name (the download cache) or as the cube maker's own new file
// (".<name>.cub.<pid>-<8 hex digits>.tmp"), renamed over its target.
// One open for writing is Qt's own and writes nothing: its print dialog tries whether the file
// chosen can be written by opening it to append (O_APPEND, never O_TRUNC), and closes it (and
// removes it when it made it). Such an open passes, except of a cube file; a byte written
// through it would not.
// What the tests do themselves to make and check their fixtures stands between two markers,
// access("/.pelmora-fixture-begin") and access("/.pelmora-fixture-end"), on its thread, and is
// not checked; nor is anything a process does after it has started another program, unless that
// program's file name is one of the STARTED named: its file access is checked as the test's.
//   trace_file_access_check ROOT PROGRAM LOG [STARTED...]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Call
{
    std::string pid;
    std::string name;
    std::vector<std::string> arguments; // as strace shows them; strings without their quotes
};

// The arguments of a call: a quoted string without its quotes (escaped quotes and backslashes
// undone, other escapes kept as strace wrote them), or the text up to the next top-level comma.
std::optional<Call> parse(const std::string &line)
{
    static const std::regex start(R"(^(\d+)\s+([a-z0-9_]+)\()");
    std::smatch m;
    if (!std::regex_search(line, m, start))
        return std::nullopt;
    Call call{m[1], m[2], {}};
    std::size_t at = std::size_t(m.length(0));
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (quoted) {
            if (c == '\\' && at + 1 < line.size()
                && (line[at + 1] == '"' || line[at + 1] == '\\')) {
                current += line[++at];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '{' || c == '[' || (c == '(' && depth >= 0)) {
            ++depth;
            current += c;
        } else if ((c == '}' || c == ']' || c == ')') && depth > 0) {
            --depth;
            current += c;
        } else if (c == ')' || (c == ' ' && line.compare(at, 15, " <unfinished ..") == 0)) {
            break;
        } else if (c == ',' && depth == 0) {
            call.arguments.push_back(current);
            current.clear();
            if (at + 1 < line.size() && line[at + 1] == ' ')
                ++at;
        } else {
            current += c;
        }
    }
    call.arguments.push_back(current);
    return call;
}

// The folder a descriptor argument names with -y ("3</tmp/x>"), "" for AT_FDCWD.
std::string folderOf(const std::string &descriptor)
{
    const std::size_t open = descriptor.find('<');
    const std::size_t close = descriptor.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return descriptor.substr(open + 1, close - open - 1);
}

std::string resolved(const std::string &folder, const std::string &path, const std::string &root)
{
    if (!path.empty() && path.front() == '/')
        return path;
    return (folder.empty() ? root : folder) + '/' + path;
}

std::string baseName(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTemporary(const std::string &path)
{
    static const std::regex name(R"(^\.pel-[a-z0-9]{8}$)");
    return std::regex_match(baseName(path), name);
}

bool isCubeFile(const std::string &path)
{
    static const std::regex name(R"(^.*\.cub(-journal)?$)");
    return std::regex_match(baseName(path), name);
}

// The cube maker's new file and its journal while it is filled (platform/olap/local/CubeOutput).
bool isCubeMakersFile(const std::string &path)
{
    static const std::regex name(R"(^\..+\.cub\.[0-9]+-[0-9a-f]{8}\.tmp(-journal)?$)");
    return std::regex_match(baseName(path), name);
}

bool has(const std::string &flags, const char *flag)
{
    const std::regex word(std::string("(^|[|{ =])") + flag + "($|[|,} ])");
    return std::regex_search(flags, word);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: trace_file_access_check ROOT PROGRAM LOG [STARTED...]\n";
        return 2;
    }
    const std::set<std::string> started(argv + 4, argv + argc);
    const std::string root = argv[1];
    const std::string program = argv[2];
    std::ifstream log(argv[3]);
    if (!log) {
        std::cerr << "cannot read " << argv[3] << "\n";
        return 2;
    }
    const auto under = [&](const std::string &path) {
        return path.size() > root.size() && path.compare(0, root.size(), root) == 0
               && path[root.size()] == '/';
    };
    std::map<std::string, int> inFixture; // markers open on each thread
    std::set<std::string> otherProgram;
    int violations = 0;
    long calls = 0;
    std::string line;
    while (std::getline(log, line)) {
        const std::optional<Call> call = parse(line);
        if (!call)
            continue;
        const auto &a = call->arguments;
        const std::string &name = call->name;
        if (name == "execve") {
            // Threads of one process share its program; a new program is checked only when it
            // is the test itself or one of the programs named as started.
            if (!a.empty() && a[0] != program && !started.count(baseName(a[0])))
                otherProgram.insert(call->pid);
            else
                otherProgram.erase(call->pid);
            continue;
        }
        if (otherProgram.count(call->pid))
            continue;
        if (name == "access" || name == "faccessat" || name == "faccessat2") {
            const std::string &path = name == "access" ? a.at(0) : a.at(1);
            if (path == "/.pelmora-fixture-begin")
                ++inFixture[call->pid];
            else if (path == "/.pelmora-fixture-end" && inFixture[call->pid] > 0)
                --inFixture[call->pid];
            continue;
        }
        if (inFixture[call->pid] > 0)
            continue;
        std::string why;
        const auto userFile = [&](const std::string &descriptor) {
            const std::string path = folderOf(descriptor);
            return under(path) && !isTemporary(path) && !isCubeMakersFile(path)
                   && !(path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0);
        };
        if (name == "write" || name == "pwrite64" || name == "writev" || name == "pwritev"
            || name == "pwritev2" || name == "ftruncate" || name == "fallocate"
            || name == "sendfile" || name == "copy_file_range") {
            const std::string &target = name == "copy_file_range" ? a.at(2) : a.at(0);
            if (!userFile(target))
                continue;
            ++calls;
            why = "written to in place, not through the files layer's temporary file";
        } else if (name == "open" || name == "openat" || name == "openat2" || name == "creat") {
            std::string path;
            std::string flags;
            if (name == "open") {
                path = resolved({}, a.at(0), root);
                flags = a.size() > 1 ? a[1] : "";
            } else if (name == "creat") {
                path = resolved({}, a.at(0), root);
                flags = "O_WRONLY|O_CREAT|O_TRUNC";
            } else {
                path = resolved(folderOf(a.at(0)), a.at(1), root);
                flags = a.size() > 2 ? a[2] : "";
            }
            if (!under(path))
                continue;
            ++calls;
            const bool writes = has(flags, "O_WRONLY") || has(flags, "O_RDWR")
                                || has(flags, "O_CREAT") || has(flags, "O_TRUNC")
                                || has(flags, "O_APPEND");
            if (writes) {
                const bool temporary =
                    isTemporary(path) && has(flags, "O_CREAT") && has(flags, "O_EXCL");
                const bool lock = path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0
                                  && has(flags, "O_NONBLOCK") && !has(flags, "O_TRUNC");
                const bool probe =
                    has(flags, "O_APPEND") && !has(flags, "O_TRUNC") && !isCubeFile(path);
                if (!temporary && !lock && !probe && !isCubeMakersFile(path))
                    why = "opened for writing in place, not under the files layer's temporary "
                          "name";
            } else if (!has(flags, "O_NONBLOCK") && !has(flags, "O_DIRECTORY")
                       && !isCubeFile(path) && !isCubeMakersFile(path)) {
                why = "opened for reading without O_NONBLOCK (a pipe would stop the program)";
            }
        } else if (name == "rename" || name == "renameat" || name == "renameat2") {
            const bool plain = name == "rename";
            const std::string from =
                plain ? resolved({}, a.at(0), root) : resolved(folderOf(a.at(0)), a.at(1), root);
            const std::string to =
                plain ? resolved({}, a.at(1), root) : resolved(folderOf(a.at(2)), a.at(3), root);
            if (!under(to))
                continue;
            ++calls;
            const bool keeps = name == "renameat2" && a.size() > 4 && has(a[4], "RENAME_NOREPLACE");
            if (!isTemporary(from) && !isCubeMakersFile(from) && !keeps)
                why = "a file renamed over another that is not the files layer's temporary file";
        } else if (name == "link" || name == "linkat") {
            const bool plain = name == "link";
            const std::string from =
                plain ? resolved({}, a.at(0), root) : resolved(folderOf(a.at(0)), a.at(1), root);
            const std::string to =
                plain ? resolved({}, a.at(1), root) : resolved(folderOf(a.at(2)), a.at(3), root);
            if (!under(to) && !under(from))
                continue;
            ++calls;
            if (!isTemporary(from) && !isTemporary(to))
                why = "a link made outside the files layer";
        } else if (name == "truncate") {
            if (!under(resolved({}, a.at(0), root)))
                continue;
            ++calls;
            why = "a file cut in place";
        }
        if (!why.empty()) {
            std::cout << why << ":\n    " << line << "\n";
            ++violations;
        }
    }
    std::cout << calls << " calls on the user's files checked, " << violations
              << " outside the files layer\n";
    return violations == 0 && calls > 0 ? 0 : 1;
}
