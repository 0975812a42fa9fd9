// A self-signed TLS identity for 127.0.0.1 and localhost, made in process.
#pragma once

#include <string>

namespace testservers {

struct TlsIdentity {
    std::string certPem;
    std::string keyPem;
    // Writes the certificate (usable as the client's CA bundle) to the path; false on failure.
    bool writeCertFile(const std::string& path) const;
};

// One identity per process, made on first use.
const TlsIdentity& localIdentity();

}  // namespace testservers
