// The key-value settings store, persisted in the writable directory. Values are kept as text, so a
// key read as another type than it was written has a defined answer ("true"/"false" and numbers
// convert both ways). A change is in memory at once; the disk writer puts the whole file on disk
// off the main thread, coalescing the changes of up to writeDelay() (and at once on flush), so
// the game thread never waits for the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace engine {

class UserDefault {
  public:
    static UserDefault* getInstance();
    // Puts the changes on disk and waits for them, then forgets the loaded values; the next
    // getInstance reads the file again (a restart of the store).
    static void destroyInstance();
    static std::string fileName() { return "UserDefault.txt"; }
    // What the engine does at a pause, a scene change and the exit (`wait`), when the store is open.
    static void flushIfOpen(bool wait);
    // The longest a change waits for its write (1 s; tests may lengthen it).
    static std::chrono::milliseconds writeDelay();
    static void setWriteDelay(std::chrono::milliseconds delay);

    bool getBoolForKey(const char* key, bool def = false) const;
    int getIntegerForKey(const char* key, int def = 0) const;
    int64_t getInt64ForKey(const char* key, int64_t def = 0) const;
    float getFloatForKey(const char* key, float def = 0) const;
    double getDoubleForKey(const char* key, double def = 0) const;
    std::string getStringForKey(const char* key, const std::string& def = "") const;
    bool hasKey(const char* key) const;

    void setBoolForKey(const char* key, bool v);
    void setIntegerForKey(const char* key, int v);
    void setInt64ForKey(const char* key, int64_t v);
    void setFloatForKey(const char* key, float v);
    void setDoubleForKey(const char* key, double v);
    void setStringForKey(const char* key, const std::string& v);
    void deleteValueForKey(const char* key);
    // The changes go to disk now, off the main thread; returns at once.
    void flush();
    // The changes go to disk now; returns once they are there, or their write failed (the file
    // then stays as it was and the changes are written again at the next flush).
    void sync();

  private:
    UserDefault();
    void load();
    void set(const char* key, const std::string& v);
    bool markDirty();  // with mutex_ held: true when no write of the changes waits yet
    void requestWrite(std::chrono::milliseconds delay);
    bool snapshot(std::string& text);
    void written(bool ok);
    const std::string* find(const char* key) const;  // with mutex_ held

    std::string path_;
    mutable std::mutex mutex_;  // the disk writer reads the values while it writes them
    std::map<std::string, std::string> values_;
    bool dirty_ = false;      // changes not yet taken for a write
    bool requested_ = false;  // a write of the changes waits
};

}  // namespace engine
