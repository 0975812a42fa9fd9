/*
 * Finds resource files by name and reads and writes files through POSIX calls and streams. A
 * relative name is tried under each search path in order and then under the root, and the first
 * regular file found is cached; absolute names skip both steps. Reads go through this lookup,
 * while writes take a full path and end in replaceFile. Any change to the root or the search paths
 * has to clear the cache, since its entries were derived from them.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/MissingResource.h"

namespace engine {

namespace {
std::string withSlash(std::string p) {
    // An empty path stays empty; adding a slash would turn it into the filesystem root.
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool fileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool mkdirs(const std::string& path) {
    if (path.empty()) return false;
    std::string cur;
    std::stringstream ss(path);
    std::string part;
    // The leading slash yields an empty first part that the loop skips, so it is restored here.
    // "/a/b" then creates "/a/" and "/a/b/".
    if (path[0] == '/') cur = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += part + "/";
        // EEXIST is the normal result for the upper levels of a path.
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* f = new FileUtils();
    return f;
}

FileUtils::FileUtils() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) root_ = withSlash(buf);
    const char* w = std::getenv("GAMEHALL_WRITABLE");
    // A variable that is set but empty counts as unset. With "/app" as working directory the
    // default is "/app/writable/"; the directory itself is created later, by getWritablePath.
    writable_ = withSlash(w && *w ? std::string(w) : root_ + "writable");
}

void FileUtils::setDefaultResourceRootPath(const std::string& root) {
    root_ = withSlash(root);
    cache_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    cache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
    // A new front path may hold a file that takes precedence over one already cached.
    cache_.clear();
}

std::string FileUtils::resolve(const std::string& sp) const {
    // Search paths are stored as given and joined here on lookup, so relative ones follow a later
    // change of root.
    if (isAbsolutePath(sp)) return withSlash(sp);
    return withSlash(root_ + sp);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return fileExists(filename) ? filename : "";
    auto it = cache_.find(filename);
    // A hit is returned without looking at the disk; purgeCachedEntries forces a new search.
    if (it != cache_.end()) return it->second;
    std::vector<std::string> dirs;
    for (auto& sp : searchPaths_) dirs.push_back(resolve(sp));
    // The root comes last, so search paths override it: with root "/app/" and path "hd", "a.png"
    // is tried as "/app/hd/a.png", then "/app/a.png".
    dirs.push_back(root_);
    for (auto& d : dirs) {
        std::string p = d + filename;
        if (fileExists(p)) {
            cache_[filename] = p;
            return p;
        }
    }
    // Misses are not cached, so a file created later is found.
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    std::string p = isAbsolutePath(path) ? path : root_ + path;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string p = fullPathForFilename(filename);
    std::vector<unsigned char> out;
    if (p.empty()) {
        // the app's own files (settings, cookies, downloads) are read by absolute path and may
        // not exist yet; a relative name is a resource on the search paths
        if (!isAbsolutePath(filename) && !filename.empty()) reportMissingResource("file", filename);
        return out;
    }
    // Opening at the end makes tellg return the size.
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0) return out;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), size);
    // Drops the unread tail if fewer bytes arrived than the size promised.
    out.resize(static_cast<size_t>(in.gcount()));
    return out;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    auto d = getDataFromFile(filename);
    return std::string(d.begin(), d.end());
}

bool FileUtils::replaceFile(const std::string& fullPath, const std::string& data, unsigned mode) {
    const std::string tmp = fullPath + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // The mode given to open is reduced by the umask and ignored if the temporary file already
    // exists, so it is set explicitly.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    for (size_t done = 0; ok && done < data.size();) {
        // write may take only part of the data, hence the loop from the bytes already done.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), fullPath.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return replaceFile(fullPath, data);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const {
    return writeStringToFile(std::string(data.begin(), data.end()), fullPath);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    return std::remove(fullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::createDirectory(const std::string& path) const {
    return mkdirs(path);
}

void FileUtils::setWritablePath(const std::string& path) {
    writable_ = withSlash(path);
    mkdirs(writable_);
}

std::string FileUtils::getWritablePath() const {
    mkdirs(writable_);
    return writable_;
}

}  // namespace engine
