// The application object and its hooks, and the device services the host records.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    void setLanguageCode(const std::string& c) { language_ = c; }
    const std::string& getCurrentLanguageCode() const { return language_; }
    // Recorded; the host prints them.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return urls_; }

  private:
    std::string language_ = "zh";
    std::vector<std::string> urls_;
};

namespace device {
void vibrate(float seconds);
const std::vector<float>& vibrations();
void clearVibrations();
}  // namespace device

}  // namespace engine
