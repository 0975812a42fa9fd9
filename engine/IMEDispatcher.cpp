/*
 * Passes typed text and the delete key to at most one attached delegate, held by a plain pointer
 * that the delegate's destructor clears.
 */
#include "engine/IMEDispatcher.h"

namespace engine {

IMEDelegate::~IMEDelegate() {
    // No notification: the derived part is already destroyed, so its override could not run.
    IMEDispatcher::getInstance()->detach(this, false);
}

IMEDispatcher* IMEDispatcher::getInstance() {
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::attach(IMEDelegate* d) {
    if (attached_ == d) return;
    IMEDelegate* old = attached_;
    // Switched before the old delegate is told, so its handler already sees the new one attached.
    attached_ = d;
    if (old) old->didDetachWithIME();
}

void IMEDispatcher::detach(IMEDelegate* d, bool notify) {
    if (!d || attached_ != d) return;
    attached_ = nullptr;
    if (notify) d->didDetachWithIME();
}

void IMEDispatcher::insertText(const std::string& text) {
    if (attached_ && !text.empty()) attached_->insertText(text);
}

void IMEDispatcher::deleteBackward() {
    if (attached_) attached_->deleteBackward();
}

}  // namespace engine
