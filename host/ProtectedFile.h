// The desktop's protected storage: key/value lines in a file of the writable directory that only
// the user can read (mode 0600).
#pragma once

#include <string>

namespace host {

class ProtectedFile {
  public:
    explicit ProtectedFile(std::string path) : path_(std::move(path)) {}
    // Answers a "protectedstorage" call: "set K V", "get K", "remove K".
    std::string handle(const std::string& argument);

  private:
    std::string path_;
};

}  // namespace host
