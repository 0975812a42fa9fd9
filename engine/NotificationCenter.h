// Named notifications: observers by (target, name), posted with an object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class NotificationCenter {
  public:
    using Callback = std::function<void(Ref* object)>;
    static NotificationCenter* getInstance();

    // An observer with the same target and name replaces nothing: the call is ignored.
    void addObserver(void* target, const std::string& name, Callback cb, Ref* sender = nullptr);
    void removeObserver(void* target, const std::string& name);
    int removeAllObservers(void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(void* target, const std::string& name) const;
    size_t observerCount(const std::string& name) const;

  private:
    struct Observer {
        void* target;
        std::string name;
        Callback cb;
        Ref* sender;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
