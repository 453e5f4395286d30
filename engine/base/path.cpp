/*
 * Splits paths at their last separator and asks the platform file service about folders and files.
 * SplitPath works on the path as given or on its full form, and one cut position serves both the
 * folder and the file name. The query functions reduce the service's answers to 1 or 0.
 */
#include "engine/base/path.h"

#include <cstring>
#include <string>

#include "engine/base/text_field.h"
#include "platform/files.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

void SplitPath(const char* path, char* outFolder, std::size_t outFolderSize, int makeFull, char* outFullPath,
               const char** outFilePart) {
    if (outFolder && outFolderSize) outFolder[0] = 0;
    if (!path) return;
    char full[260];
    const char* source = path;
    if (makeFull) {
        CopyCharsBounded(full, sizeof full, plat::Files().FullPath(path).c_str());
        source = full;
    }
    // The last separator, stepping over double-byte characters (0x5C can be a second byte).
    std::size_t cut = 0;
    bool found = false;
    for (std::size_t i = 0; source[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(source[i]);
        // Skipping the second byte keeps a 0x5C inside a character from passing for a backslash. A
        // lead byte right before the terminator is taken alone, so the scan cannot step over the
        // end.
        if (IsSjisLeadByte(c) && source[i + 1]) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') {
            cut = i + 1;
            found = true;
        }
    }
    if (makeFull && outFullPath) {
        std::memcpy(outFullPath, full, std::strlen(full) + 1);
        if (outFilePart) *outFilePart = outFullPath + cut;
    }
    if (outFolder && outFolderSize) {
        // For "data/bg/a.png" cut is 8: the folder is "data/bg/" and the file part starts at
        // "a.png".
        std::size_t length = found ? cut : std::strlen(source);
        if (length > outFolderSize - 1) length = outFolderSize - 1;
        std::memcpy(outFolder, source, length);
        outFolder[length] = 0;
    }
}

int GetShellFolder(int folderId, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return 0;
    std::memset(out, 0, outSize);
    std::string folder;
    if (!plat::Files().SpecialFolder(folderId, &folder)) return 0;
    // A folder that does not fit with its terminator is refused, not shortened, since a cut path
    // would name another place.
    if (folder.size() >= outSize) return 0;
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return 1;
}

int FileExists(const char* path) { return path && *path && plat::Files().Exists(path) ? 1 : 0; }

int DirectoryExists(const char* path) { return path && *path && plat::Files().DirectoryExists(path) ? 1 : 0; }

void FreeStringArray(char** array, int count) {
    if (!array) return;
    // Null entries are harmless to delete[], so a partly filled array can be freed if its unused
    // entries are null.
    for (int i = 0; i < count; ++i) delete[] array[i];
    delete[] array;
}
