// The named-function bus: native functions, callbacks and delayed calls by name, falling back
// to the Java side. Main thread only; calls from the Java side arrive through JavaBridge.h.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fn {

// A native bus function: text in, text out.
class Function {
  public:
    virtual ~Function() = default;
    virtual std::string invoke(std::string argument);

    // Pieces before each separator (empty ones included) and the rest when it is not empty.
    static std::vector<std::string> splitString(const std::string& text, std::string separator);
};

using Callback = std::function<std::string(std::string)>;

class FunctionFactory {
  public:
    static FunctionFactory* getInstance();
    static FunctionFactory* functionFactory;

    // Enters a ConfigFunction as "config". Tests may make their own bus; the process has one.
    FunctionFactory();
    // Only a test's own bus is ever destroyed; it frees the functions entered into it.
    ~FunctionFactory();
    FunctionFactory(const FunctionFactory&) = delete;
    FunctionFactory& operator=(const FunctionFactory&) = delete;

    // Native function, then non-empty callback, then the Java side.
    std::string invoke(std::string name, std::string argument);
    bool containsFunction(std::string name);
    void addFunction(std::string name, Callback callback);
    void removeFunction(std::string name);
    // Stores the callback, then replays the pending call of that name, if any.
    void addDelayFunction(std::string name, Callback callback);
    // The same with an owner (a screen): removeFunction(name, owner) empties the entry only while
    // the callback is still that owner's, so a screen leaving after the next one entered keeps
    // the next one's callback.
    void addFunction(std::string name, const void* owner, Callback callback);
    void addDelayFunction(std::string name, const void* owner, Callback callback);
    void removeFunction(std::string name, const void* owner);
    // Runs the function when it is there; otherwise keeps the argument for addDelayFunction.
    std::string invokeDelay(std::string name, std::string argument);

    // For names the game service supplies (notices, activities, pay replies, ad providers):
    // only the Java side is asked, never a native function or callback.
    std::string invokeJava(std::string name, std::string argument);
    bool containsJavaFunction(std::string name);

    // Native functions by name, entered directly (the bus owns them); never removed.
    std::map<std::string, Function*> m_functions;

  private:
    bool hasNative(const std::string& name) const;
    bool hasCallback(const std::string& name) const;

    std::map<std::string, Callback> m_callbacks;
    std::map<std::string, const void*> m_owners;  // of the callbacks; null when added without one
    std::map<std::string, std::string> m_delayArguments;
};

}  // namespace fn
