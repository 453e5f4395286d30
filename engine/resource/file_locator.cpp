/*
 * Tries a category's eight patterns in slot order, loose files before archives, first in the
 * working folder and then, for categories that allow it, under the game disc's folder. Find drives
 * this through TryPatterns, which takes an archive entry's place from PacLookup; a hit fills the
 * result fields, and a damaged archive met on the way is noted beside them. The disc is reached
 * only after EnableDiscSearch has turned it on, and FindDiscDrive matches drives against the label
 * that SetDisc stored. FindAsked wraps Find and remembers which misses it has reported.
 * InitSaveFolder stands apart from the lookup and sets only m_saveFolder.
 */
#include "engine/resource/file_locator.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/path.h"
#include "engine/base/text_field.h"
#include "engine/shell/main_window.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/messages.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Each list fills slots 2 to 7 and its order is the search order, so srp_6.pac is asked before
// srp.pac and its entry wins when both hold the name. These names have no placeholder:
// LocallyPresent uses them as paths without formatting.
#define PICTURE_ARCHIVES "grd_2.pac", "Agrd.pac", "Bgrd.pac", "Cgrd.pac", "Dgrd.pac", "grd.pac"
#define ARCHIVES(base) base "_6.pac", base "_5.pac", base "_4.pac", base "_3.pac", base "_2.pac", base ".pac"

// Indexed by ResourceCategoryId, so the rows must stay in the order of that enum. TryPatterns
// supplies a single name, so a row whose patterns take two strings must have twoNames set to 1;
// otherwise snprintf would read an argument that was not passed.
const ResourceCategory kCategories[RES_CATEGORY_COUNT] = {
    {{"script/%s.txt", "script/%s.sct", ARCHIVES("srp")}, 0, 0, "script not found"},
    {{"grp/%s.bmp", "grp/%s.grp", PICTURE_ARCHIVES}, 1, 0, "picture not found"},
    {{"chr/%s.tga", "chr/%s.grp", PICTURE_ARCHIVES}, 1, 0, "picture not found"},
    {{"system/%s.tga", "system/%s.grp", PICTURE_ARCHIVES}, 1, 0, "picture not found"},
    {{"effect/%s.tga", "effect/%s.grp", PICTURE_ARCHIVES}, 1, 0, "picture not found"},
    {{"effect/%s.tga", "effect/%s.grp", PICTURE_ARCHIVES}, 1, 0, "picture not found"},
    {{"voice/%s.wav", "voice/%s.ogg", ARCHIVES("vic")}, 1, 0, "voice not found"},
    {{"se/%s.wav", "se/%s.ogg", ARCHIVES("se")}, 0, 0, "sound not found"},
    {{"sse/%s.wav", "sse/%s.ogg", ARCHIVES("sse")}, 0, 0, "sound not found"},
    {{"mus/%s.wav", "mus/%s.snd", ARCHIVES("mus")}, 1, 0, "music not found"},
    {{"%s", "movie/%s", ARCHIVES("mov")}, 1, 0, "movie not found"},
    {{"save/%s.bmp", "save/%s.grp", PICTURE_ARCHIVES}, 0, 0, "picture not found"},
    {{"%s%s.bmp", "%s%s.grp", PICTURE_ARCHIVES}, 0, 1, "picture not found"},
    {{"%s%s", "%s%s", "%ssave04/%s", "%ssave05/%s", "%ssave04/%s", "%ssave03/%s", "%ssave02/%s", "%ssave/%s"},
     0,
     1,
     "file not found"},
    {{"mask/%s.bmp", "mask/%s.grp", PICTURE_ARCHIVES}, 1, 0, "rule mask not found"},
    {{"photo/%s.bmp", "photo/%s.grp", PICTURE_ARCHIVES}, 0, 0, "picture not found"},
};

#undef PICTURE_ARCHIVES
#undef ARCHIVES

const char kDiscPrompt[] = "ゲームディスクをドライブに入れてください。";
const char kSaveFolderError[] = "セーブファイルを作成できませんでした";

