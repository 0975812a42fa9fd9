#include "host/ProtectedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace host {

namespace {
std::map<std::string, std::string> readAll(const std::string& path) {
    std::map<std::string, std::string> m;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        if (sp != std::string::npos) m[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return m;
}

void writeAll(const std::string& path, const std::map<std::string, std::string>& m) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    std::string data;
    for (auto& kv : m) data += kv.first + " " + kv.second + "\n";
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    if (ok) std::rename(tmp.c_str(), path.c_str());
}
}  // namespace

std::string ProtectedFile::handle(const std::string& argument) {
    std::istringstream in(argument);
    std::string op, key, value;
    in >> op >> key >> value;
    if (key.empty()) return "";
    auto m = readAll(path_);
    if (op == "get") {
        auto it = m.find(key);
        return it == m.end() ? "" : it->second;
    }
    if (op == "set") {
        m[key] = value;
        writeAll(path_, m);
    } else if (op == "remove") {
        if (m.erase(key)) writeAll(path_, m);
    }
    return "";
}

}  // namespace host
