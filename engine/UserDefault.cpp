#include "engine/UserDefault.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/DiskWriter.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
UserDefault* g_instance = nullptr;
std::chrono::milliseconds g_writeDelay{1000};

// Removes raw tabs and line breaks from the text, because load splits the file on them. The
// backslash is doubled too, so a literal backslash followed by n isn't read back as a newline.
std::string escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '\\':
                o += "\\\\";
                break;
            case '\n':
                o += "\\n";
                break;
            case '\r':
                o += "\\r";
                break;
            case '\t':
                o += "\\t";
                break;
            default:
                o += c;
        }
    }
    return o;
}

std::string unescape(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            // An unknown escape yields the character itself, which is also how a doubled backslash
            // becomes a single one. A lone backslash at the end of the text is kept by the other
            // branch.
            o += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
        } else {
            o += s[i];
        }
    }
    return o;
}

bool textToBool(const std::string& v) {
    if (v == "true") return true;
    if (v == "false" || v.empty()) return false;
    // Other text counts as true when it parses to a nonzero number: "0.5" is true, while "0" and
    // "abc" are false.
    return std::strtod(v.c_str(), nullptr) != 0;
}

double textToNumber(const std::string& v) {
    if (v == "true") return 1;
    if (v == "false") return 0;
    return std::strtod(v.c_str(), nullptr);
}
}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::destroyInstance() {
    if (g_instance) g_instance->sync();
    delete g_instance;
    g_instance = nullptr;
}

void UserDefault::flushIfOpen(bool wait) {
    if (!g_instance) return;
    if (wait)
        g_instance->sync();
    else
        g_instance->flush();
}

std::chrono::milliseconds UserDefault::writeDelay() {
    return g_writeDelay;
}

void UserDefault::setWriteDelay(std::chrono::milliseconds delay) {
    g_writeDelay = delay;
}

UserDefault::UserDefault() {
    path_ = FileUtils::getInstance()->getWritablePath() + fileName();
    load();
}

void UserDefault::load() {
    // If the file can't be opened, the loop doesn't run and the store starts empty.
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        // The first raw tab is the separator, since escape leaves none inside a key. Lines without
        // a tab are skipped, and for a repeated key the last line wins.
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        values_[unescape(line.substr(0, tab))] = unescape(line.substr(tab + 1));
    }
}

void UserDefault::requestWrite(std::chrono::milliseconds delay) {
    DiskWriter::getInstance()->write(
        path_, delay, [this](std::string& text) { return snapshot(text); }, [this](bool ok) { written(ok); });
}

bool UserDefault::snapshot(std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    requested_ = false;
    if (!dirty_) return false;
    for (auto& kv : values_) text += escape(kv.first) + '\t' + escape(kv.second) + '\n';
    dirty_ = false;
    return true;
}

void UserDefault::written(bool ok) {
    if (ok) return;
    // A failed write (a full disk) keeps the file as it was; the values stay in memory and are
    // written again with the next change or flush.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dirty_ = true;
    }
    logTag("settings", "cannot write %s", path_.c_str());
}

bool UserDefault::markDirty() {
    dirty_ = true;
    bool request = !requested_;
    requested_ = true;
    return request;
}

void UserDefault::flush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dirty_) return;
        requested_ = true;
    }
    requestWrite(std::chrono::milliseconds(0));
}

void UserDefault::sync() {
    flush();
    DiskWriter::getInstance()->drain();
}

void UserDefault::set(const char* key, const std::string& v) {
    if (!key) return;
    bool request = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = values_.find(key);
        if (it != values_.end() && it->second == v) return;
        values_[key] = v;
        request = markDirty();
    }
    if (request) requestWrite(g_writeDelay);
}

const std::string* UserDefault::find(const char* key) const {
    auto it = values_.find(key ? key : "");
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::hasKey(const char* key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return find(key) != nullptr;
}

bool UserDefault::getBoolForKey(const char* key, bool def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = find(key);
    return v ? textToBool(*v) : def;
}

int UserDefault::getIntegerForKey(const char* key, int def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = find(key);
    if (!v) return def;
    double d = textToNumber(*v);
    if (std::isnan(d)) return def;
    if (d > 2147483647.0) return 2147483647;
    if (d < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

int64_t UserDefault::getInt64ForKey(const char* key, int64_t def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = find(key);
    if (!v) return def;
    if (*v == "true") return 1;
    return std::strtoll(v->c_str(), nullptr, 10);
}

float UserDefault::getFloatForKey(const char* key, float def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = find(key);
    if (!v) return def;
    // Beyond the float range: the infinity of its sign (a float cannot hold it).
    double d = textToNumber(*v);
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(d);
}

double UserDefault::getDoubleForKey(const char* key, double def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = find(key);
    return v ? textToNumber(*v) : def;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = find(key);
    return v ? *v : def;
}

void UserDefault::setBoolForKey(const char* key, bool v) {
    set(key, v ? "true" : "false");
}
void UserDefault::setIntegerForKey(const char* key, int v) {
    set(key, std::to_string(v));
}
void UserDefault::setInt64ForKey(const char* key, int64_t v) {
    set(key, std::to_string(v));
}
void UserDefault::setFloatForKey(const char* key, float v) {
    char b[64];
    // Nine significant digits are enough to read the same float back; 0.1f is stored as
    // 0.100000001.
    snprintf(b, sizeof b, "%.9g", v);
    set(key, b);
}
void UserDefault::setDoubleForKey(const char* key, double v) {
    char b[64];
    // A double needs 17 significant digits for the same round trip.
    snprintf(b, sizeof b, "%.17g", v);
    set(key, b);
}
void UserDefault::setStringForKey(const char* key, const std::string& v) {
    set(key, v);
}

void UserDefault::deleteValueForKey(const char* key) {
    if (!key) return;
    bool request = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (values_.erase(key) == 0) return;
        request = markDirty();
    }
    if (request) requestWrite(g_writeDelay);
}

}  // namespace engine
