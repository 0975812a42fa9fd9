// Files: search paths, full-path lookup (memoised, reset when the paths change), the writable directory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    // Root that relative search paths are resolved against (ends in "/").
    void setDefaultResourceRootPath(const std::string& root);
    const std::string& getDefaultResourceRootPath() const { return root_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths as given, without the root.
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Absolute path of an existing file, or "" when no search path has it.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    static bool isAbsolutePath(const std::string& p) { return !p.empty() && p[0] == '/'; }

    std::string getStringFromFile(const std::string& filename) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    // Both replace the file whole (see replaceFile).
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    bool createDirectory(const std::string& path) const;

    // Writes the data to "<fullPath>.tmp" (created with the given mode), syncs it and renames it
    // over the file. On any failure (a full disk among them) the old file stays as it was, the
    // temporary file is removed and false is returned.
    static bool replaceFile(const std::string& fullPath, const std::string& data, unsigned mode = 0644);

    // Ends in "/"; created when set.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    void purgeCachedEntries() { cache_.clear(); }

  private:
    FileUtils();
    std::string resolve(const std::string& searchPath) const;
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
    mutable std::map<std::string, std::string> cache_;
};

}  // namespace engine
