#include "host/InProcessJavaSide.h"

#include "app/ProtectedStorage.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "host/ProtectedFile.h"

#include "engine/Log.h"

namespace host {

namespace {
template <class T>
void keepLatest(std::deque<T>* record, T entry) {
    // The oldest entry goes before the new one is added, so the record stays within its limit: the
    // 257th call pushes out the first.
    if (record->size() >= InProcessJavaSide::kMaxRecords) record->pop_front();
    record->push_back(std::move(entry));
}
}  // namespace

InProcessJavaSide::InProcessJavaSide(JavaSideConfig config, JavaRecord record)
    : config_(std::move(config)), record_(record) {}

InProcessJavaSide::~InProcessJavaSide() {
    uninstall();
}

void InProcessJavaSide::install() {
    fn::setJavaSide(this);
}

void InProcessJavaSide::uninstall() {
    // Withdraws only itself: if another Java side has been installed since, that one stays in
    // place.
    if (fn::getJavaSide() == this) fn::setJavaSide(nullptr);
}

bool InProcessJavaSide::provides(const std::string& name) const {
    if (scripted_.count(name)) return true;
    if (name == "weixin" || name == "baidugame" || name == "platform" || name == "track" ||
        name == ProtectedStorage::kService || name == "iap_exit")
        return true;
    // Without a scripted "pay", payPresent alone decides; listing "pay" in services changes
    // nothing.
    if (name == "pay") return config_.payPresent;
    return config_.services.count(name) > 0;
}

std::string InProcessJavaSide::callLocalString(const std::string& name, const std::string& argument) {
    // Arguments may hold tokens or receipts: the log names the service only.
    engine::logTag("java", "call %s", name.c_str());
    JavaService handler;
    JavaSideConfig config;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keepLatest(&calls_, JavaCall{name, record_ == JavaRecord::Arguments ? argument : std::string()});
        auto it = scripted_.find(name);
        if (it != scripted_.end()) handler = it->second;
        config = config_;
    }
    // Run without the lock: a service may call back into the bus.
    if (handler) return handler(argument);
    if (name == "platform") {
        if (argument == "channel") return config.channel;
        if (argument == "appDisplayName") return config.displayName;
        return "";
    }
    if (name == "weixin" && argument == "checkInstalled") return config.weixinInstalled ? "true" : "false";
    if (name == "weixin" && argument == "login ddz" && config.weixinInstalled) {
        // the WeChat app answers later, as on a phone
        const std::string code = config.weixinCode;
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [code] { fn::callNative("weixin_callback", "weixinLoginSuccess " + code); });
        return "";
    }
    if (name == ProtectedStorage::kService)
        return ProtectedFile(engine::FileUtils::getInstance()->getWritablePath() + "protected_storage")
            .handle(argument);
    if (name == "baidugame" && argument == "checkInstalled")
        return config.baidugameInstalled ? "true" : "false";
    // "track", logins, shares, payments, advertisements and any other action: recorded only.
    return "";
}

bool InProcessJavaSide::containsFunction(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The question is recorded whatever the answer, so names that are not provided show up too.
    keepLatest(&containsAsked_, name);
    return provides(name);
}

void InProcessJavaSide::setService(const std::string& name, JavaService handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second handler for the same name replaces the first.
    scripted_[name] = std::move(handler);
}

void InProcessJavaSide::removeService(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripted_.erase(name);
}

void InProcessJavaSide::setConfig(const JavaSideConfig& config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = config;
}

JavaSideConfig InProcessJavaSide::config() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

std::string InProcessJavaSide::callNative(const std::string& name, const std::string& argument) {
    // mutex_ is not held here, so native code may call back into this object without a deadlock.
    return fn::callNative(name, argument);
}

std::string InProcessJavaSide::callDelayNative(const std::string& name, const std::string& argument) {
    return fn::callDelayNative(name, argument);
}

std::vector<JavaCall> InProcessJavaSide::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy, so the caller can walk it while further calls are being recorded.
    return std::vector<JavaCall>(calls_.begin(), calls_.end());
}

std::vector<JavaCall> InProcessJavaSide::callsOf(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JavaCall> out;
    for (const auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> InProcessJavaSide::containsAsked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<std::string>(containsAsked_.begin(), containsAsked_.end());
}

void InProcessJavaSide::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    containsAsked_.clear();
}

}  // namespace host
