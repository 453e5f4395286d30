// Fuzz entry for the install record: the input as the record file the updater reads. A
// record taken for an installation names an existing folder by its full path, and what
// was read is written back and read again to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/install_record.h"
#include "updater/installer.h"

namespace {

// "SOFTWARE\PAVO\トリヴェナ" in CP932, as the updater names its key.
const char kKey[] = "SOFTWARE\\PAVO\\\x83\x67\x83\x8A\x83\x94\x83\x46\x83\x69";

const std::string& RecordFile() {
    static const std::string file = [] {
        plat::SetInstallRecordRoot(fuzz::GameFolder() + "/records");
        // The key's folders, made once by the store itself.
        plat::InstallRecords().Create(kKey);
        return plat::InstallRecordFile(kKey);
    }();
    return file;
}

struct Record {
    std::string install, source;
    std::uint32_t type = 0;
};

Record Read(const upd::Installer& installer) {
    return {installer.InstallFolder(), installer.SourceFolder(), installer.InstallType()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = RecordFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    upd::Installer installer;
    if (!installer.LoadInstallRecord()) return 0;
    const std::string folder = installer.InstallFolder();
    const bool absolute =
        !folder.empty() &&
        (folder[0] == '/' || folder[0] == '\\' ||
         (folder.size() > 2 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')));
    if (!absolute || !plat::Files().DirectoryExists(folder.c_str())) std::abort();
    // A value the store refuses to write (a line break inside) is no fault of the reader.
    const Record first = Read(installer);
    if (!installer.SaveInstallRecord()) return 0;
    upd::Installer again;
    if (!again.LoadInstallRecord()) std::abort();
    const Record second = Read(again);
    if (second.install != first.install || second.source != first.source || second.type != first.type)
        std::abort();
    return 0;
}
