/*
 * Runs a character viewer on the extra page: it reads a definition file, places the buttons and
 * shows a background with one character picture that can be exchanged, moved and scaled.
 * CharaViewData keeps a name list and a current index for each choice. HandleButton finds a
 * button's action in a table; most actions step an index and call Refresh, which composes a file
 * name from the selected entries and loads a picture when that name differs from the one stored in
 * the page. Move and scale buttons just record a held code, which StepView turns into motion. Open
 * has to run first, since it creates the text slot and caption positions that Refresh draws with.
 */
#include "screens/chara_view.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/debug.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

const char kMainSection[] = "CHARAVIEW";
const char kCaptionFace[] = "ＭＳ ゴシック";
// Characters taken into an entry's name and fragment; SetText adds 1 to each for the terminating
// zero.
constexpr int kNameUsed = 40;
constexpr int kFragmentUsed = 14;
constexpr int kListKeyFields = 19;
// The y that Centre always sets; just the x depends on the picture's size.
constexpr float kCentreY = -100.0f;
// Keys of the background list may skip numbers; this many missing numbers end the search.
constexpr std::int32_t kMissingKeyLimit = 100;

// The order is fixed: position p stands for list p + 1, which is how ComposeFileName finds the
// list of a part. A name moved here would take its text from another list.
const char* const kPartNames[5] = {"CharaName", "CharaCostume", "CharaPose", "CharaUp", "CharaExpression"};

// The three lists that each character loads, with their keys.
struct CharacterListKeys {
    int list;
    const char* countKey;
    const char* nameKey;
    const char* fragmentKey;
};

const CharacterListKeys kCharacterLists[] = {
    {CV_COSTUME, "CharaCostume", "CharaCostumeName", "CharaCostumeList"},
    {CV_POSE, "CharaPose", "CharaPoseName", "CharaPoseList"},
    {CV_UP, "CharaUp", "CharaUpName", "CharaUpList"},
};

// Folds A to Z and nothing else, byte by byte, so no locale takes part. Refresh relies on it to
// tell whether a picture has to be loaded again.
bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

void CharacterSection(std::int32_t character, char* out, std::size_t size) {
    // Indexes count from 0 and sections from 1: character 0 reads CHARA01, character 11 reads
    // CHARA12.
    std::snprintf(out, size, "CHARA%02d", static_cast<int>(character + 1));
}

// Field 0 of a list key, the entry count; 0 when the key is missing.
std::int32_t KeyCount(IniFile& ini, const char* section, const char* key) {
    char value[1024];
    if (!ini.GetString(section, key, value, sizeof value)) return 0;
    std::int32_t n = 0;
    GetFieldInt(value, 0, ',', &n);
    return n;
}

// All fields of a key as integers (missing fields 0); false when the key is missing.
bool KeyFields(IniFile& ini, const char* section, const char* key, std::int32_t* out, int n) {
    char value[1024];
    // When the key is missing, out is left unset, so a caller has to return before it reads a
    // field.
    if (!ini.GetString(section, key, value, sizeof value)) return false;
    for (int i = 0; i < n; ++i) {
        out[i] = 0;
        GetFieldInt(value, i, ',', &out[i]);
    }
    return true;
}

