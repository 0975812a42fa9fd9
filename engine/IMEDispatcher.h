// Text input: the one delegate (a text field) attached to the keyboard gets the typed text.
#pragma once

#include <string>

namespace engine {

class IMEDelegate {
  public:
    virtual ~IMEDelegate();
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The keyboard went to another delegate or was closed.
    virtual void didDetachWithIME() {}
};

class IMEDispatcher {
  public:
    static IMEDispatcher* getInstance();
    // Detaches the current delegate first.
    void attach(IMEDelegate* d);
    // Only the attached delegate detaches; it is told unless notify is false.
    void detach(IMEDelegate* d, bool notify = true);
    IMEDelegate* getAttached() const { return attached_; }
    bool isAttached(const IMEDelegate* d) const { return d && attached_ == d; }
    void insertText(const std::string& text);
    void deleteBackward();

  private:
    IMEDispatcher() = default;
    IMEDelegate* attached_ = nullptr;
};

}  // namespace engine
