#include "platform/file_io.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace plat {

bool ReadFileBytes(const char* path, std::uint64_t offset, std::uint64_t size,
                   std::vector<std::uint8_t>* out) {
    out->clear();
    std::uint64_t fileSize = 0;
    if (!path || !Files().Size(path, &fileSize) || offset > fileSize) return false;
    if (size == 0) size = fileSize - offset;
    if (size > fileSize - offset || size > out->max_size()) return false;
    // The file service reads up to the size asked for; anything less is a short file.
    if (!Files().ReadRange(path, offset, static_cast<std::size_t>(size), out) || out->size() != size) {
        out->clear();
        return false;
    }
    return true;
}

namespace {

// The folder part of an engine path ("" for the working folder); both separators count.
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

bool WriteFileAtomic(const char* path, std::span<const std::uint8_t> bytes, std::string* reason) {
    // The step that failed, with the system's word for why when the step left one.
    const auto fail = [&](const char* step, const std::string& temp) {
        const int error = errno;
        if (reason) {
            *reason = step;
            if (error != 0) *reason += " (" + std::generic_category().message(error) + ")";
        }
        if (!temp.empty()) Files().Remove(temp.c_str());
        return false;
    };
    if (!path || !*path) return fail("has no name", "");
    // One fixed name beside the target: a temporary that a killed write left behind is
    // truncated here and renamed away, and no reader ever opens it.
    const std::string temp = std::string(path) + ".tmp";
    {
        errno = 0;
        std::unique_ptr<File> f = Files().Open(temp.c_str(), FileMode::Write);
        if (!f) return fail("cannot be created", temp);
        errno = 0;
        if (f->Write(bytes.data(), bytes.size()) != bytes.size())
            return fail("cannot be written in full", temp);
        errno = 0;
        if (!f->Sync()) return fail("cannot be written to the disk", temp);
    }  // closed before the rename
    errno = 0;
    if (!Files().Rename(temp.c_str(), path)) return fail("cannot take the place of the old file", temp);
    // The rename itself reaches the disk only with its folder.
    Files().SyncFolder(FolderOf(path).c_str());
    return true;
}

}  // namespace plat
