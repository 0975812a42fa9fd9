// The desktop host's Java side: the platform services answered from a small configuration,
// scripted services for tests, the latest calls recorded and every call logged by name only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/JavaBridge.h"

namespace host {

struct JavaSideConfig {
    std::string channel = "desktop";        // "platform" "channel"
    std::string displayName = "Game Hall";  // "platform" "appDisplayName"
    bool weixinInstalled = false;           // "weixin" "checkInstalled"
    // What an installed WeChat answers a "weixin" "login ddz" with, on the next frame:
    // "weixin_callback" "weixinLoginSuccess CODE" (the service takes any code as its account).
    std::string weixinCode = "desktop-weixin";
    bool baidugameInstalled = false;  // "baidugame" "checkInstalled"
    bool payPresent = false;          // containsFunction("pay")
    std::set<std::string> services;   // further names provided (payment types, ad providers)
};

struct JavaCall {
    std::string name;
    std::string argument;
    bool operator==(const JavaCall& o) const { return name == o.name && argument == o.argument; }
};

using JavaService = std::function<std::string(const std::string& argument)>;

// What the record keeps of a call's argument. Arguments carry passwords, receipts, login codes
// and tokens: only tests keep them.
enum class JavaRecord { NamesOnly, Arguments };

class InProcessJavaSide : public fn::JavaSide {
  public:
    // The record holds the latest kMaxRecords calls and contains-questions.
    static constexpr size_t kMaxRecords = 256;

    explicit InProcessJavaSide(JavaSideConfig config = JavaSideConfig(),
                               JavaRecord record = JavaRecord::NamesOnly);
    ~InProcessJavaSide() override;

    // Makes this the bus's Java side (and withdraws it on uninstall or destruction).
    void install();
    void uninstall();

    std::string callLocalString(const std::string& name, const std::string& argument) override;
    bool containsFunction(const std::string& name) override;

    // A scripted service: provided by name, answered by the handler (before the built-in ones).
    void setService(const std::string& name, JavaService handler);
    void removeService(const std::string& name);
    void setConfig(const JavaSideConfig& config);
    JavaSideConfig config() const;

    // Calls into the bus as the Java side does, from any thread (see fn::callNative).
    std::string callNative(const std::string& name, const std::string& argument);
    std::string callDelayNative(const std::string& name, const std::string& argument);

    // What the bus asked lately, in order: callLocalString calls (arguments empty unless they are
    // kept), and names asked by containsFunction.
    std::vector<JavaCall> calls() const;
    std::vector<JavaCall> callsOf(const std::string& name) const;
    std::vector<std::string> containsAsked() const;
    void clearRecords();

  private:
    bool provides(const std::string& name) const;  // with mutex_ held

    mutable std::mutex mutex_;
    JavaSideConfig config_;
    const JavaRecord record_;
    std::map<std::string, JavaService> scripted_;
    std::deque<JavaCall> calls_;
    std::deque<std::string> containsAsked_;
};

}  // namespace host