// Positions and steps come from a file: their sums are kept inside the 32-bit range.
int ToInt(std::int64_t v) {
    // The sum is made in 64 bits and cut to the nearest bound: 2147483647 + 10 gives 2147483647
    // instead of an overflow.
    return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
std::int32_t Sum(std::int64_t a, std::int64_t b) { return ToInt(a + b); }

SystemScreen& Page(Engine& e) { return e.m_pages[EXTRA_PAGE]; }
GraphicObject& Picture(Engine& e) { return Page(e).m_sprites[0]; }
const Texture& Slot(const Engine& e, int slot) { return e.m_graphics.m_imageSlots[slot]; }

// Uses the unscaled width of the picture now in the slot, so the picture must be loaded first.
// Screen 1280 and picture 600 give x = 340; a picture wider than the screen gets a negative x and
// hangs over both sides equally.
void Centre(Engine& e) {
    const auto w = static_cast<std::int32_t>(e.m_gameSize.width);
    const auto pw = static_cast<std::int32_t>(Slot(e, CHARAVIEW_CHARA_SLOT).m_imageWidth);
    Picture(e).SetPosition(static_cast<float>((w - pw) / 2), kCentreY, 0.0f);
}

// f holds six fields in the order in which Add takes them. group comes back in HandleButton, where
// 0 means a step back and another value a step forward.
void AddButton(Engine& e, const std::int32_t* f, std::uint16_t kind, std::uint8_t hit, std::uint16_t group,
               std::uint32_t code) {
    ButtonList& list = e.m_buttonList;
    list.ResetCurrent();
    list.Add(f[0], f[1], f[2], f[3], f[4], f[5], kind, STRIP_VERTICAL, hit, CHARAVIEW_BUTTON_SLOT, group,
             code, EXTRA_PAGE, nullptr, 1);
}

// A list's caption plate and its two arrows.
void AddListButtons(Engine& e, NameList& list, const char* section, const char* key, std::uint32_t code) {
    // Field 0 is the entry count, 1 to 6 describe the plate, 7 and 8 shift the caption, 9 to 14
    // describe the first arrow with its place relative to the plate, and 15 to 18 are the steps
    // from the first arrow to the second, on the screen and in the strip.
    std::int32_t f[kListKeyFields];
    if (!KeyFields(e.m_charaView.m_ini, section, key, f, kListKeyFields) || f[0] == 0) return;
    // The caption's anchor is the middle of the plate: x 100 and width 200 give 200. DrawCaptions
    // later centres the text on it, so these values must be set before captions are drawn.
    list.m_captionX = static_cast<std::int16_t>(Sum(f[1], f[5] >> 1));
    list.m_captionY = static_cast<std::int16_t>(Sum(f[2], f[6] >> 1));
    list.m_captionOffsetX = static_cast<std::int16_t>(f[7]);
    list.m_captionOffsetY = static_cast<std::int16_t>(f[8]);
    AddButton(e, f + 1, BUTTON_PICTURE, HIT_NONE, 100, code);
    const std::int32_t first[6] = {Sum(f[1], f[9]), Sum(f[2], f[10]), f[11], f[12], f[13], f[14]};
    // Each place builds on the one before. With the plate at x 100, f[9] = -30 and f[15] = 260,
    // the first arrow stands at 70 and the second at 330; both have the same size.
    const std::int32_t second[6] = {
        Sum(first[0], f[15]), Sum(first[1], f[16]), Sum(f[11], f[17]), Sum(f[12], f[18]), f[13], f[14]};
    AddButton(e, first, SW_ONE, HIT_RECT, 0, code);
    AddButton(e, second, SW_ONE, HIT_RECT, 1, code);
}

// One button from six fields, or two when the key carries the step to the second.
void AddCommandButtons(Engine& e, const char* key, std::uint32_t code, bool pair) {
    std::int32_t f[10];
    // A key that is absent from the definition file means no button, not an error.
    if (!KeyFields(e.m_charaView.m_ini, kMainSection, key, f, 10)) return;
    AddButton(e, f, SW_ONE, HIT_RECT, 0, code);
    if (!pair) return;
    const std::int32_t second[6] = {
        Sum(f[0], f[6]), Sum(f[1], f[7]), Sum(f[2], f[8]), Sum(f[3], f[9]), f[4], f[5]};
    AddButton(e, second, SW_ONE, HIT_RECT, 1, code);
}

// The picture that could not be found: the first of pose, expression, costume and up
// that is not the first entry goes back to it. 0 when nothing was left to change.
bool FallBack(CharaViewData& d) {
    // One choice is given up per call, so that Refresh can try the new name before it gives up the
    // next. Entry 0 of each list is the last resort.
    for (int list : {CV_POSE, CV_EXPRESSION, CV_COSTUME, CV_UP}) {
        if (d.m_index[list] > 0) {
            d.m_index[list] = 0;
            return true;
        }
    }
    return false;
}

// Buttons and captions go together; the pictures stay. StepView calls this with 0 at the next
// click to bring them back.
void SetHidden(Engine& e, std::uint32_t hidden) {
    SystemScreen& p = Page(e);
    e.m_charaView.m_hidden = hidden;
    p.m_drawButtons = hidden ? 0 : 1;
    p.m_textUsed[0] = hidden ? 0 : 1;
}

// A pose search turns once through the list at most: no pose may have a picture.
void SearchPose(Engine& e, std::int32_t direction) {
    CharaViewData& d = e.m_charaView;
    // Poses without a picture are skipped. With 3 poses, standing at 1 and going forward, it tries
    // 2, 0 and 1, so a fruitless search ends on the pose where it began. An empty list makes no
    // try and goes straight to Refresh.
    for (std::int32_t tries = d.m_lists[CV_POSE].m_count; tries > 0; --tries) {
        if (!d.StepPose(direction)) return;
        if (CharaViewScreen::PictureExists(e)) {
            CharaViewScreen::Refresh(e);
            return;
        }
    }
    CharaViewScreen::Refresh(e);
}

using ViewAction = void (*)(Engine& e, std::int32_t n);

struct ViewButton {
    std::uint32_t code;
    ViewAction action;  // n: -1 for the first button, +1 for the second
};

// The step is a template argument, so each list gets a plain function that fits ViewAction. A step
// that returns 0, as for an empty list, leaves the screen alone.
template <std::uint32_t (CharaViewData::*StepList)(std::int32_t)>
void StepAndRefresh(Engine& e, std::int32_t n) {
    if ((e.m_charaView.*StepList)(n)) CharaViewScreen::Refresh(e);
}

// The click moves nothing itself: it stores a code from kHeldMoves, and StepView repeats that move
// until the left mouse button is up.
template <std::uint32_t First, std::uint32_t Second>
void Hold(Engine& e, std::int32_t n) {
    e.m_charaView.m_heldCode = n < 0 ? First : Second;
}

const ViewButton kViewButtons[] = {
    {UI_CODE_CV_BACKGROUND, StepAndRefresh<&CharaViewData::StepBackground>},
    {UI_CODE_CV_CHARACTER, StepAndRefresh<&CharaViewData::StepCharacter>},
    {UI_CODE_CV_HIDE, [](Engine& e, std::int32_t) { SetHidden(e, 1); }},
    {UI_CODE_CV_END,
     [](Engine& e, std::int32_t) {
         // Closing is left to the page: this just switches it to the state it keeps for a cancel.
         SystemScreen& p = Page(e);
         p.m_state = p.m_cancelState;
         e.m_charaView.m_hidden = 0;
     }},
    {UI_CODE_CV_MOVE_X, Hold<1, 2>},
    {UI_CODE_CV_MOVE_Y, Hold<11, 12>},
    {UI_CODE_CV_SCALE, Hold<21, 22>},
    {UI_CODE_CV_INIT,
     [](Engine& e, std::int32_t) {
         // With reset set, the steps and the 0.01 are ignored. Centre has to follow, because the
         // reset puts the picture at 0, 0.
         CharaViewScreen::MoveSprite(e, 0, 0, 0.01f, 1);
         Centre(e);
     }},
    {UI_CODE_CV_COSTUME, StepAndRefresh<&CharaViewData::StepCostume>},
    {UI_CODE_CV_POSE, SearchPose},
    {UI_CODE_CV_UP, StepAndRefresh<&CharaViewData::StepUp>},
    {UI_CODE_CV_EXPRESSION, StepAndRefresh<&CharaViewData::StepExpression>},
};

// What a held button does in each frame: (dx, dy, ds).
struct HeldMove {
    std::uint32_t code;
    std::int32_t dx, dy;
    float ds;
};

// The codes must match those given to Hold above. Each entry is the change for one StepView call:
// 4 pixels, or 0.02 of scale, so growing from 1.0 to 2.0 takes about 50 calls.
const HeldMove kHeldMoves[] = {
    {1, -4, 0, 0.0f}, {2, 4, 0, 0.0f},    {11, 0, -4, 0.0f},
    {12, 0, 4, 0.0f}, {21, 0, 0, -0.02f}, {22, 0, 0, 0.02f},
};

// picture is the size after scaling. An enlarged picture may go further out, by two thirds of its
// size: screen 1280 and a 600 pixel picture at scale 1.5 (900) give a limit of 1880 either way,
// while at scale 1.0 or less the limit is 1280.
float ClampedPosition(float p, std::int32_t step, float scale, float screen, float picture) {
    const float limit = scale <= 1.0f ? screen : screen + picture * 0.6666667f;
    p += static_cast<float>(step);
    return p < -limit ? -limit : p > limit ? limit : p;
}

}  // namespace

