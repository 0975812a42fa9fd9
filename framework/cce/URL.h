// An address split into its parts. No percent-decoding, no default port.
#pragma once

#include <string>

class URL {
  public:
    URL() = default;
    explicit URL(const char* address);
    // Fills the fields from the address; false on a malformed address (fields filled before the
    // failure stay set).
    bool Init(const char* address);

    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    std::string query;
    std::string fragment;
    std::string user;
    std::string password;
};
