/*
 * Keeps a small key/value store in a text file. Each request reads the whole file into a map, and
 * a change writes the whole map back, so no state stays in memory between requests.
 */
#include "host/ProtectedFile.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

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
        // Splits at the first blank, so the line "k a b" gives key "k" and value "a b". Lines
        // without a blank are dropped, and a repeated key keeps its last value.
        size_t sp = line.find(' ');
        if (sp != std::string::npos) m[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return m;
}

void writeAll(const std::string& path, const std::map<std::string, std::string>& m) {
    std::string data;
    for (auto& kv : m) data += kv.first + " " + kv.second + "\n";
    if (!engine::FileUtils::replaceFile(path, data, 0600))
        engine::logTag("java", "cannot write the protected file");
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
        // An absent key and a stored empty value get the same answer.
        return it == m.end() ? "" : it->second;
    }
    if (op == "set") {
        m[key] = value;
        writeAll(path_, m);
    } else if (op == "remove") {
        // Removing a key that is not there leaves the file untouched.
        if (m.erase(key)) writeAll(path_, m);
    }
    return "";
}

}  // namespace host