std::uint32_t NameList::Alloc(std::int32_t n) {
    // A count out of range is refused before Free, so the old entries survive it. A failed
    // allocation, in contrast, leaves the list empty with count 0.
    if (n < 1 || n > kNameListMaxEntries) return 0;
    Free();
    // The trailing parentheses zero the entries, so a name or fragment that is never set reads as
    // an empty string.
    m_entries.reset(new (std::nothrow) NameListEntry[static_cast<std::size_t>(n)]());
    if (!m_entries) return 0;
    m_count = n;
    return 1;
}

void NameList::Free() {
    m_entries.reset();
    m_count = 0;
}

std::uint32_t NameList::SetText(std::int32_t i, const char* text, bool name) {
    if (!m_entries || i < 0 || i >= m_count || !text) return 0;
    if (name)
        CopyCharsBounded(m_entries[i].name, kNameUsed + 1, text);
    else
        CopyCharsBounded(m_entries[i].fragment, kFragmentUsed + 1, text);
    return 1;
}

// The list's own count decides how many fields are taken; further fields in the text are ignored.
std::uint32_t NameList::SetTexts(const char* list, bool name) {
    if (!m_entries || !list) return 0;
    for (std::int32_t i = 0; i < m_count; ++i) {
        char field[128];
        GetField(list, i, ',', field, sizeof field);
        SetText(i, field, name);
    }
    return 1;
}