// Folds ASCII letters alone, whatever the locale, so bytes of double-byte characters pass
// unchanged.
unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Full-length comparison without regard to ASCII case; the second byte of a double-byte
// character is compared exactly, since it may fall in the letter range.
bool SameName(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    if (aLength != bLength) return false;
    for (std::size_t i = 0; i < aLength; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (IsSjisLeadByte(x)) {
            // A lead byte with nothing after it matches nothing, not even an identical name.
            if (x != y || i + 1 >= aLength || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (Lower(x) != Lower(y)) return false;
    }
    return true;
}

// Empty, or only separators.
bool IsRoot(const char* path) {
    // An empty path runs no iteration and counts as a root; "/home" stops at the h and does not.
    for (const char* p = path; *p; ++p)
        if (*p != '/' && *p != '\\') return false;
    return true;
}

// A folder name from "_system" must name one folder below the special folder: a
// separator, "..", nothing or nothing but dots would leave it or hang the saves off the
// special folder itself. The second byte of a double-byte character is no separator.
bool IsPlainFolderName(const char* name) {
    // The search for ".." covers the whole name, so "a..b" is refused too.
    if (!name || !*name || std::strstr(name, "..")) return false;
    bool onlyDots = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        // The second byte can have the value of a backslash, so the pair is stepped over as one.
        // Testing p[1] keeps a lead byte at the very end from carrying the loop past the
        // terminator.
        if (IsSjisLeadByte(*p) && p[1]) {
            onlyDots = false;
            ++p;
            continue;
        }
        if (*p == '/' || *p == '\\') return false;
        if (*p != '.') onlyDots = false;
    }
    return !onlyDots;
}

// Only informs the player; InitSaveFolder goes on afterwards and still sets m_saveFolder.
void SaveFolderError(const char* caption) {
    EnsureCursorVisible();
    plat::MessageBox(plat::kNoWindow, kSaveFolderError, caption, MB_OK);
}

}  // namespace

// An index past the end wraps round, so 16 gives the script row; Find refuses such a category
// instead.
const ResourceCategory& GetResourceCategory(std::uint32_t category) {
    return kCategories[category % RES_CATEGORY_COUNT];
}

// Also sends the drive search back to c:. Find does not call this, so after a failed lookup the
// result fields still hold the previous hit.
void FileLocator::ClearResult() {
    std::memset(m_resultPath, 0, sizeof m_resultPath);
    m_resultOffset = m_resultSize = m_resultSlot = 0;
    m_nextDrive = 0;
}

// The archive starts with 7 bytes: a 16-bit entry count, low byte first, one byte of name length
// and a 32-bit base. The directory follows, each entry being the name field, a 32-bit offset
// relative to the base and a 32-bit size. With a name length of 16 an entry takes 24 bytes; base
// 2407 and offset 100 give 2507. The first entry that matches wins.
std::uint32_t FileLocator::PacLookup(const char* archivePath, const char* name, std::uint32_t* outOffset,
                                     std::uint32_t* outSize, const char** damage) {
    const char* ignored = nullptr;
    const char*& why = damage ? *damage : ignored;
    why = nullptr;
    if (!archivePath || !*archivePath || !name || !*name) return 0;
    auto file = plat::Files().Open(archivePath, plat::FileMode::Read);
    if (!file) return 0;
    const std::uint64_t fileSize = file->Size();
    std::uint8_t head[7];
    // The comma expression stores the reason and then returns 0. An archive that does not open has
    // returned above without a reason, which is how callers tell absent from damaged.
    if (file->Read(head, sizeof head) != sizeof head)
        return why = "damaged archive: its header is cut short", 0;
    const std::uint32_t count = static_cast<std::uint32_t>(head[0] | head[1] << 8);
    const std::uint32_t nameLength = head[2];
    const std::uint32_t base = GetU32(head + 3);
    if (nameLength == 0) return why = "damaged archive: its names have no length", 0;
    const std::size_t nameSize = std::strlen(name);
    // The name length is one byte, so an entry is at most 263 bytes and the buffer at most 67,328.
    const std::size_t entrySize = nameLength + 8;
    // The directory is read in pieces so that a large one costs no large allocation.
    std::vector<std::uint8_t> chunk(entrySize * 256);
    std::uint32_t done = 0;
    while (done < count) {
        // A count of 600 is read as 256, 256 and 88 entries.
        std::uint32_t batch = count - done < 256 ? count - done : 256;
        const std::size_t want = batch * entrySize;
        if (file->Read(chunk.data(), want) != want)
            return why = "damaged archive: its directory is cut short", 0;
        for (std::uint32_t i = 0; i < batch; ++i) {
            const std::uint8_t* e = chunk.data() + i * entrySize;
            const char* entryName = reinterpret_cast<const char*>(e);
            // A name that fills its field has no terminator, so the length must be bounded by the
            // field.
            const std::size_t entryLength = strnlen(entryName, nameLength);
            if (!SameName(entryName, entryLength, name, nameSize)) continue;
            // Added in 64 bits so that an overflow shows: base 0xFFFFFFF0 plus 0x20 gives
            // 0x100000010, which the next test rejects, where 32 bits would wrap to 0x10. An entry
            // that ends exactly at the end of the file passes.
            const std::uint64_t offset = static_cast<std::uint64_t>(base) + GetU32(e + nameLength);
            const std::uint32_t size = GetU32(e + nameLength + 4);
            if (offset > 0xFFFFFFFFu || offset + size > fileSize)
                return why = "damaged archive: the entry runs past its end", 0;
            *outOffset = static_cast<std::uint32_t>(offset);
            *outSize = size;
            return 1;
        }
        done += batch;
    }
    return 0;
}

