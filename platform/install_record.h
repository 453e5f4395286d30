#pragma once
// The installer's record (the registry key of the desktop system): one small INI-style
// file per key below $XDG_CONFIG_HOME (else ~/.config), or below a root a test sets.
// Text values are CP932 in the program and UTF-8 in the file, written quoted; a text
// whose closing quote is missing (a cut file) is refused. Numbers are 32-bit.
// A key opened for writing needs write permission on its file and folder: without it
// the open fails, as a key opened with full access does for a user without the right.
// All functions and methods: any one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace plat {

enum class RecordAccess { Read, ReadWrite };

// One open key; closed when destroyed.
class RecordKey {
public:
    virtual ~RecordKey() = default;
    // False when the value is missing, of the other type or damaged.
    virtual bool ReadText(const char* name, std::string* out) = 0;
    virtual bool ReadNumber(const char* name, std::uint32_t* out) = 0;
    // Writes exactly the value. False for a key opened for reading, a text holding a
    // line break or a zero, or a store that cannot be written.
    virtual bool WriteText(const char* name, std::string_view value) = 0;
    virtual bool WriteNumber(const char* name, std::uint32_t value) = 0;
};

class InstallRecordStore {
public:
    virtual ~InstallRecordStore() = default;
    // Key paths are CP932 with "\" between levels. Null when the key is missing or the
    // access is not granted.
    virtual std::unique_ptr<RecordKey> Open(const char* path, RecordAccess access) = 0;
    // Opens for writing, making the key when it is missing.
    virtual std::unique_ptr<RecordKey> Create(const char* path) = 0;
    virtual bool Delete(const char* path) = 0;
};

InstallRecordStore& InstallRecords();
void SetInstallRecords(InstallRecordStore* store);
// The folder the real store keeps its keys in; empty means the default.
void SetInstallRecordRoot(const std::string& nativeFolder);
// The native file of a key ("" for a path that names no key).
std::string InstallRecordFile(const char* path);

// Test store: keys in memory, with writes that can be refused.
class MemoryInstallRecords : public InstallRecordStore {
public:
    struct Value {
        bool number = false;
        std::string text;
        std::uint32_t value = 0;
    };
    using Key = std::map<std::string, Value>;

    std::unique_ptr<RecordKey> Open(const char* path, RecordAccess access) override;
    std::unique_ptr<RecordKey> Create(const char* path) override;
    bool Delete(const char* path) override;

    // Opening for writing, creating and writing fail, as for a user without the right.
    void DenyWrites(bool deny) { m_denyWrites = deny; }
    // Writes of these value names fail (to stop a record half way).
    void FailWritesOf(const std::string& name) { m_failing.insert(name); }
    std::map<std::string, Key>& Keys() { return m_keys; }

private:
    friend class MemoryRecordKey;
    std::map<std::string, Key> m_keys;
    std::set<std::string> m_failing;
    bool m_denyWrites = false;
};

}  // namespace plat