std::uint32_t NameList::Load(std::int32_t n, const char* names, const char* fragments) {
    // An empty text refuses the whole list. LoadCharacter and LoadExpressions use this: they pass
    // an empty string for a missing key, and the list they have just freed stays empty.
    if (!names || !names[0] || !fragments || !fragments[0]) return 0;
    if (!Alloc(n)) return 0;
    SetNames(names);
    SetFragments(fragments);
    return 1;
}

const NameListEntry* NameList::At(std::int32_t i) const {
    // Null covers an empty list and an index outside it, so the readers below need no range check
    // of their own.
    return m_entries && i >= 0 && i < m_count ? &m_entries[i] : nullptr;
}

void CharaViewData::Reset() {
    for (int i = 0; i < kCharaViewLists; ++i) {
        m_lists[i].Free();
        m_index[i] = 0;
    }
    m_centreNext = 1;
    m_fontSize = 24;
    m_ini = IniFile{};
    // The default order of a file name's parts is that of kPartNames; a character's CharaFileList
    // replaces it.
    for (int j = 0; j < kCharaViewParts; ++j) m_partOrder[j] = j;
    m_partCount = 5;
}

// Needs m_ini to be open already. A background count of 0 is accepted, but without characters
// there is nothing to view, so those failures drop everything read so far, the open definition
// included.
std::uint32_t CharaViewData::LoadDefinitions() {
    IniFile& ini = m_ini;
    char value[1024];
    // 1-2.
    if (!ini.GetString(kMainSection, "BGStat", value, sizeof value)) return 0;
    std::int32_t n = 0;
    GetFieldInt(value, 0, ',', &n);
    NameList& bg = m_lists[CV_BACKGROUND];
    if (n != 0 && bg.Alloc(n)) {
        // missing counts all gaps together, not gaps in a row. With n = 3 and keys BG01, BG02 and
        // BG05, the loop passes two gaps and fills entries 0, 1 and 2. Without the limit, a count
        // higher than the number of keys would never let it end.
        std::int32_t filled = 0, missing = 0;
        for (std::int32_t k = 1; filled < n && missing < kMissingKeyLimit; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "BG%02d", static_cast<int>(k));
            if (!ini.GetString("BG", key, value, sizeof value)) {
                ++missing;
                continue;
            }
            char field[32];
            GetField(value, 0, ',', field, sizeof field);
            bg.SetFragment(filled, field);
            GetField(value, 1, ',', field, sizeof field);
            bg.SetName(filled, field);
            ++filled;
        }
        // Fewer keys than announced: the list holds those that are there.
        if (filled == 0)
            bg.Free();
        else
            bg.m_count = filled;
    }
    // 3.
    NameList& chars = m_lists[CV_CHARACTER];
    if (!ini.GetString(kMainSection, "CharaStat", value, sizeof value)) {
        Reset();
        return 0;
    }
    n = 0;
    GetFieldInt(value, 0, ',', &n);
    if (n == 0 || !chars.Alloc(n)) {
        Reset();
        return 0;
    }
    // 4.
    if (!ini.GetString(kMainSection, "CharaName", value, sizeof value)) {
        Reset();
        return 0;
    }
    chars.SetNames(value);
    // 5.
    for (std::int32_t i = 0; i < chars.m_count; ++i) {
        char section[16];
        CharacterSection(i, section, sizeof section);
        // The character's fragment is the whole value of the key in its own section, while the
        // names shown to the player come from the comma list of the same key in the main section.
        if (ini.GetString(section, "CharaName", value, sizeof value)) chars.SetFragment(i, value);
    }
    // 6.
    std::int32_t size = 0;
    // The size is optional; without the key the 24 from Reset stays.
    if (ini.GetInt(kMainSection, "FontSize", &size)) m_fontSize = size;
    return 1;
}

