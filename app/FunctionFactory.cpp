/*
 * Routes text calls by name to a native function, a stored callback or the Java side, in that
 * order. Callbacks, their owners and parked arguments sit in separate maps under the same name. A
 * delayed call that finds neither a native function nor a callback parks its argument, and the
 * next addDelayFunction for that name replays it through the normal route.
 */
#include "app/FunctionFactory.h"

#include <cstdio>

#include "app/ConfigFunction.h"
#include "app/JavaBridge.h"

namespace fn {

std::string Function::invoke(std::string argument) {
    return "";
}

std::vector<std::string> Function::splitString(const std::string& text, std::string separator) {
    std::vector<std::string> pieces;
    // find("") matches at the start position without moving on, so the loop below would never end
    // with an empty separator.
    if (separator.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // With " " as separator, "get  a" gives "get", "" and "a", while "get " gives just "get".
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

FunctionFactory* FunctionFactory::functionFactory = nullptr;

FunctionFactory* FunctionFactory::getInstance() {
    if (!functionFactory) functionFactory = new FunctionFactory();  // lives for the whole process
    return functionFactory;
}

FunctionFactory::FunctionFactory() {
    m_functions["config"] = new ConfigFunction();
}

FunctionFactory::~FunctionFactory() {
    for (auto& entry : m_functions) delete entry.second;
}

bool FunctionFactory::hasNative(const std::string& name) const {
    auto it = m_functions.find(name);
    // A null entry counts as absent, as it does in invoke.
    return it != m_functions.end() && it->second;
}

bool FunctionFactory::hasCallback(const std::string& name) const {
    auto it = m_callbacks.find(name);
    // removeFunction leaves an empty callback behind, so finding the key is not enough.
    return it != m_callbacks.end() && it->second;
}

std::string FunctionFactory::invoke(std::string name, std::string argument) {
    std::printf("FunctionFactory invoke %s\n", name.c_str());
    std::fflush(stdout);
    auto native = m_functions.find(name);
    if (native != m_functions.end() && native->second) return native->second->invoke(argument);
    auto cb = m_callbacks.find(name);
    if (cb != m_callbacks.end() && cb->second) {
        // A copy: the callback may replace or remove itself while it runs.
        Callback callback = cb->second;
        return callback(argument);
    }
    // A name whose callback was removed also ends up here.
    JavaSide* java = getJavaSide();
    return java ? java->callLocalString(name, argument) : std::string();
}

bool FunctionFactory::containsFunction(std::string name) {
    if (hasNative(name) || hasCallback(name)) return true;
    JavaSide* java = getJavaSide();
    return java && java->containsFunction(name);
}

void FunctionFactory::addFunction(std::string name, Callback callback) {
    addFunction(std::move(name), nullptr, std::move(callback));
}

void FunctionFactory::addFunction(std::string name, const void* owner, Callback callback) {
    // Overwritten on each registration, also with null, so an earlier owner can no longer remove
    // the new callback.
    m_owners[name] = owner;
    m_callbacks[name] = std::move(callback);
}

void FunctionFactory::removeFunction(std::string name) {
    auto it = m_callbacks.find(name);
    // Only the callback and its owner go; an argument parked for this name stays for a later
    // addDelayFunction.
    if (it != m_callbacks.end()) it->second = nullptr;
    m_owners.erase(name);
}

void FunctionFactory::removeFunction(std::string name, const void* owner) {
    auto it = m_owners.find(name);
    // Owners are compared by address and never dereferenced, so a pointer to a destroyed owner
    // does no harm here.
    if (it != m_owners.end() && it->second == owner) removeFunction(name);
}

void FunctionFactory::addDelayFunction(std::string name, Callback callback) {
    addDelayFunction(std::move(name), nullptr, std::move(callback));
}

void FunctionFactory::addDelayFunction(std::string name, const void* owner, Callback callback) {
    // Stored before the replay, which has to find it through invoke.
    addFunction(name, owner, std::move(callback));
    auto pending = m_delayArguments.find(name);
    if (pending == m_delayArguments.end() || pending->second.empty()) return;
    // Cleared before the replay, so a call stored while it runs is kept for the next registration.
    std::string argument;
    argument.swap(pending->second);
    invoke(name, argument);
}

std::string FunctionFactory::invokeDelay(std::string name, std::string argument) {
    // The Java side is not asked here, so a name that only Java knows has its argument parked.
    if (hasNative(name) || hasCallback(name)) return invoke(name, argument);
    if (argument.empty()) {
        // Nothing to replay; an earlier pending argument is replaced all the same.
        auto pending = m_delayArguments.find(name);
        if (pending != m_delayArguments.end()) pending->second.clear();
        return "";
    }
    // One argument is kept per name: "a" and then "b" before the registration replays just "b".
    m_delayArguments[name] = argument;
    return "";
}

std::string FunctionFactory::invokeJava(std::string name, std::string argument) {
    std::printf("FunctionFactory invokeJava %s\n", name.c_str());
    std::fflush(stdout);
    JavaSide* java = getJavaSide();
    return java ? java->callLocalString(name, argument) : std::string();
}

bool FunctionFactory::containsJavaFunction(std::string name) {
    JavaSide* java = getJavaSide();
    return java && java->containsFunction(name);
}

}  // namespace fn