// Stops at the first slot that has the name and writes the result fields only then. A null prefix
// means the working folder; otherwise prefix is a drive root that already ends in a separator, so
// "d:\", folder "GAME" and "se/a.ogg" give "d:\GAME/se/a.ogg".
std::uint32_t FileLocator::TryPatterns(const char* prefix, const char* name, const ResourceCategory& c) {
    char formatted[260];
    char path[260];
    for (std::uint32_t slot = 0; slot < 8; ++slot) {
        int n = std::snprintf(formatted, sizeof formatted, c.patterns[slot], name);
        // A name too long for one pattern skips that slot, not the search: the archive patterns do
        // not contain the name and can still be looked into.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof formatted) continue;
        n = prefix ? std::snprintf(path, sizeof path, "%s%s/%s", prefix, m_discFolder, formatted)
                   : std::snprintf(path, sizeof path, "%s", formatted);
        // The result must fit the result path.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof m_resultPath) continue;
        std::uint32_t offset = 0, size = 0;
        const char* damage = nullptr;
        // For a loose file, existence is enough, and offset and size stay 0.
        if (slot < 2) {
            if (!FileExists(path)) continue;
        } else if (!PacLookup(path, name, &offset, &size, &damage)) {
            // The first damaged archive is kept and the search goes on, so a later archive can
            // still supply the name while the damage remains noted. The length test above also
            // guards this copy, as both path fields hold 64 bytes.
            if (damage && !m_damage) {
                std::memcpy(m_damagedArchive, path, static_cast<std::size_t>(n) + 1);
                m_damage = damage;
            }
            continue;
        }
        std::memcpy(m_resultPath, path, static_cast<std::size_t>(n) + 1);
        m_resultOffset = offset;
        m_resultSize = size;
        m_resultSlot = slot;
        return 1;
    }
    return 0;
}

// Tells whether the category's data is in the working folder at all, whatever the name. Find uses
// it to tell a name that is simply absent from data that is still on the disc.
bool FileLocator::LocallyPresent(std::uint32_t category, const ResourceCategory& c) {
    if (category == RES_MOVIE) return DirectoryExists("movie") != 0;
    for (int slot = 2; slot < 8; ++slot)
        if (FileExists(c.patterns[slot])) return true;
    return false;
}

std::uint32_t FileLocator::Find(const char* name, std::uint32_t category, std::uint32_t promptForDisc) {
    m_damagedArchive[0] = 0;
    m_damage = nullptr;
    if (!name || !*name || category >= RES_CATEGORY_COUNT) return 0;
    const ResourceCategory& c = kCategories[category];
    // One name cannot fill two placeholders.
    if (c.twoNames) return 0;
    if (TryPatterns(nullptr, name, c)) return 1;
    if (!m_discSearchOn || !c.disc) return 0;
    const bool local = LocallyPresent(category, c);
    char root[8];
    // Once the disc is found its answer is final: a name missing there gives 0 without a prompt.
    if (FindDiscDrive(root, sizeof root)) return TryPatterns(root, name, c);
    if (local) return 0;
    EnsureCursorVisible();
    plat::MessageBox(plat::kNoWindow, kDiscPrompt, "確認", MB_OK);
    // The box above appears whatever promptForDisc says; 1 adds up to five more tries. Those pass
    // 0, which ends the recursion at one level, but each can show the box again, so one call may
    // show it six times.
    if (promptForDisc == 1) {
        for (int i = 0; i < 5; ++i)
            if (Find(name, category, 0)) return 1;
    }
    return 0;
}

std::uint32_t FileLocator::FindAsked(const char* name, std::uint32_t category, std::uint32_t promptForDisc,
                                     std::uint32_t report) {
    const std::uint32_t found = Find(name, category, promptForDisc);
    // An empty name asks for nothing.
    if (!name || !*name || category >= RES_CATEGORY_COUNT) return found;
    if (!found && report != LOOKUP_NAMED) return 0;
    // With nothing reported as missing there is nothing to erase, so the usual hit builds no key.
    if (found && m_namedMissing.empty()) return 1;
    const std::string key = std::to_string(category) + ":" + name;
    if (found) {
        m_namedMissing.erase(key);
        return 1;
    }
    // insert tells whether the key is new, so a repeated miss is not reported again. The category
    // is part of the key, and the same name missing in two categories is reported for both.
    if (m_namedMissing.insert(key).second) plat::ReportFailure(name, kCategories[category].missing);
    return 0;
}