std::uint32_t CharaViewData::LoadCharacter() {
    IniFile& ini = m_ini;
    char section[16];
    CharacterSection(m_index[CV_CHARACTER], section, sizeof section);
    char value[1024];
    // 1.
    if (ini.GetString(section, "CharaFileList", value, sizeof value)) {
        // Fields are one more than commas. Those beyond kCharaViewParts are dropped, which keeps
        // m_partOrder and the name buffer in ComposeFileName within bounds.
        const int fields = CountChar(value, ',') + 1;
        m_partCount = fields < kCharaViewParts ? fields : kCharaViewParts;
        for (int j = 0; j < m_partCount; ++j) {
            char field[128];
            GetField(value, j, ',', field, sizeof field);
            // "CharaName,CharaPose,CharaCostume" gives the order 0, 2, 1. A field that matches no
            // part name stays -1 and adds nothing to the file name.
            m_partOrder[j] = -1;
            for (int p = 0; p < 5; ++p)
                if (EqualNoCase(field, kPartNames[p])) m_partOrder[j] = p;
        }
    }
    // 2. A list the character lacks is empty, never the former character's.
    for (const CharacterListKeys& k : kCharacterLists) {
        NameList& list = m_lists[k.list];
        list.Free();
        const std::int32_t n = KeyCount(ini, section, k.countKey);
        if (n == 0) continue;
        char names[1024], fragments[1024];
        if (!ini.GetString(section, k.nameKey, names, sizeof names)) names[0] = 0;
        if (!ini.GetString(section, k.fragmentKey, fragments, sizeof fragments)) fragments[0] = 0;
        list.Load(n, names, fragments);
    }
    // 3.
    return LoadExpressions();
}

// Expressions belong to a pose, so this must run again whenever the pose changes. Pose index 1
// reads CharaExpressionP02 and its Name and List keys. A pose without expressions leaves the list
// empty and still counts as success.
std::uint32_t CharaViewData::LoadExpressions() {
    IniFile& ini = m_ini;
    char section[16];
    CharacterSection(m_index[CV_CHARACTER], section, sizeof section);
    NameList& list = m_lists[CV_EXPRESSION];
    list.Free();
    const int pose = static_cast<int>(m_index[CV_POSE] + 1);
    char key[48];
    std::snprintf(key, sizeof key, "CharaExpressionP%02d", pose);
    const std::int32_t n = KeyCount(ini, section, key);
    if (n == 0) return 1;
    char names[1024], fragments[1024];
    std::snprintf(key, sizeof key, "CharaExpressionNameP%02d", pose);
    if (!ini.GetString(section, key, names, sizeof names)) names[0] = 0;
    std::snprintf(key, sizeof key, "CharaExpressionListP%02d", pose);
    if (!ini.GetString(section, key, fragments, sizeof fragments)) fragments[0] = 0;
    list.Load(n, names, fragments);
    return 1;
}

// Wraps at both ends: with 4 entries, 3 + 1 gives 0 and 0 - 1 gives 3. A step of 0 is useful too:
// it returns 0 but sets an index that lies beyond a shortened list back to 0. An empty list leaves
// the index as it is.
std::uint32_t CharaViewData::Step(int list, std::int32_t n) {
    const std::int32_t count = m_lists[list].m_count;
    if (count <= 0) return 0;
    std::int32_t i = m_index[list] + n;
    if (i < 0) i = count - 1;
    if (i >= count) i = 0;
    m_index[list] = i;
    return n != 0 ? 1 : 0;
}

std::uint32_t CharaViewData::StepCharacter(std::int32_t n) {
    if (!Step(CV_CHARACTER, n)) return 0;
    // The indexes go back to 0 before the lists are loaded, since the pose index decides which
    // expression keys are read.
    for (int list : {CV_COSTUME, CV_POSE, CV_UP, CV_EXPRESSION}) m_index[list] = 0;
    LoadCharacter();
    LoadExpressions();
    m_hidden = 0;
    m_heldCode = 0;
    // The next picture that loads is centred again. After a change of costume or pose the flag
    // stays clear and the picture keeps the place the player gave it.
    m_centreNext = 1;
    return 1;
}

std::uint32_t CharaViewData::StepPose(std::int32_t n) {
    if (!Step(CV_POSE, n)) return 0;
    // The new pose's expressions have to be in the list before the index is checked against them.
    LoadExpressions();
    StepUp(0);
    StepExpression(0);
    return 1;
}

const NameListEntry* CharaViewData::Current(int list) const { return m_lists[list].At(m_index[list]); }

