#pragma once
// Resolves a resource name and one of the 16 categories to a loose file or an entry of
// a .pac archive, as (path, offset, size, slot); falls back to the game disc when so
// configured; chooses and creates the save folder. Main thread only.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// Resource categories.
enum ResourceCategoryId : std::uint32_t {
    RES_SCRIPT = 0,
    RES_PICTURE = 1,
    RES_CHARACTER = 2,
    RES_SYSTEM = 3,
    RES_EFFECT = 4,
    RES_EFFECT2 = 5,
    RES_VOICE = 6,
    RES_SE = 7,
    RES_SSE = 8,
    RES_MUSIC = 9,
    RES_MOVIE = 10,
    RES_SAVE_PICTURE = 11,
    RES_PICTURE_PATH = 12,
    RES_SAVE_FILE = 13,
    RES_MASK = 14,
    RES_PHOTO = 15,
    RES_CATEGORY_COUNT = 16,
};

struct ResourceCategory {
    const char* patterns[8];  // 0-1 loose files, 2-7 archives, formatted with the name
    std::uint32_t disc;       // 1: the disc fallback applies
    std::uint32_t twoNames;   // 1: the patterns want two names; refused by Find
    const char* missing;      // the reason named on stderr for a name that is not found
};

// Whether a name that is not found is named on stderr.
enum LookupReport : std::uint32_t {
    LOOKUP_TRY = 0,    // the engine only tries the name: its absence is a normal path
    LOOKUP_NAMED = 1,  // the game asked for it by name: its absence is a fault of the game folder
};

const ResourceCategory& GetResourceCategory(std::uint32_t category);

class FileLocator {
public:
    FileLocator() = default;
    virtual ~FileLocator() = default;

    // 1 found (result fields set), 0 not found.
    std::uint32_t Find(const char* name, std::uint32_t category, std::uint32_t promptForDisc);
    // Find; a name asked for with LOOKUP_NAMED that is not there gets one line on stderr,
    // "NAME: picture not found" (voice, sound, music... by the category). A name once
    // named stays silent until it has been found, so a name asked for every frame, or
    // scene after scene, makes one line.
    std::uint32_t FindAsked(const char* name, std::uint32_t category, std::uint32_t promptForDisc,
                            std::uint32_t report);
    // 1 and the entry's absolute offset and size; 0 for a missing, damaged or truncated
    // archive or a missing name. For an archive that is there but damaged, *damage (when
    // given) says how; it is null otherwise.
    static std::uint32_t PacLookup(const char* archivePath, const char* name, std::uint32_t* outOffset,
                                   std::uint32_t* outSize, const char** damage = nullptr);
    void ClearResult();
    std::uint32_t SetDisc(const char* volumeLabel, const char* folder);
    void EnableDiscSearch(std::uint32_t on) { m_discSearchOn = on; }
    // 1 and the root ("d:\") of the next CD-ROM drive whose label is the game disc's.
    std::uint32_t FindDiscDrive(char* outRoot, std::size_t outRootSize);
    std::uint32_t InitSaveFolder(std::int32_t saveType, const char* brandFolder, const char* gameFolder);

    char m_resultPath[64] = {};
    std::uint32_t m_resultOffset = 0;
    std::uint32_t m_resultSize = 0;
    std::uint32_t m_resultSlot = 0;
    std::uint32_t m_discSearchOn = 0;
    std::uint32_t m_nextDrive = 0;
    char m_discLabel[16] = {};
    char m_discFolder[16] = {};
    char m_saveFolder[1024] = {};
    // The first damaged archive the last Find looked into, and how it is damaged; empty
    // and null when there was none.
    char m_damagedArchive[64] = {};
    const char* m_damage = nullptr;
    // The names FindAsked has named as missing, by category ("7:se_gate").
    std::set<std::string> m_namedMissing;

private:
    std::uint32_t TryPatterns(const char* prefix, const char* name, const ResourceCategory& c);
    bool LocallyPresent(std::uint32_t category, const ResourceCategory& c);
};

// Drive kind code (0 unknown, 1 fixed, 2 CD-ROM, 3 removable, 4 RAM disk, 5 remote) of
// a root such as "d:\"; the volume label is copied when it can be read.
int GetDriveInfo(const char* root, char* outLabel, std::size_t outLabelSize);
