/*
 * Keeps a global pointer to the application constructed last, and records opened URLs and
 * vibrations in lists.
 */
#include "engine/Application.h"

namespace engine {

namespace {
Application* g_app = nullptr;
std::vector<float>& vib() {
    static std::vector<float> v;
    return v;
}
}  // namespace

Application::Application() {
    g_app = this;
}
Application::~Application() {
    // Destroying an older application must not clear the pointer to a newer one.
    if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() {
    return g_app;
}

bool Application::openURL(const std::string& url) {
    urls_.push_back(url);
    return true;
}

namespace device {
void vibrate(float seconds) {
    vib().push_back(seconds);
}
const std::vector<float>& vibrations() {
    return vib();
}
void clearVibrations() {
    vib().clear();
}
}  // namespace device

}  // namespace engine