// out is not written when there is no entry, so a caller that goes on regardless has to preset it,
// as Refresh does for the background.
std::uint32_t CharaViewData::GetName(int list, char* out, std::size_t size) const {
    const NameListEntry* entry = Current(list);
    if (!entry) return 0;
    CopyCharsBounded(out, size, entry->name);
    return 1;
}

std::uint32_t CharaViewData::GetBackgroundFile(char* out, std::size_t size) const {
    const NameListEntry* entry = Current(CV_BACKGROUND);
    if (!entry) return 0;
    CopyCharsBounded(out, size, entry->fragment);
    return 1;
}

std::uint32_t CharaViewData::ComposeFileName(char* out, std::size_t size) const {
    // A file name needs a character, a costume and an expression. Pose and up may be empty lists
    // and are then left out of the name.
    for (int list : {CV_CHARACTER, CV_COSTUME, CV_EXPRESSION})
        if (m_lists[list].m_count <= 0) return 0;
    // Holds every part at its full length. The zero fill also supplies the terminating zero that
    // is copied as byte length + 1.
    char name[kCharaViewParts * kNameListFragmentSize + 1] = {};
    std::size_t length = 0;
    for (int j = 0; j < m_partCount; ++j) {
        const int part = m_partOrder[j];
        // Fragments are joined in m_partOrder without a separator: order 0, 1, 4 with fragments
        // "aya_", "a" and "03" gives "aya_a03".
        const NameListEntry* entry = part >= 0 && part < 5 ? Current(part + 1) : nullptr;
        if (!entry) continue;
        const std::size_t n = strnlen(entry->fragment, sizeof entry->fragment);
        std::memcpy(name + length, entry->fragment, n);
        length += n;
    }
    // A name that its buffer cannot hold names no picture.
    if (length + 1 > size) return 0;
    std::memcpy(out, name, length + 1);
    return 1;
}

