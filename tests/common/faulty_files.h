#pragma once
// File services for tests on top of the real one. FaultyFiles has faults a test switches
// on: a folder that takes no new files, a full disk (every write of a file stops short
// with ENOSPC; only names ending with the given suffix when one is set) and a write
// killed between the data and the rename.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace testing_support {

// The real file service behind a test's own: every call goes through unchanged unless
// the test's class overrides it.
class ForwardingFiles : public plat::FileSystem {
public:
    explicit ForwardingFiles(plat::FileSystem& real) : m_real(real) {}
    std::unique_ptr<plat::File> Open(const char* p, plat::FileMode mode) override {
        return m_real.Open(p, mode);
    }
    bool ReadWhole(const char* p, std::vector<std::uint8_t>* o) override { return m_real.ReadWhole(p, o); }
    bool ReadRange(const char* p, std::uint64_t off, std::size_t n, std::vector<std::uint8_t>* o) override {
        return m_real.ReadRange(p, off, n, o);
    }
    bool Size(const char* p, std::uint64_t* o) override { return m_real.Size(p, o); }
    bool Exists(const char* p) override { return m_real.Exists(p); }
    bool DirectoryExists(const char* p) override { return m_real.DirectoryExists(p); }
    bool MakeDirectory(const char* p) override { return m_real.MakeDirectory(p); }
    bool Remove(const char* p) override { return m_real.Remove(p); }
    bool Rename(const char* from, const char* to) override { return m_real.Rename(from, to); }
    bool SyncFolder(const char* p) override { return m_real.SyncFolder(p); }
    bool List(const char* p, std::vector<std::string>* n) override { return m_real.List(p, n); }
    std::string FullPath(const char* p) override { return m_real.FullPath(p); }
    std::string NativePath(const char* p) override { return m_real.NativePath(p); }
    bool SpecialFolder(int id, std::string* o) override { return m_real.SpecialFolder(id, o); }
    void SetGameFolder(const std::string& f) override { m_real.SetGameFolder(f); }

protected:
    plat::FileSystem& m_real;
};

class FaultyFiles : public ForwardingFiles {
public:
    using ForwardingFiles::ForwardingFiles;
    bool failCreate = false;
    bool failRename = false;
    bool diskFull = false;
    std::string diskFullSuffix;  // empty: every file

    std::unique_ptr<plat::File> Open(const char* path, plat::FileMode mode) override {
        if (failCreate && mode == plat::FileMode::Write) return nullptr;
        std::unique_ptr<plat::File> f = m_real.Open(path, mode);
        if (f && mode == plat::FileMode::Write && diskFull && Matches(path))
            return std::make_unique<FullFile>(std::move(f));
        return f;
    }
    bool Rename(const char* from, const char* to) override {
        return failRename ? false : m_real.Rename(from, to);
    }

private:
    // Takes no byte, as a disk without a free block.
    class FullFile : public plat::File {
    public:
        explicit FullFile(std::unique_ptr<plat::File> real) : m_file(std::move(real)) {}
        std::size_t Read(void* buffer, std::size_t size) override { return m_file->Read(buffer, size); }
        std::size_t Write(const void*, std::size_t) override {
            errno = ENOSPC;
            return 0;
        }
        bool Seek(std::uint64_t offset) override { return m_file->Seek(offset); }
        std::uint64_t Tell() override { return m_file->Tell(); }
        std::uint64_t Size() override { return m_file->Size(); }
        bool Sync() override { return m_file->Sync(); }

    private:
        std::unique_ptr<plat::File> m_file;
    };

    bool Matches(const char* path) const {
        const std::size_t n = std::strlen(path), k = diskFullSuffix.size();
        return k == 0 || (n >= k && diskFullSuffix.compare(0, k, path + n - k) == 0);
    }
};

// Installs a file service for a scope; the real one comes back at its end.
class FilesInstalled {
public:
    explicit FilesInstalled(plat::FileSystem* files) { plat::SetFiles(files); }
    ~FilesInstalled() { plat::SetFiles(nullptr); }
    FilesInstalled(const FilesInstalled&) = delete;
    FilesInstalled& operator=(const FilesInstalled&) = delete;
};

}  // namespace testing_support
