// The system's application object: GL surface, screen and frame-loop settings, the first scene,
// background and foreground, and store-purchase receipts reported by the Java side.
#pragma once

#include <string>

#include "engine/Application.h"

class AppDelegate : public engine::Application {
  public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Reports a store purchase to the game service. A report that gets no reply or a server error
    // stays pending in protected storage and is sent again, also after a restart.
    virtual void onPaySuccess(std::string orderNum, std::string receipt);

    // The "iap_callback" bus callback.
    static std::string iapCallback(const std::string& argument);

    // Sends the pending receipts once the service address is known; runs each second until then.
    void resendPendingReceipts();

    static constexpr const char* kPendingKey = "pending_receipts";
};

// Runs when the Java side loads the library: the bus, the default service address, the game
// launchers, the delegate.
void appStart(struct JNIEnv_* env);
// The default game-service address.
std::string defaultServiceAddress();