namespace CharaViewScreen {

// The order matters: definitions give the font size for the text slot, the slot must exist before
// Refresh draws into it, and BuildButtons sets the caption positions that Refresh uses. A return
// of 0 comes before TakeOver, so the viewer has not taken over the screen.
std::uint32_t Open(Engine& e) {
    CharaViewData& d = e.m_charaView;
    SystemScreen& p = Page(e);
    ButtonList& list = e.m_buttonList;
    // 1.
    d.Reset();
    p.BeginOpen(e, PAGE_SERVES_EXTRA, PAGE_STATE_CHARA_VIEW, PAGE_STATE_CLOSE);
    p.m_drawButtons = 0;
    p.m_secondRange.first = static_cast<std::uint32_t>(list.InUse());
    // 2.
    if (!e.m_locator.Find("_charaview", RES_SCRIPT, 1))
        return plat::ReportFailure("_charaview", "definition file not found; no character viewer"), 0;
    d.m_ini.Open(e.m_locator.m_resultPath, e.m_locator.m_resultOffset, e.m_locator.m_resultSize);
    // 3.
    if (!d.LoadDefinitions()) return 0;
    d.LoadCharacter();
    // 4.
    p.m_firstPictureSlot = CHARAVIEW_BG_SLOT;
    p.m_buttonPictureSlot = CHARAVIEW_CHARA_SLOT;
    p.m_firstTextSlot = CHARAVIEW_TEXT_SLOT;
    GraphicsSystem& g = e.m_graphics;
    g.CreateTextSlot(CHARAVIEW_TEXT_SLOT, e.m_gameSize.width, e.m_gameSize.height, plat::GPU_FMT_A8R8G8B8,
                     plat::GPU_POOL_MANAGED);
    TextTexture& text = g.m_textSlots[CHARAVIEW_TEXT_SLOT];
    text.Setup(e.m_window.m_window, kCaptionFace, d.m_fontSize, 0, 0);
    text.Fill(0, 0, 0, 0);
    // 5.
    BuildButtons(e);
    Refresh(e);
    LoadImageToSlot(e, "sys_charaview_button", CHARAVIEW_BUTTON_SLOT, RES_SYSTEM);
    // 6.
    p.m_fade.SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    p.m_shown = 1;
    // Read after Refresh, which loads the picture whose size is needed here.
    const Texture& picture = Slot(e, CHARAVIEW_CHARA_SLOT);
    Picture(e).SetSourceRect(0, 0, static_cast<std::int32_t>(picture.m_imageWidth),
                             static_cast<std::int32_t>(picture.m_imageHeight));
    p.m_spriteUsed[0] = 1;
    // 7. No fade and no opening sound.
    p.m_state = PAGE_STATE_SHOWN;
    p.TakeOver(e, EXTRA_PAGE, UI_SUBMODE_EXTRA, nullptr);
    return 1;
}

// Cutting the list back first lets this run again without doubling the buttons. The layout of
// costume, pose, up and expression comes from the section of the character selected at the time of
// the call.
void BuildButtons(Engine& e) {
    CharaViewData& d = e.m_charaView;
    SystemScreen& p = Page(e);
    ButtonList& list = e.m_buttonList;
    // 1.
    list.CutBack(static_cast<std::int32_t>(p.m_savedButtonCount));
    // 2.
    char section[16];
    CharacterSection(d.m_index[CV_CHARACTER], section, sizeof section);
    AddListButtons(e, d.m_lists[CV_BACKGROUND], kMainSection, "BGStat", UI_CODE_CV_BACKGROUND);
    AddListButtons(e, d.m_lists[CV_CHARACTER], kMainSection, "CharaStat", UI_CODE_CV_CHARACTER);
    AddListButtons(e, d.m_lists[CV_COSTUME], section, "CharaCostume", UI_CODE_CV_COSTUME);
    AddListButtons(e, d.m_lists[CV_POSE], section, "CharaPose", UI_CODE_CV_POSE);
    AddListButtons(e, d.m_lists[CV_UP], section, "CharaUp", UI_CODE_CV_UP);
    // This key gives just the layout and must have a count other than 0 for the plate and arrows
    // to appear. The entries themselves come from the numbered keys that LoadExpressions reads.
    AddListButtons(e, d.m_lists[CV_EXPRESSION], section, "CharaExpression", UI_CODE_CV_EXPRESSION);
    // 3.
    AddCommandButtons(e, "B_Hide", UI_CODE_CV_HIDE, false);
    AddCommandButtons(e, "B_End", UI_CODE_CV_END, false);
    AddCommandButtons(e, "B_MoveX", UI_CODE_CV_MOVE_X, true);
    AddCommandButtons(e, "B_MoveY", UI_CODE_CV_MOVE_Y, true);
    AddCommandButtons(e, "B_Scale", UI_CODE_CV_SCALE, true);
    AddCommandButtons(e, "B_Init", UI_CODE_CV_INIT, false);
    // 4.
    p.m_secondRange.end = static_cast<std::uint32_t>(list.InUse());
    p.m_drawButtons = 1;
}

std::uint32_t Refresh(Engine& e) {
    CharaViewData& d = e.m_charaView;
    SystemScreen& p = Page(e);
    bool changed = false;
    // 1.
    char bg[kScreenPictureNameSize] = {};
    d.GetBackgroundFile(bg, sizeof bg);
    if (!EqualNoCase(bg, p.m_basePicture)) {
        CopyCharsBounded(p.m_basePicture, sizeof p.m_basePicture, bg);
        LoadImageToSlot(e, bg, CHARAVIEW_BG_SLOT, RES_PICTURE);
        changed = true;
    }
    // 2. A picture that cannot be loaded sends the choices back one by one; once nothing
    //    is left to send back the name stays the same and the search ends.
    char* stored = p.m_buttonPictures[0];
    // The stored name is replaced before the load, so a name that failed is not tried twice in a
    // row. Each further pass needs FallBack to set one of four indexes to 0, so there are at most
    // five loads.
    for (;;) {
        char name[kCharaViewFileNameSize] = {};
        d.ComposeFileName(name, sizeof name);
        if (EqualNoCase(name, stored)) break;
        CopyCharsBounded(stored, kScreenPictureNameSize, name);
        changed = true;
        if (name[0] == 0) {
            // No name to compose: no picture.
            e.m_graphics.m_imageSlots[CHARAVIEW_CHARA_SLOT].Release();
            break;
        }
        // A composed name is only tried: a costume, pose or face the game has not got
        // sends the choices back.
        if (LoadImageToSlot(e, name, CHARAVIEW_CHARA_SLOT, RES_CHARACTER, LOOKUP_TRY)) {
            // Comes after the load because Centre reads the new width. The source rectangle
            // follows on every load, as pictures may differ in size.
            if (d.m_centreNext) {
                Centre(e);
                d.m_centreNext = 0;
            }
            const Texture& t = Slot(e, CHARAVIEW_CHARA_SLOT);
            Picture(e).SetSourceRect(0, 0, static_cast<std::int32_t>(t.m_imageWidth),
                                     static_cast<std::int32_t>(t.m_imageHeight));
            break;
        }
        if (!FallBack(d)) break;
    }
    // 3-4.
    if (changed) DrawCaptions(e);
    return 1;
}

std::uint32_t DrawCaptions(Engine& e) {
    CharaViewData& d = e.m_charaView;
    TextTexture& t = e.m_graphics.m_textSlots[CHARAVIEW_TEXT_SLOT];
    // All captions share one texture, so the old ones are wiped before any is drawn.
    t.Fill(0, 0, 0, 0);
    t.SetSize(d.m_fontSize);
    t.SetColor(255, 255, 255);
    std::uint32_t drawn = 0;
    for (int i = 0; i < kCharaViewLists; ++i) {
        const NameList& list = d.m_lists[i];
        char name[kNameListNameSize];
        if (!d.GetName(i, name, sizeof name)) continue;
        // Wide enough for any font size a definition may give.
        const auto length = static_cast<std::int64_t>(std::strlen(name));
        // A byte counts as half the font size wide, so half the text is length * size / 4: 8 bytes
        // at size 24 start 48 pixels left of the anchor. The y moves up by half the size, here 12.
        const std::int64_t x = list.m_captionX + list.m_captionOffsetX - length * d.m_fontSize / 4;
        const std::int64_t y = list.m_captionY + list.m_captionOffsetY - d.m_fontSize / 2;
        t.DrawText(ToInt(x), ToInt(y), name);
        drawn = 1;
    }
    Page(e).m_textUsed[0] = drawn;
    return drawn;
}

std::uint32_t PictureExists(Engine& e) {
    char name[kCharaViewFileNameSize] = {};
    // Looks the name up without loading it, so SearchPose can pass over poses and leave the shown
    // picture untouched.
    if (!e.m_charaView.ComposeFileName(name, sizeof name) || name[0] == 0) return 0;
    return e.m_locator.Find(name, RES_CHARACTER, 1) ? 1 : 0;
}

std::uint32_t MoveSprite(Engine& e, std::int32_t dx, std::int32_t dy, float ds, std::uint32_t reset) {
    GraphicObject& o = Picture(e);
    if (reset) {
        o.SetPosition(0.0f, 0.0f, 0.0f);
        o.SetScale(1.0f, 1.0f, 1.0f);
        return 1;
    }
    const GraphicElement& c = o.m_current;
    const Texture& t = Slot(e, CHARAVIEW_CHARA_SLOT);
    const auto screenW = static_cast<float>(e.m_gameSize.width),
               screenH = static_cast<float>(e.m_gameSize.height);
    // Sizes use the scale before this call's ds. An axis without a step keeps its position
    // unchecked, so a change of scale alone never moves the picture.
    const float w = static_cast<float>(t.m_imageWidth) * c.m_scale[0];
    const float h = static_cast<float>(t.m_imageHeight) * c.m_scale[1];
    float x = c.m_position[0], y = c.m_position[1];
    if (dx != 0) x = ClampedPosition(x, dx, c.m_scale[0], screenW, w);
    if (dy != 0) y = ClampedPosition(y, dy, c.m_scale[1], screenH, h);
    o.SetPosition(x, y, c.m_position[2]);
    if (ds != 0.0f) {
        float sx = c.m_scale[0] + ds, sy = c.m_scale[1] + ds;
        // The range is 0.25 to 2.0. sx decides for both axes, and at a bound both get the same
        // value: 1.99 + 0.02 becomes 2.0.
        if (sx > 2.0f) sx = sy = 2.0f;
        if (sx < 0.25f) sx = sy = 0.25f;
        o.SetScale(sx, sy, c.m_scale[2]);
    }
    DebugPrintf("px %f py %f w %f h %f\n", static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(w), static_cast<double>(h));
    return 1;
}

void StepView(Engine& e, std::uint32_t clicked) {
    CharaViewData& d = e.m_charaView;
    // 1.
    for (const HeldMove& m : kHeldMoves)
        if (m.code == d.m_heldCode) MoveSprite(e, m.dx, m.dy, m.ds, 0);
    // 2.
    if (g_input.buttons[MOUSE_LEFT].state == INPUT_UP) d.m_heldCode = 0;
    // 3.
    if (clicked && d.m_hidden) SetHidden(e, 0);
}

// A return of 0 tells the caller that the code is none of the viewer's. Single buttons have group
// 0 and get -1, which their actions ignore.
std::uint32_t HandleButton(Engine& e, std::uint32_t code, std::uint16_t group) {
    for (const ViewButton& b : kViewButtons) {
        if (b.code != code) continue;
        b.action(e, group == 0 ? -1 : 1);
        return 1;
    }
    return 0;
}

}  // namespace CharaViewScreen