// Takes both or neither: when one is null or empty, the pair set before stays.
std::uint32_t FileLocator::SetDisc(const char* volumeLabel, const char* folder) {
    if (!volumeLabel || !*volumeLabel || !folder || !*folder) return 0;
    CopyCharsBounded(m_discLabel, sizeof m_discLabel, volumeLabel);
    CopyCharsBounded(m_discFolder, sizeof m_discFolder, folder);
    return 1;
}

int GetDriveInfo(const char* root, char* outLabel, std::size_t outLabelSize) {
    if (!root || !root[0]) return plat::kDriveUnknown;
    // Setting bit 0x20 turns "D" into "d". Only the first character of the root is used.
    char letter = static_cast<char>(root[0] | 0x20);
    plat::DriveInfo info;
    if (letter < 'a' || letter > 'z' || !plat::GetDrives().Drive(letter, &info)) return plat::kDriveUnknown;
    // A drive without a label leaves outLabel as it was, so callers clear it beforehand.
    if (outLabel && outLabelSize && !info.label.empty())
        CopyCharsBounded(outLabel, outLabelSize, info.label.c_str());
    return info.kind;
}

// Index 0 is c: and 23 is z:. The drive that matched is kept in m_nextDrive, so the next call
// tries it first; a miss resets the index and the call after that starts from c: again.
std::uint32_t FileLocator::FindDiscDrive(char* outRoot, std::size_t outRootSize) {
    for (std::uint32_t i = m_nextDrive; 'c' + i <= 'z'; ++i) {
        char root[4] = {static_cast<char>('c' + i), ':', '\\', 0};
        char label[256] = {};
        if (GetDriveInfo(root, label, sizeof label) != plat::kDriveCdRom) continue;
        if (std::strcmp(label, m_discLabel) != 0) continue;
        m_nextDrive = i;
        if (outRoot && outRootSize) CopyCharsBounded(outRoot, outRootSize, root);
        return 1;
    }
    m_nextDrive = 0;
    return 0;
}

// Type 0 is save/ in the working folder; 1 to 3 put brandFolder/gameFolder below a special folder.
// Bad names or an unusable special folder fall back to type 0, so this must be settled before any
// folder is made.
std::uint32_t FileLocator::InitSaveFolder(std::int32_t saveType, const char* brandFolder,
                                          const char* gameFolder) {
    // The Vista/7 rule that moves a program under "Program Files" to type 1 has no
    // counterpart here: the save folder of type 0 lies in the game folder.
    static const int kSpecialFolders[4] = {0, plat::kFolderUserData, plat::kFolderSharedData,
                                           plat::kFolderDocuments};
    // Also keeps the index into kSpecialFolders within its four entries.
    if (saveType < 0 || saveType > 3) saveType = 0;
    if (saveType != 0) {
        for (const char* name : {brandFolder, gameFolder}) {
            if (IsPlainFolderName(name)) continue;
            char shown[160];
            std::snprintf(shown, sizeof shown, "save folder name \"%s\"", name ? name : "");
            plat::ReportFailure(shown, "not a plain folder name; the game folder's save/ is used");
            saveType = 0;
            break;
        }
    }
    char base[1024] = {};
    // Without a special folder (no home, or one that cannot be made) the save folder
    // would hang off the root: the game folder's own takes its place.
    if (saveType != 0 && (!GetShellFolder(kSpecialFolders[saveType], base, sizeof base) || IsRoot(base)))
        saveType = 0;
    char folder[1024] = {};
    if (saveType == 0) {
        std::snprintf(folder, sizeof folder, "save");
        if (!DirectoryExists(folder) && !plat::Files().MakeDirectory(folder)) SaveFolderError("Data Error 2");
    } else {
        // The brand folder is made before the game folder, which lies inside it. The same buffer
        // is then extended from its terminator.
        std::snprintf(folder, sizeof folder, "%s/%s", base, brandFolder ? brandFolder : "");
        if (!DirectoryExists(folder) && !plat::Files().MakeDirectory(folder)) SaveFolderError("Data Error 1");
        const std::size_t used = std::strlen(folder);
        std::snprintf(folder + used, sizeof folder - used, "/%s", gameFolder ? gameFolder : "");
        if (!DirectoryExists(folder) && !plat::Files().MakeDirectory(folder)) SaveFolderError("Data Error 2");
    }
    // The stored path ends in a slash: type 0 gives "save/".
    std::snprintf(m_saveFolder, sizeof m_saveFolder, "%s/", folder);
    return 1;
}
