// Shared set-up of libcurl easy handles for the HTTP client and the downloader (engine-internal).
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {
namespace curlsupport {

// curl_global_init once per process.
void globalInit();
// Common options: no signals, http and https only, peer and host always verified against the
// given CA bundle (or the system's store when empty).
void applyCommonOptions(CURL* handle, const std::string& caFile);

}  // namespace curlsupport
}  // namespace engine
