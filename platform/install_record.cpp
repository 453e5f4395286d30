/*
 * Chooses which store the installer's record goes to, and implements the one that lives in memory.
 * An open memory key holds only its path and a pointer to the store, and looks the path up again
 * on each read or write, so changes to the store show through keys already open.
 */
#include "platform/install_record.h"

namespace plat {

InstallRecordStore* NewFileInstallRecords();  // posix/install_record_file.cpp

namespace {
InstallRecordStore* g_store = nullptr;
}

InstallRecordStore& InstallRecords() {
    // Made on the first call, even when a replacement is set, and kept for the rest of the run.
    static InstallRecordStore* real = NewFileInstallRecords();
    return g_store ? *g_store : *real;
}

// The store is borrowed, not owned; null switches back to the file store.
void SetInstallRecords(InstallRecordStore* store) { g_store = store; }

class MemoryRecordKey : public RecordKey {
public:
    // The store must outlive the key, which keeps a bare pointer to it.
    MemoryRecordKey(MemoryInstallRecords* store, std::string path, bool writable)
        : m_store(store), m_path(std::move(path)), m_writable(writable) {}

    bool ReadText(const char* name, std::string* out) override {
        const MemoryInstallRecords::Value* v = Find(name);
        // A value of the other type reads as missing, and out keeps its old content.
        if (!v || v->number) return false;
        *out = v->text;
        return true;
    }
    bool ReadNumber(const char* name, std::uint32_t* out) override {
        const MemoryInstallRecords::Value* v = Find(name);
        if (!v || !v->number) return false;
        *out = v->value;
        return true;
    }
    bool WriteText(const char* name, std::string_view value) override {
        // The length 3 is needed because the zero would otherwise end the set after the two
        // line-break characters.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
        MemoryInstallRecords::Value v;
        v.text = std::string(value);
        return Write(name, v);
    }
    bool WriteNumber(const char* name, std::uint32_t value) override {
        MemoryInstallRecords::Value v;
        v.number = true;
        v.value = value;
        return Write(name, v);
    }

private:
    const MemoryInstallRecords::Value* Find(const char* name) {
        auto key = m_store->m_keys.find(m_path);
        if (key == m_store->m_keys.end()) return nullptr;
        auto it = key->second.find(name ? name : "");
        return it == key->second.end() ? nullptr : &it->second;
    }
    bool Write(const char* name, const MemoryInstallRecords::Value& value) {
        // Checked at each write, so DenyWrites also stops a key that was opened earlier.
        if (!m_writable || m_store->m_denyWrites || m_store->m_failing.count(name ? name : "")) return false;
        // Replaces the whole value, type included, and makes the key again if it was deleted
        // meanwhile.
        m_store->m_keys[m_path][name ? name : ""] = value;
        return true;
    }

    MemoryInstallRecords* m_store;
    std::string m_path;
    bool m_writable;
};

std::unique_ptr<RecordKey> MemoryInstallRecords::Open(const char* path, RecordAccess access) {
    std::string p = path ? path : "";
    if (!m_keys.count(p)) return nullptr;
    if (access == RecordAccess::ReadWrite && m_denyWrites) return nullptr;
    return std::make_unique<MemoryRecordKey>(this, p, access == RecordAccess::ReadWrite);
}

std::unique_ptr<RecordKey> MemoryInstallRecords::Create(const char* path) {
    if (m_denyWrites) return nullptr;
    std::string p = path ? path : "";
    // Adds an empty key when there is none; an existing key keeps its values.
    m_keys[p];
    return std::make_unique<MemoryRecordKey>(this, p, true);
}

bool MemoryInstallRecords::Delete(const char* path) {
    if (m_denyWrites) return false;
    // Erases this exact path only; keys whose paths continue below it stay.
    return m_keys.erase(path ? path : "") > 0;
}

}  // namespace plat
