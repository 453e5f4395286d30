#pragma once
// The character viewer over the game screen (page 5): a character picture composed from
// parts (character, costume, pose, up and expression, each a list of names and file-name
// fragments chosen with a pair of arrow buttons under a caption) shown over a chosen
// background, moved and scaled by held buttons. Everything comes from the definition
// "_charaview". Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/resource/ini_file.h"

class Engine;

constexpr int kNameListNameSize = 42;      // 40 bytes used
constexpr int kNameListFragmentSize = 16;  // 14 bytes used
// A list announcing more entries than this is refused: its count comes from a file.
constexpr std::int32_t kNameListMaxEntries = 1000;
constexpr int kCharaViewLists = 6;
constexpr int kCharaViewParts = 10;
constexpr int kCharaViewFileNameSize = 64;

constexpr int CHARAVIEW_BG_SLOT = 2188;
constexpr int CHARAVIEW_CHARA_SLOT = 2189;
constexpr int CHARAVIEW_BUTTON_SLOT = 2190;
constexpr int CHARAVIEW_TEXT_SLOT = 35;

// The lists, in their order; parts 0..4 of a file name are lists 1..5.
enum CharaViewList : int {
    CV_BACKGROUND = 0,
    CV_CHARACTER = 1,
    CV_COSTUME = 2,
    CV_POSE = 3,
    CV_UP = 4,
    CV_EXPRESSION = 5,
};

// Codes of the viewer's buttons; group 0 is the first (previous) arrow, 1 the second.
constexpr std::uint32_t UI_CODE_CV_BACKGROUND = 0x910110;
constexpr std::uint32_t UI_CODE_CV_CHARACTER = 0x910120;
constexpr std::uint32_t UI_CODE_CV_HIDE = 0x910130;
constexpr std::uint32_t UI_CODE_CV_END = 0x910140;
constexpr std::uint32_t UI_CODE_CV_MOVE_X = 0x910150;
constexpr std::uint32_t UI_CODE_CV_MOVE_Y = 0x910160;
constexpr std::uint32_t UI_CODE_CV_SCALE = 0x910170;
constexpr std::uint32_t UI_CODE_CV_INIT = 0x910180;
constexpr std::uint32_t UI_CODE_CV_COSTUME = 0x910190;
constexpr std::uint32_t UI_CODE_CV_POSE = 0x9101a0;
constexpr std::uint32_t UI_CODE_CV_UP = 0x9101b0;
constexpr std::uint32_t UI_CODE_CV_EXPRESSION = 0x9101c0;

struct NameListEntry {
    char name[kNameListNameSize];
    char fragment[kNameListFragmentSize];
};

// One list of choices: display names and file-name fragments, and where its caption goes.
class NameList {
public:
    NameList() = default;
    virtual ~NameList() = default;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    // 0 for n < 1 or above kNameListMaxEntries; else n empty entries.
    std::uint32_t Alloc(std::int32_t n);
    void Free();
    // 0 for an index outside the list; longer texts are cut, never inside a character.
    std::uint32_t SetName(std::int32_t i, const char* text) { return SetText(i, text, true); }
    std::uint32_t SetFragment(std::int32_t i, const char* text) { return SetText(i, text, false); }
    // Entry i from field i of the comma-separated list. 0 without entries.
    std::uint32_t SetNames(const char* list) { return SetTexts(list, true); }
    std::uint32_t SetFragments(const char* list) { return SetTexts(list, false); }
    // 0 when either text is missing or empty (the list is then unchanged).
    std::uint32_t Load(std::int32_t n, const char* names, const char* fragments);
    // Entry i, or null outside the list.
    const NameListEntry* At(std::int32_t i) const;

    std::unique_ptr<NameListEntry[]> m_entries;
    std::int32_t m_count = 0;
    std::int16_t m_captionX = 0;
    std::int16_t m_captionY = 0;
    std::int16_t m_captionOffsetX = 0;
    std::int16_t m_captionOffsetY = 0;

private:
    std::uint32_t SetText(std::int32_t i, const char* text, bool name);
    std::uint32_t SetTexts(const char* list, bool name);
};

class CharaViewData {
public:
    CharaViewData() = default;
    virtual ~CharaViewData() = default;
    CharaViewData(const CharaViewData&) = delete;
    CharaViewData& operator=(const CharaViewData&) = delete;

    void Reset();
    // The backgrounds and characters; 0 when the definition lacks what the viewer needs.
    std::uint32_t LoadDefinitions();
    // The current character's costumes, poses, ups, expressions and file-name order. 1.
    std::uint32_t LoadCharacter();
    std::uint32_t LoadExpressions();

    // n = +1 or -1 (0 only brings the index back into the list). 1 when the index moved;
    // 0 for an empty list or n = 0.
    std::uint32_t Step(int list, std::int32_t n);
    std::uint32_t StepBackground(std::int32_t n) { return Step(CV_BACKGROUND, n); }
    std::uint32_t StepCharacter(std::int32_t n);
    std::uint32_t StepCostume(std::int32_t n) { return Step(CV_COSTUME, n); }
    std::uint32_t StepPose(std::int32_t n);
    std::uint32_t StepUp(std::int32_t n) { return Step(CV_UP, n); }
    std::uint32_t StepExpression(std::int32_t n) { return Step(CV_EXPRESSION, n); }

    // The current entry of a list; 0 (out untouched) when the list is empty.
    const NameListEntry* Current(int list) const;
    std::uint32_t GetName(int list, char* out, std::size_t size) const;
    std::uint32_t GetBackgroundFile(char* out, std::size_t size) const;
    // The fragments of the current entries in the character's part order. 0 (out
    // untouched) without character, costume or expression entries, or when the name
    // does not fit in size - 1 bytes.
    std::uint32_t ComposeFileName(char* out, std::size_t size) const;

    NameList m_lists[kCharaViewLists];
    std::int32_t m_index[kCharaViewLists] = {};
    std::int32_t m_fontSize = 24;
    // Part-table index of each file-name part; -1 for a field that names no part.
    std::int32_t m_partOrder[kCharaViewParts] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::int32_t m_partCount = 5;
    std::uint32_t m_hidden = 0;
    std::uint32_t m_heldCode = 0;  // 0, 1, 2 move x; 11, 12 move y; 21, 22 scale
    std::uint32_t m_centreNext = 1;
    IniFile m_ini;
};

namespace CharaViewScreen {

// 1 opened; 0 when "_charaview" or what it must hold is missing (nothing changes then).
std::uint32_t Open(Engine& engine);
void BuildButtons(Engine& engine);
// The background and the composed picture for the current choices, the captions when
// either changed. 1.
std::uint32_t Refresh(Engine& engine);
// 1 when a caption was drawn.
std::uint32_t DrawCaptions(Engine& engine);
std::uint32_t PictureExists(Engine& engine);
// Moves and scales the picture (page 5's sprite 0) within its limits; reset puts it
// back at the origin at scale 1. 1.
std::uint32_t MoveSprite(Engine& engine, std::int32_t dx, std::int32_t dy, float ds, std::uint32_t reset);
// The step of page 5 in state 309: held moves, the release, a click that shows the
// hidden controls again.
void StepView(Engine& engine, std::uint32_t clicked);
// What the viewer's buttons do; 0 for a code that is not the viewer's.
std::uint32_t HandleButton(Engine& engine, std::uint32_t code, std::uint16_t group);

}  // namespace CharaViewScreen
