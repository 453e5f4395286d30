/*
 * Runs a menu whose parts stand on a turning ring, with sub-menus nested below them, as one
 * section of "_ring_select" describes. RingData holds the geometry, the path and the animation
 * ramps; the RingSelect functions turn that state into buttons and sprites on the ring page. Open
 * must come first: it reads the section and builds level 0, after which Frame advances the motion
 * and DrawCallback paints it. Entering or leaving a level changes the path and sets m_levelState;
 * Frame then shrinks the old ring, calls BuildLevel and grows the new one.
 */
#include "screens/ring_select.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/resource/file_locator.h"
#include "engine/resource/line_reader.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "scenario/message/message_window.h"
#include "scenario/scene/button_list.h"
#include "scenario/scene/game_screen.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/scene_layer.h"
#include "scenario/scene/slot_drawing.h"
#include "scenario/scene/ui_command_dispatcher.h"
#include "scenario/script/script_interpreter.h"
#include "scenario/script/script_variables.h"
#include "screens/mode_menu.h"
#include "screens/system_screen.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// The page's picture names: the five of the definition, then the title of each level.
constexpr int kBaseName = 0;
constexpr int kPartsName = 1;
constexpr int kButtonName = 2;
constexpr int kGraphicName = 3;
constexpr int kTextName = 4;
constexpr int kFirstTitleName = 5;
// Same order as kBaseName to kTextName: Open stores the value of key i as picture name i.
const char* const kPictureKeys[5] = {"base", "base_parts", "button", "graphic", "text"};

// Also marks the front part: UpdateButtonKinds takes this kind from the other enabled parts and
// gives it back to the one in front.
constexpr std::uint16_t kPartButtonKind = SW_ONE_TEXT;
constexpr int kButtonSoundPreset = 6;
constexpr std::size_t kValueSize = 1024;
constexpr std::size_t kSceneNameSize = 256;
constexpr std::size_t kVariableNameSize = 16;

// Fields of a part's line.
constexpr int F_TYPE = 0, F_SRC_X = 1, F_SRC_Y = 2, F_WIDTH = 3, F_HEIGHT = 4, F_STEP_X = 5, F_STEP_Y = 6,
              F_PLATE = 7, F_TITLE = 11, F_VARIABLE = 12, F_TARGET = 13, F_TARGET2 = 14, F_TARGET3 = 15;
// A part of any other type still gets a button, but with code 0 and an empty text, and CountSeen
// leaves it out of its totals.
constexpr std::int32_t PART_SUB_MENU = 0;
constexpr std::int32_t PART_SCENE = 1;

// "ring_parts_" and one digit group per level down to the part, padded with zeros to
// four groups: digits[0..depth] are the path and the part number.
void FormatKey(std::uint32_t depth, const std::uint32_t* digits, char* out, std::size_t outSize) {
    // Part 3 of level 0 gives "ring_parts_3000"; part 5 below part 2 gives "ring_parts_2500". At
    // the deepest level there are five groups and no padding. snprintf returns the length it
    // wanted, so each loop checks n against outSize before subtracting.
    int n = std::snprintf(out, outSize, "ring_parts_");
    for (std::uint32_t d = 0;
         d <= depth && d <= kRingDeepest && n > 0 && static_cast<std::size_t>(n) < outSize; ++d)
        n += std::snprintf(out + n, outSize - static_cast<std::size_t>(n), "%u", digits[d]);
    for (std::uint32_t d = depth + 1; d < kRingDeepest && n > 0 && static_cast<std::size_t>(n) < outSize; ++d)
        n += std::snprintf(out + n, outSize - static_cast<std::size_t>(n), "0");
}

SystemScreen& Page(Engine& e) { return e.m_pages[RING_PAGE]; }
// Non-zero lets the ring, the plate and the titles move; with 0 every change lands on its final
// state at once.
std::uint32_t Effect(const Engine& e) { return e.m_vars.m_sys[70]; }

// Level 4 has no title slot or sprite in the trail of levels 0 to 3: its own lie past
// the turned-away title's, so turning its front title away never overwrites it.
int TitleSlot(std::uint32_t depth) {
    return depth < kRingDeepest ? RING_TITLE_SLOT + static_cast<int>(depth) : RING_DEEPEST_SLOT;
}
int TitleSprite(std::uint32_t depth) {
    return depth < kRingDeepest ? RING_TITLE_SPRITE + static_cast<int>(depth) : RING_DEEPEST_SPRITE;
}

void ResetElement(GraphicElement* el) {
    *el = GraphicElement{};
    el->Reset(1);
}

// A row of a title strip of three rows: the part's seen state picks it.
void ShowTitleRow(GraphicObject& s, const Engine& e, int slot, std::int32_t row) {
    // The picture must already be in its slot, because the row height comes from it: a strip 90
    // high gives rows of 30, and row 2 starts at 60.
    const Texture& t = e.m_graphics.m_imageSlots[slot];
    const auto third = static_cast<std::int32_t>(t.m_imageHeight / 3);
    s.SetSourceRect(0, row * third, static_cast<std::int32_t>(t.m_imageWidth), third);
}

// The sprite starts over where it stands.
void RestartSprite(GraphicObject& s, float x, float y) {
    // x and y are copies, which matters when UpdateTitle passes the position of this very sprite:
    // they survive the reset.
    s.Reset(1);
    s.SetPosition(x, y, 0);
}

std::int32_t RowOf(const RingData& r, std::uint32_t part) {
    if (part >= static_cast<std::uint32_t>(kRingParts)) return 0;
    // A state outside the known range falls back to the top row, so the source rectangle stays
    // within the strip's three rows.
    const std::int32_t row = r.m_seenState[part];
    return row < RING_NOTHING_SEEN || row > RING_ALL_SEEN ? 0 : row;
}

// A button of the definition (x, y, source x, source y, width, height, strip steps);
// 0 when its key is missing or the list is full.
std::uint32_t AddKeyButton(Engine& e, const char* key, std::uint32_t code, bool withText) {
    RingData& r = e.m_ring;
    SystemScreen& page = Page(e);
    char v[kValueSize];
    if (!r.Value(key, v, sizeof v)) return 0;
    ButtonList& list = e.m_buttonList;
    // Tested before the screen counter is advanced, so a full list uses up no group number.
    if (!list.ResetCurrent()) return 0;
    list.SetSounds(kButtonSoundPreset, "", "", 0);
    list.Add(IntField(v, 0), IntField(v, 1), IntField(v, 2), IntField(v, 3), IntField(v, 4), IntField(v, 5),
             kPartButtonKind, STRIP_STEPS, HIT_RECT, RING_BUTTON_SLOT,
             static_cast<std::uint16_t>(page.m_screenCounter++), code, RING_PAGE, nullptr, 0);
    list.SetStripStep(static_cast<std::int16_t>(IntField(v, 6)), static_cast<std::int16_t>(IntField(v, 7)),
                      withText ? 0 : 1);
    if (withText) {
        char text[64];
        // Field 8, after the two strip steps, is the text that the button hands over with its
        // code.
        NameField(v, 8, text, sizeof text);
        list.SetText(text, 1);
    }
    return 1;
}

void LoadNamedPicture(Engine& e, const char* name, int slot) {
    // An empty name leaves the slot as it is, so a level that names no new picture keeps the one
    // loaded before.
    if (name[0] != 0) LoadImageToSlot(e, name, slot, RES_CHARACTER);
}

// The enabled face's place in the strip; fields from the file may lie at the int range's end.
std::int32_t StepSource(std::int32_t at, std::int32_t step) {
    // Added in 64 bits: 2147483647 plus a step of 10 would overflow an int, and is held at
    // 2147483647 here.
    const std::int64_t sum = static_cast<std::int64_t>(at) + step;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

// RingData.

void RingData::Reset() {
    m_omakeMode = 0;
    // Idle until Open has read everything; a failed Open therefore leaves no opening or level
    // change pending.
    m_levelState = RING_IDLE;
    m_depth = 0;
    std::memset(m_path, 0, sizeof m_path);
    m_firstPartButton = m_partCount = m_front = m_previous = 0;
    std::memset(m_section, 0, sizeof m_section);
    m_ini = IniFile{};
    m_angle = m_angleStart = m_angleTarget = m_angleStep = m_angleDelta = 0;
    m_centreX = m_centreY = m_radius = 0;
    m_radiusNow = m_radiusStart = m_radiusTarget = m_radiusDelta = 0;
    // The parts stay out of sight until the opening brings them in.
    m_alpha = m_alphaStart = m_alphaTarget = m_alphaDelta = 0;
    m_animating = 0;
    m_startTime = 0;
    m_duration = RING_ANIMATION_MS;
    std::memset(m_buttonNames, 0, sizeof m_buttonNames);
    std::memset(m_graphicNames, 0, sizeof m_graphicNames);
    m_buttonsDirty = 0;
    for (RingPlateRect& p : m_plateRect) p = RingPlateRect{};
    m_plateX = m_plateY = 0;
    m_titleDirty = 0;
    std::memset(m_titleName, 0, sizeof m_titleName);
    std::memset(m_shownTitle, 0, sizeof m_shownTitle);
    std::memset(m_seenState, 0, sizeof m_seenState);
    for (GraphicElement& d : m_decorations) ResetElement(&d);
    std::memset(m_decorationMotion, 0, sizeof m_decorationMotion);
    for (float& s : m_decorationSpeed) s = 0;
}

void RingData::ResetAngle() {
    // A level without parts has no step to turn by.
    m_angleStep = m_partCount ? 360.0f / static_cast<float>(m_partCount) : 0.0f;
    // With 8 parts the step is 45 degrees. Angle 0 puts part 0 at the top, the front position.
    // m_partCount must be final before this call.
    m_angle = m_angleStart = m_angleTarget = m_angleDelta = 0;
}

// Saves the pictures of the level being left, so that PopLevel can bring them back. Refuses at the
// deepest level, where the path has no room for another entry.
std::uint32_t RingData::PushLevel(std::uint32_t, const char* buttonName, const char* graphicName) {
    if (m_depth >= kRingDeepest) return 0;
    CopyCharsBounded(m_buttonNames[m_depth], kRingNameSize, buttonName);
    CopyCharsBounded(m_graphicNames[m_depth], kRingNameSize, graphicName);
    // The path holds part numbers, which count from 1, while m_front counts buttons from 0. The
    // two correspond when the section numbers its parts from 1 without a gap.
    m_path[m_depth] = m_front + 1;
    ++m_depth;
    return 1;
}

// The reverse of PushLevel: steps up one level and returns the names saved there. Both buffers
// must hold kScreenPictureNameSize characters; at level 0 they are not touched.
std::uint32_t RingData::PopLevel(std::uint32_t, char* buttonName, char* graphicName) {
    if (m_depth == 0) return 0;
    --m_depth;
    m_path[m_depth] = 0;
    CopyCharsBounded(buttonName, kScreenPictureNameSize, m_buttonNames[m_depth]);
    CopyCharsBounded(graphicName, kScreenPictureNameSize, m_graphicNames[m_depth]);
    return 1;
}

namespace {

// The common start of a turn by delta degrees. The radius and the alpha hold still: a
// level animation before may have left them to start from the centre or from nothing.
void StartTurn(RingData& r, float delta, std::uint32_t now, std::uint32_t effect) {
    // Starts from the angle now on screen, so a turn begins where the parts stand.
    r.m_angleStart = r.m_angle;
    r.m_radiusNow = r.m_radiusTarget = r.m_radiusStart = r.m_radius;
    r.m_radiusDelta = 0;
    r.m_alphaStart = r.m_alphaTarget = r.m_alpha;
    r.m_alphaDelta = 0;
    r.m_angleDelta = delta;
    r.m_angleTarget = r.m_angle + delta;
    // Must run before the caller moves m_front: UpdateTitle uses the old front part's row for the
    // title it turns away.
    r.m_previous = r.m_front;
    r.m_startTime = now;
    r.m_duration = RING_ANIMATION_MS;
    r.m_animating = 1;
    // Without the effect the ring is already at its target and no animation is left to run;
    // AfterTurn then places the buttons.
    if (!effect) {
        r.m_angle = r.m_angleTarget;
        r.m_animating = 0;
    }
    r.m_buttonsDirty = 1;
}

}  // namespace

// Turns the ring clockwise and brings the part before the front one to the top. With 8 parts and
// part 0 in front, the angle goes from 0 to 45 and part 7, at 315 + 45 = 360, arrives in front.
std::uint32_t RingData::RotateBack(std::uint32_t n, std::uint32_t now, std::uint32_t effect) {
    if (m_partCount == 0) return 0;
    StartTurn(*this, static_cast<float>(n) * m_angleStep, now, effect);
    const std::uint32_t back = n % m_partCount;
    // The count is added first because the numbers are unsigned: 0 - 1 would wrap, while (0 + 8 -
    // 1) % 8 gives 7.
    m_front = (m_front + m_partCount - back) % m_partCount;
    return 1;
}

// The opposite turn: with 8 parts the angle goes from 0 to -45, and part 1, at 45 - 45 = 0,
// becomes the front one.
std::uint32_t RingData::RotateForward(std::uint32_t n, std::uint32_t now, std::uint32_t effect) {
    if (m_partCount == 0) return 0;
    StartTurn(*this, -(static_cast<float>(n) * m_angleStep), now, effect);
    m_front = (m_front + n % m_partCount) % m_partCount;
    return 1;
}

// Moves radius, alpha and angle together for one of four modes. The ring turns by one step while
// it grows or shrinks; keepAngle decides whether that turn ends at the present target angle or
// starts from it.
std::uint32_t RingData::StartRadiusAnimation(std::uint32_t now, std::uint32_t mode, std::uint32_t keepAngle,
                                             std::uint32_t effect) {
    struct Ramp {
        float radiusFrom, radiusTo, alphaFrom, alphaTo;
    };
    // The opening and closing ramps lie outside the ring: with a radius of 200 the parts fly in
    // from 200 + RING_OPENING_RADIUS.
    const float out = m_radius + RING_OPENING_RADIUS;
    const Ramp ramps[4] = {
        {out, m_radius, 0, 1},  // opening
        {m_radius, out, 1, 0},  // closing
        {0, m_radius, 0, 1},    // a new level grows from the centre
        {m_radius, 0, 1, 0},    // the old one shrinks into it
    };
    // mode indexes the table above, so its rows must stay in the order of the mode constants and
    // this test must come before the lookup.
    if (mode > RING_SHRINK) return 0;
    // Without the effect each mode ends in the same state, full radius and full alpha. That suits
    // shrinking too, since Frame rebuilds the level right after it.
    if (!effect) {
        m_animating = 0;
        m_radiusNow = m_radiusStart = m_radiusTarget = m_radius;
        m_alpha = m_alphaStart = m_alphaTarget = 1.0f;
        m_radiusDelta = m_alphaDelta = 0;
        return 1;
    }
    const Ramp& ramp = ramps[mode];
    // With 6 parts and a target of 0, the ring starts at -60 and comes to rest at 0, so the front
    // part ends at the top.
    if (keepAngle == 0) {
        m_angleStart = m_angleTarget - m_angleStep;
    } else {
        // Here the ring leaves its resting place: from 0 it turns on to 60 while it shrinks.
        m_angleStart = m_angleTarget;
        m_angleTarget += m_angleStep;
    }
    m_angleDelta = m_angleStep;
    m_radiusStart = ramp.radiusFrom;
    m_radiusTarget = ramp.radiusTo;
    m_radiusDelta = ramp.radiusTo - ramp.radiusFrom;
    m_alphaStart = ramp.alphaFrom;
    m_alphaTarget = ramp.alphaTo;
    m_alphaDelta = ramp.alphaTo - ramp.alphaFrom;
    // The start values take effect now, so a PlaceParts before the next update does not show the
    // old radius or alpha.
    m_angle = m_angleStart;
    m_radiusNow = m_radiusStart;
    m_alpha = m_alphaStart;
    m_startTime = now;
    m_duration = RING_ANIMATION_MS;
    m_animating = 1;
    return 1;
}

// Returns 1 for the frame that reaches the end as well, and 0 from the next one on. Frame relies
// on this: the last positions still get placed before a level is rebuilt or a key is read.
std::uint32_t RingData::UpdateAnimation(std::uint32_t now) {
    if (!m_animating) return 0;
    // A duration of 0 counts as finished, which avoids a division by zero.
    const float t =
        m_duration ? static_cast<float>(now - m_startTime) / static_cast<float>(m_duration) : 1.0f;
    // Linear: a quarter of the way into a turn from 0 by 45 degrees the angle is 11.25.
    if (t < 1.0f) {
        m_angle = m_angleStart + t * m_angleDelta;
        m_radiusNow = m_radiusStart + t * m_radiusDelta;
        m_alpha = m_alphaStart + t * m_alphaDelta;
        return 1;
    }
    // The targets are copied rather than computed, so rounding does not add up over many turns.
    m_angle = m_angleTarget;
    m_radiusNow = m_radiusTarget;
    m_alpha = m_alphaTarget;
    m_angleDelta = m_radiusDelta = m_alphaDelta = 0;
    m_animating = 0;
    return 1;
}

// Reads a key of the menu's section. On failure out is an empty string, so a caller may ignore the
// result and test the text; outSize must be at least 1.
std::uint32_t RingData::Value(const char* key, char* out, std::size_t outSize) {
    out[0] = 0;
    if (m_ini.GetString(m_section, key, out, outSize)) return 1;
    out[0] = 0;
    return 0;
}

// -1 for a missing key or an unknown type, 0 for a sub-menu, 1 for a scene not yet seen, 2 for a
// seen one. CountSeen does arithmetic on these values.
std::int32_t RingData::GetItemState(const char* key, const ScriptVariables& vars) {
    char v[kValueSize];
    if (!Value(key, v, sizeof v)) return -1;
    const std::int32_t type = IntField(v, F_TYPE);
    if (type == PART_SUB_MENU) return 0;
    if (type != PART_SCENE) return -1;
    // The whole name, as the part's button plays it.
    char scene[kSceneNameSize];
    NameField(v, F_TARGET, scene, sizeof scene);
    return vars.IsSceneSeen(scene) ? 2 : 1;
}

// Adds the scenes at or below one part to total and seen, which the caller must set to 0. p1 to p4
// are the path with the part's own number at index depth; the later entries must be 0. Returns the
// part's own state, so the recursion can tell where a list of children ends.
std::int32_t RingData::CountSeen(const ScriptVariables& vars, std::int32_t* total, std::int32_t* seen,
                                 std::uint32_t depth, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                                 std::uint32_t p4) {
    std::uint32_t digits[kRingDeepest + 1] = {p1, p2, p3, p4, 0};
    char key[48];
    FormatKey(depth, digits, key, sizeof key);
    const std::int32_t state = GetItemState(key, vars);
    if (state == 1 || state == 2) {
        ++*total;
        *seen += state - 1;
    } else if (state == 0 && depth < kRingDeepest - 1) {
        // Sub-menus are followed down to the last level with a four-group key; one found on that
        // level is not opened, so the scenes below it are not counted.
        std::uint32_t child[kRingDeepest] = {p1, p2, p3, p4};
        // Children are tried from 1 to 9 and the first one that gives -1 ends the search. Below
        // part 2 that means "ring_parts_2100", "ring_parts_2200" and so on.
        for (std::uint32_t c = 1; c <= 9; ++c) {
            child[depth + 1] = c;
            if (CountSeen(vars, total, seen, depth + 1, child[0], child[1], child[2], child[3]) == -1) break;
        }
    }
    return state;
}

// The key of a part on the level now shown. Entries of the path past m_depth are left out, and
// FormatKey pads the key.
void RingData::PartKey(std::uint32_t part, char* out, std::size_t outSize) const {
    std::uint32_t digits[kRingDeepest + 1] = {};
    const std::uint32_t depth = m_depth < kRingDeepest ? m_depth : kRingDeepest;
    for (std::uint32_t d = 0; d < depth; ++d) digits[d] = m_path[d];
    digits[depth] = part;
    FormatKey(depth, digits, out, outSize);
}

// RingSelect.

namespace RingSelect {

// Returns 1 once the menu is up. 0 means that no menu was opened: the definition, its section or a
// usable section name is missing, and the page and the button list have not been touched.
std::uint32_t Open(Engine& e, const char* section, std::uint32_t) {
    RingData& r = e.m_ring;
    SystemScreen& page = Page(e);
    // 1. A section that is not there describes no menu: the script goes on, as without
    //    the file, instead of waiting in a ring that has no way out.
    r.Reset();
    // A name that does not fit is refused rather than cut, since a cut name could match another
    // section.
    if (!section || std::strlen(section) >= sizeof r.m_section) return 0;
    FileLocator& files = e.m_locator;
    if (!files.Find("_ring_select", RES_SCRIPT, 1))
        return plat::ReportFailure("_ring_select", "definition file not found; no ring menu"), 0;
    if (!r.m_ini.Open(files.m_resultPath, files.m_resultOffset, files.m_resultSize)) return 0;
    {
        LineReader reader;
        char line[kValueSize];
        if (!reader.Open(files.m_resultPath, files.m_resultOffset, files.m_resultSize) ||
            !FindSectionHeader(reader, section, line, sizeof line))
            return 0;
    }
    CopyCharsBounded(r.m_section, sizeof r.m_section, section);
    // 2.
    page.BeginOpen(e, PAGE_SERVES_BUTTON_MENU, PAGE_STATE_REBUILT, PAGE_STATE_CLOSE);
    // The bar's buttons go into the list ahead of the ring's own, so they lie before
    // m_firstPartButton and survive each CutBack in BuildLevel.
    ModeMenu::Build(e, RING_PAGE, RING_MODE_MENU_SLOT);
    page.m_firstRange.first = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    // 3.
    std::uint32_t omake = 0;
    if (r.m_ini.GetBool(r.m_section, "OmakeMode", &omake)) r.m_omakeMode = omake;
    // A missing key leaves an empty name, which the loading below skips.
    for (int i = 0; i < 5; ++i) r.Value(kPictureKeys[i], page.m_buttonPictures[i], kScreenPictureNameSize);
    const char* base = page.m_buttonPictures[kBaseName];
    // An empty name or one that starts with '-' sets no background picture.
    if (base[0] != 0 && base[0] != '-') SceneLayer::SetObjectImage(e, base, 0, 0, 0, RES_PICTURE, 0, 0, 1, 0);
    // These two pictures serve every level. The button and plate pictures may change from level to
    // level, so BuildLevel loads them.
    LoadNamedPicture(e, page.m_buttonPictures[kPartsName], RING_PARTS_SLOT);
    LoadNamedPicture(e, page.m_buttonPictures[kTextName], RING_TEXT_SLOT);
    // 4.
    page.m_firstPictureSlot = RING_FIRST_SLOT;
    page.m_buttonPictureSlot = RING_PARTS_SLOT;
    page.m_firstTextSlot = RING_FIRST_TEXT_SLOT;
    page.m_fade.SetSourceRect(0, 0, e.m_gameSize.width, e.m_gameSize.height);
    page.m_shown = 1;
    page.m_drawCallback = DrawCallback;
    page.m_state = PAGE_STATE_REBUILT;
    // BuildLevel below makes the buttons, but they stay at alpha 0 until Frame sees this state and
    // the screen transition has ended.
    r.m_levelState = RING_OPENING;
    page.TakeOver(e, RING_PAGE, UI_SUBMODE_RING, nullptr);
    // 5.
    AddControlButtons(e);
    // 6.
    char v[kValueSize];
    // Must be read before BuildLevel, which places the buttons around this centre.
    if (r.Value("RingCenter", v, sizeof v)) {
        r.m_centreX = FloatField(v, 0);
        r.m_centreY = FloatField(v, 1);
        r.m_radius = FloatField(v, 2);
        r.m_radiusNow = r.m_radiusTarget = r.m_radius;
    }
    if (r.Value("GraphicPlate", v, sizeof v)) {
        r.m_plateX = static_cast<std::int16_t>(IntField(v, 0));
        r.m_plateY = static_cast<std::int16_t>(IntField(v, 1));
    }
    // The source rectangle is the whole text picture, so its slot must have been loaded above.
    if (r.Value("Text000", v, sizeof v)) {
        const Texture& text = e.m_graphics.m_imageSlots[RING_TEXT_SLOT];
        GraphicObject& s = page.m_sprites[RING_TEXT_SPRITE];
        s.SetPosition(FloatField(v, 0), FloatField(v, 1), 0);
        s.SetSourceRect(0, 0, static_cast<std::int32_t>(text.m_imageWidth),
                        static_cast<std::int32_t>(text.m_imageHeight));
    }
    // "Text001" to "Text004" place the titles of levels 0 to 3.
    for (int level = 0; level < static_cast<int>(kRingDeepest); ++level) {
        char key[16];
        std::snprintf(key, sizeof key, "Text%03d", level + 1);
        if (r.Value(key, v, sizeof v))
            page.m_sprites[RING_TITLE_SPRITE + level].SetPosition(FloatField(v, 0), FloatField(v, 1), 0);
    }
    // The deepest level's title: at "Text005", else one step of the trail past level 3's.
    const float* last = page.m_sprites[RING_TITLE_SPRITE + 3].m_current.m_position;
    // With level 2's title at (100, 40) and level 3's at (130, 60), the deepest title falls at
    // (160, 80). Both must have been placed by the loop above.
    const float* before = page.m_sprites[RING_TITLE_SPRITE + 2].m_current.m_position;
    if (r.Value("Text005", v, sizeof v))
        page.m_sprites[RING_DEEPEST_SPRITE].SetPosition(FloatField(v, 0), FloatField(v, 1), 0);
    else
        page.m_sprites[RING_DEEPEST_SPRITE].SetPosition(2 * last[0] - before[0], 2 * last[1] - before[1], 0);
    // 7.
    for (int i = 0; i < kRingParts; ++i) {
        GraphicElement& d = r.m_decorations[i];
        ResetElement(&d);
        r.m_decorationMotion[i] = 0;
        r.m_decorationSpeed[i] = 0;
        char key[16];
        std::snprintf(key, sizeof key, "parts%03d", i + 1);
        // A missing key leaves an empty element that does not move.
        if (!r.Value(key, v, sizeof v)) continue;
        const std::int32_t w = IntField(v, 4), h = IntField(v, 5);
        float x = FloatField(v, 0), y = FloatField(v, 1);
        // With 1 in field 6 the position names the middle of the picture, so half its size is
        // taken off: x 300 with a width of 101 becomes 250.
        if (IntField(v, 6) == 1) {
            x -= static_cast<float>(w / 2);
            y -= static_cast<float>(h / 2);
        }
        d.m_position[0] = x;
        d.m_position[1] = y;
        d.m_rect[RECT_X] = IntField(v, 2);
        d.m_rect[RECT_Y] = IntField(v, 3);
        d.m_rect[RECT_WIDTH] = w;
        d.m_rect[RECT_HEIGHT] = h;
        r.m_decorationMotion[i] = IntField(v, 7);
        r.m_decorationSpeed[i] = FloatField(v, 8);
    }
    // 8.
    BuildLevel(e, 1);
    MessageWindow::HideAll(e);
    // Starts the timer whose ticks move the decorations in Frame.
    r.m_timer.Start(30);
    return 1;
}

// These buttons stay for as long as the menu is open. They must be added before the first
// BuildLevel, because the end of the list is recorded here as the place where the parts begin.
void AddControlButtons(Engine& e) {
    AddKeyButton(e, "select_end_button", UI_CODE_RING_ITEM, true);
    // Left turns forward, as the left arrow key does in Frame.
    AddKeyButton(e, "left_rotate_button", UI_CODE_RING_TURN_FORWARD, false);
    AddKeyButton(e, "right_rotate_button", UI_CODE_RING_TURN_BACK, false);
    const auto count = static_cast<std::uint32_t>(e.m_buttonList.InUse());
    Page(e).m_firstRange.end = count;
    e.m_ring.m_firstPartButton = count;
}

// Added after the parts and not counted in m_partCount: PlaceParts leaves it where it is, and the
// next BuildLevel cuts it off along with the parts.
void AddReturnButton(Engine& e) { AddKeyButton(e, "return_button", UI_CODE_RING_LEAVE, false); }

// Builds the buttons of the level that m_path and m_depth name, replacing those of the level
// before. The path and the picture names must already be those of the new level. first is 1 when
// called from Open, where the plate waits for the opening.
void BuildLevel(Engine& e, std::uint32_t first) {
    RingData& r = e.m_ring;
    SystemScreen& page = Page(e);
    ButtonList& list = e.m_buttonList;
    // 1.
    LoadNamedPicture(e, page.m_buttonPictures[kButtonName], RING_BUTTON_SLOT);
    LoadNamedPicture(e, page.m_buttonPictures[kGraphicName], RING_PLATE_SLOT);
    // 2.
    r.m_angle = r.m_angleStart = r.m_angleTarget = r.m_angleDelta = 0;
    r.m_front = r.m_previous = 0;
    r.m_partCount = 0;
    // Drops the old parts and the return button, and keeps the mode bar and the control buttons in
    // front of them.
    list.CutBack(static_cast<std::int32_t>(r.m_firstPartButton));
    page.m_screenCounter = 0;
    for (RingPlateRect& p : r.m_plateRect) p = RingPlateRect{};
    std::memset(r.m_titleName, 0, sizeof r.m_titleName);
    // With no shown title UpdateTitle turns nothing away, since the old level's title is not
    // replaced by the new level's.
    std::memset(r.m_shownTitle, 0, sizeof r.m_shownTitle);
    std::memset(r.m_seenState, 0, sizeof r.m_seenState);
    // 3. The part arrays are indexed by part number - 1.
    const std::uint32_t depth = r.m_depth < kRingDeepest ? r.m_depth : kRingDeepest;
    for (std::uint32_t part = 1; part <= static_cast<std::uint32_t>(kRingParts); ++part) {
        const std::uint32_t i = part - 1;
        // a.
        if (depth < kRingDeepest) {
            std::uint32_t digits[kRingDeepest] = {};
            for (std::uint32_t d = 0; d < depth; ++d) digits[d] = r.m_path[d];
            digits[depth] = part;
            // Both start at 0 for each part because CountSeen adds to them. With 3 scenes below a
            // part, 2 of them seen, the state is partly seen; a part without scenes has seen 0 and
            // counts as nothing seen.
            std::int32_t total = 0, seen = 0;
            r.CountSeen(e.m_vars, &total, &seen, depth, digits[0], digits[1], digits[2], digits[3]);
            r.m_seenState[i] = r.m_omakeMode == 1 || seen == 0 ? RING_NOTHING_SEEN
                               : seen == total                 ? RING_ALL_SEEN
                                                               : RING_PARTLY_SEEN;
        }
        // b.
        char key[48];
        r.PartKey(part, key, sizeof key);
        char v[kValueSize];
        // The part number has no entry in the section; the higher numbers are still tried.
        if (!r.Value(key, v, sizeof v)) continue;
        // The list is full, so the ring is made of the parts added so far.
        if (!list.ResetCurrent()) break;
        const std::int32_t type = IntField(v, F_TYPE);
        char text[kButtonTextSize] = {};
        std::uint32_t code = 0;
        if (type == PART_SUB_MENU) {
            char a[kRingNameSize], b[kRingNameSize], c[kRingNameSize];
            NameField(v, F_TARGET, a, sizeof a);
            NameField(v, F_TARGET2, b, sizeof b);
            NameField(v, F_TARGET3, c, sizeof c);
            // The three names travel as the button's text; EnterLevel splits them at the commas
            // again and takes the first two as the new level's pictures.
            std::snprintf(text, sizeof text, "%s,%s,%s", a, b, c);
            code = UI_CODE_RING_ENTER;
        } else if (type == PART_SCENE) {
            // Read with the same size limit as in GetItemState, so the scene played is the one
            // whose seen state is shown.
            NameField(v, F_TARGET, text, kSceneNameSize);
            code = UI_CODE_RING_SCRIPT;
        }
        char variable[kVariableNameSize];
        NameField(v, F_VARIABLE, variable, sizeof variable);
        // A variable that reads 0 disables the part: it keeps its place on the ring, but its
        // button is inert and its plate stays empty.
        const bool enabled = e.m_vars.GetByName(variable) != 0;
        NameField(v, F_TITLE, r.m_titleName[i], kRingNameSize);
        if (enabled)
            r.m_plateRect[i] = {static_cast<std::uint16_t>(IntField(v, F_PLATE)),
                                static_cast<std::uint16_t>(IntField(v, F_PLATE + 1)),
                                static_cast<std::uint16_t>(IntField(v, F_PLATE + 2)),
                                static_cast<std::uint16_t>(IntField(v, F_PLATE + 3))};
        // The strip's first face is the disabled one. With a source x of 0 and a step of 64, an
        // enabled part starts at 64 and a disabled one at 0.
        const std::int32_t stepX = IntField(v, F_STEP_X), stepY = IntField(v, F_STEP_Y);
        list.SetSounds(kButtonSoundPreset, "", "", 0);
        // The centre is a stopgap position; PlaceParts moves the button onto the ring once the
        // number of parts, and so the step, is known.
        list.Add(TruncSaturated(r.m_centreX), TruncSaturated(r.m_centreY),
                 StepSource(IntField(v, F_SRC_X), enabled ? stepX : 0),
                 StepSource(IntField(v, F_SRC_Y), enabled ? stepY : 0), IntField(v, F_WIDTH),
                 IntField(v, F_HEIGHT), enabled ? kPartButtonKind : BUTTON_INERT, STRIP_STEPS, HIT_RECT,
                 RING_BUTTON_SLOT, static_cast<std::uint16_t>(page.m_screenCounter++), code, RING_PAGE,
                 nullptr, 0);
        list.SetStripStep(static_cast<std::int16_t>(stepX), static_cast<std::int16_t>(stepY), 0);
        list.SetText(text, 1);
        ++r.m_partCount;
    }
    // 4.
    if (depth > 0) AddReturnButton(e);
    // 5.
    page.m_firstRange.end = static_cast<std::uint32_t>(list.InUse());
    // Needs the final m_partCount, and must come before PlaceParts, which reads the step.
    r.ResetAngle();
    PlaceParts(e);
    // On the first build Frame shows the plate when the opening starts, so that its motion does
    // not run out behind the transition.
    if (!first) ShowPlate(e);
    // UpdateTitle returns at once without this flag.
    r.m_titleDirty = 1;
    UpdateTitle(e);
    r.m_buttonsDirty = 1;
}

// Puts each part's middle on the circle, clockwise from the top. With centre (400, 300), radius
// 200, 8 parts and buttons of 80 x 60, part 0 lands at (360, 70) and part 2, at 90 degrees, at
// (560, 270).
void PlaceParts(Engine& e) {
    RingData& r = e.m_ring;
    ButtonList& list = e.m_buttonList;
    for (std::uint32_t k = 0; k < r.m_partCount; ++k) {
        const std::uint32_t index = r.m_firstPartButton + k;
        // The list may hold fewer buttons than the ring counts; the parts past its end are
        // skipped.
        if (index >= static_cast<std::uint32_t>(list.InUse())) break;
        Button& b = list.m_buttons[index];
        const double theta = DegToRad(r.m_angle + static_cast<float>(k) * r.m_angleStep);
        const std::int32_t halfW = b.m_sourceRect.width / 2, halfH = b.m_sourceRect.height / 2;
        const float x = SaturateToFloat(r.m_centreX + r.m_radiusNow * std::sin(theta) - halfW);
        const float y = SaturateToFloat(r.m_centreY - r.m_radiusNow * std::cos(theta) - halfH);
        b.m_image.SetPosition(x, y, 0);
        b.m_image.SetAlpha(r.m_alpha, MOTION_NONE);
    }
}

// Leaves the front part as the one part of the ring that takes a click. EnterLevel depends on it:
// PushLevel writes m_front into the path, not the number of the button clicked.
void UpdateButtonKinds(Engine& e) {
    RingData& r = e.m_ring;
    ButtonList& list = e.m_buttonList;
    const auto inUse = static_cast<std::uint32_t>(list.InUse());
    for (std::uint32_t k = 0; k < r.m_partCount && r.m_firstPartButton + k < inUse; ++k) {
        Button& b = list.m_buttons[r.m_firstPartButton + k];
        // Skips inert parts and those already turned into plain pictures.
        if (b.m_kind != kPartButtonKind) continue;
        b.m_kind = BUTTON_PICTURE;
        b.SetState(BUTTON_NORMAL);
    }
    // A disabled part (kind 0) stays inert at the front too.
    if (r.m_front < r.m_partCount && r.m_firstPartButton + r.m_front < inUse) {
        Button& front = list.m_buttons[r.m_firstPartButton + r.m_front];
        // Tests for the kind set by the loop above, so the loop must run first.
        if (front.m_kind == BUTTON_PICTURE) front.m_kind = kPartButtonKind;
    }
    r.m_buttonsDirty = 0;
}

// Shows the plate of the part in front. With the effect it slides in from 100 pixels to the right,
// fading in and shrinking from 1.2 to its own size.
void ShowPlate(Engine& e) {
    RingData& r = e.m_ring;
    GraphicObject& s = Page(e).m_sprites[RING_PLATE_SPRITE];
    const RingPlateRect plate =
        r.m_front < static_cast<std::uint32_t>(kRingParts) ? r.m_plateRect[r.m_front] : RingPlateRect{};
    const auto x = static_cast<float>(r.m_plateX), y = static_cast<float>(r.m_plateY);
    s.Reset(1);
    s.SetSourceRect(plate.x, plate.y, plate.width, plate.height);
    if (!Effect(e)) {
        s.SetPosition(x, y, 0);
        return;
    }
    s.SetPosition(x + 100.0f, y, 0);
    s.SetAlpha(0.0f, MOTION_NONE);
    s.SetScale(1.2f, 1.2f, 1.0f);
    s.BeginKey();
    s.SetKeyPosition(MOTION_LINEAR, x, MOTION_LINEAR, y, MOTION_NONE, 0);
    s.SetKeyAlpha(MOTION_LINEAR, 1.0f);
    s.SetKeyScale(MOTION_LINEAR, 1.0f, MOTION_LINEAR, 1.0f, MOTION_NONE, 1.0f);
    s.SetKeyDuration(RING_ANIMATION_MS);
    s.PushKey();
    // The motion counts from this frame, once its key is in place.
    s.SetTimeBase(e.m_frameTime);
}

// Swaps the title of the current level in two halves: the old one turns from 0 to 90 degrees on a
// sprite of its own, then the new one turns from -90 to 0. Does nothing unless m_titleDirty is
// set.
void UpdateTitle(Engine& e) {
    RingData& r = e.m_ring;
    if (!r.m_titleDirty) return;
    SystemScreen& page = Page(e);
    const std::uint32_t depth = r.m_depth < kRingDeepest ? r.m_depth : kRingDeepest;
    GraphicObject& title = page.m_sprites[TitleSprite(depth)];
    // Points into the title sprite itself, so the old title is turned away at the place where the
    // new one comes in.
    const float* at = title.m_current.m_position;
    const std::uint32_t now = e.m_frameTime;
    // 1.
    if (!Effect(e)) {
        r.m_shownTitle[0] = 0;
    } else if (r.m_shownTitle[0] != 0 &&
               LoadImageToSlot(e, r.m_shownTitle, RING_TURNING_SLOT, RES_CHARACTER)) {
        GraphicObject& away = page.m_sprites[RING_TURNING_SPRITE];
        RestartSprite(away, at[0], at[1]);
        // The shown title belongs to the part that was in front before the turn, hence m_previous.
        ShowTitleRow(away, e, RING_TURNING_SLOT, RowOf(r, r.m_previous));
        away.BeginKey();
        away.SetKeyRotation(MOTION_LINEAR, 90.0f, MOTION_NONE, 0, MOTION_NONE, 0);
        away.SetKeyDuration(RING_TITLE_TURN_MS);
        away.PushKey();
        away.SetTimeBase(now);
    } else {
        // Nothing to turn away: an empty slot keeps an earlier title from being drawn again.
        e.m_graphics.m_imageSlots[RING_TURNING_SLOT].Release();
    }
    // 2.
    const int slot = TitleSlot(depth);
    const char* name = r.m_front < static_cast<std::uint32_t>(kRingParts) ? r.m_titleName[r.m_front] : "";
    // Each level has its own entry, so the names of the levels above stay in place.
    CopyCharsBounded(page.m_buttonPictures[kFirstTitleName + depth], kScreenPictureNameSize, name);
    if (name[0] != 0 && LoadImageToSlot(e, name, slot, RES_CHARACTER)) {
        RestartSprite(title, at[0], at[1]);
        ShowTitleRow(title, e, slot, RowOf(r, r.m_front));
        if (Effect(e)) {
            // At -90 degrees the title stands edge-on and cannot be seen. The first key sets just
            // a duration, which holds it there while the old title turns away.
            title.SetRotation(-90.0f, 0, 0);
            title.BeginKey();
            title.SetKeyDuration(RING_TITLE_TURN_MS);
            title.PushKey();
            title.BeginKey();
            title.SetKeyRotation(MOTION_LINEAR, 0, MOTION_NONE, 0, MOTION_NONE, 0);
            title.SetKeyDuration(RING_TITLE_TURN_MS);
            title.PushKey();
            title.SetTimeBase(now);
        }
        // Remembered as the title that the next turn has to turn away.
        CopyCharsBounded(r.m_shownTitle, sizeof r.m_shownTitle, name);
    } else {
        // No name or no picture: the slot is emptied so that the title of the part before does not
        // stay on screen.
        e.m_graphics.m_imageSlots[slot].Release();
        r.m_shownTitle[0] = 0;
    }
    r.m_titleDirty = 0;
}

namespace {

// After a turn the new front part's plate and title come in.
void AfterTurn(Engine& e) {
    // With the effect Frame places the parts while the animation runs; without it no animation
    // runs, so they are placed here.
    if (!Effect(e)) PlaceParts(e);
    ShowPlate(e);
    e.m_ring.m_titleDirty = 1;
    UpdateTitle(e);
}

}  // namespace

std::uint32_t RotateBack(Engine& e) {
    // A ring without parts refuses to turn, and its plate and title stay as they are.
    if (e.m_ring.RotateBack(1, e.m_frameTime, Effect(e))) AfterTurn(e);
    return 1;
}

std::uint32_t RotateForward(Engine& e) {
    if (e.m_ring.RotateForward(1, e.m_frameTime, Effect(e))) AfterTurn(e);
    return 1;
}

// Goes down into the front part's sub-menu. text is the list of names that BuildLevel gave the
// button. The new ring appears later, when Frame has shrunk the old one.
std::uint32_t EnterLevel(Engine& e, const char* text) {
    RingData& r = e.m_ring;
    SystemScreen& page = Page(e);
    // Must come before the names are overwritten below, since it saves them for the way back. At
    // the deepest level nothing changes.
    if (!r.PushLevel(e.m_frameTime, page.m_buttonPictures[kButtonName], page.m_buttonPictures[kGraphicName]))
        return 1;
    NameField(text ? text : "", 0, page.m_buttonPictures[kButtonName], kRingNameSize);
    NameField(text ? text : "", 1, page.m_buttonPictures[kGraphicName], kRingNameSize);
    r.m_levelState = RING_LEVEL_CHANGE;
    return 1;
}

// Goes up one level with the pictures PushLevel saved; at level 0 there is nothing to leave and no
// level change starts.
std::uint32_t LeaveLevel(Engine& e) {
    SystemScreen& page = Page(e);
    if (e.m_ring.PopLevel(e.m_frameTime, page.m_buttonPictures[kButtonName],
                          page.m_buttonPictures[kGraphicName]))
        e.m_ring.m_levelState = RING_LEVEL_CHANGE;
    return 1;
}

// 1 while the page is in use and the ring is moving, be it a turn or a level animation.
std::uint32_t Turning(const Engine& e) {
    return e.m_pages[RING_PAGE].m_state != PAGE_STATE_FREE && e.m_ring.m_animating ? 1 : 0;
}

// One frame of the open menu: ring motion or input, sprites, button kinds, the level state,
// decorations, the mode bar and last the page's state. Closing comes at the end, so the steps
// before it still work on an open page.
std::uint32_t Frame(Engine& e) {
    RingData& r = e.m_ring;
    SystemScreen& page = Page(e);
    const std::uint32_t now = e.m_frameTime;
    const std::uint32_t effect = Effect(e);
    // 1.
    const std::uint32_t animated = r.UpdateAnimation(now);
    // Wheel and arrow keys count when the ring is at rest, so a new turn does not start in the
    // middle of another.
    if (!animated) {
        if (Input::IsWheel(0) || e.m_input.m_keys[VK_LEFT] == INPUT_PRESSED)
            RotateForward(e);
        else if (Input::IsWheel(1) || e.m_input.m_keys[VK_RIGHT] == INPUT_PRESSED)
            RotateBack(e);
    } else {
        PlaceParts(e);
    }
    // 2. The plate at rest stays behind as the background of the next one.
    if (page.m_sprites[RING_PLATE_SPRITE].Update(now, 0) == UPDATE_REST)
        page.m_sprites[RING_PREVIOUS_PLATE_SPRITE] = page.m_sprites[RING_PLATE_SPRITE];
    for (int k = RING_TITLE_SPRITE; k <= RING_DEEPEST_SPRITE; ++k) page.m_sprites[k].Update(now, 0);
    // 3.
    if (r.m_buttonsDirty) UpdateButtonKinds(e);
    // 4.
    bool changed = false;
    // Waits for the screen transition, so the parts do not fly in unseen.
    if (r.m_levelState == RING_OPENING && !e.m_transition.InProgress()) {
        r.StartRadiusAnimation(now, RING_OPEN, 0, effect);
        ShowPlate(e);
        r.m_levelState = RING_IDLE;
        changed = true;
    } else if (r.m_levelState == RING_LEVEL_CHANGE) {
        // The old ring shrinks with its old buttons, although m_path and the picture names are
        // already those of the new level.
        r.StartRadiusAnimation(now, RING_SHRINK, 1, effect);
        r.m_levelState = RING_CLOSING_LEVEL;
        changed = true;
    } else if (r.m_levelState == RING_CLOSING_LEVEL && !animated) {
        // Reached in the first frame after the shrinking has ended. Without the effect that is the
        // frame right after the level change.
        BuildLevel(e, 0);
        r.StartRadiusAnimation(now, RING_GROW, 0, effect);
        r.m_levelState = RING_IDLE;
        changed = true;
    }
    // No animation will move the buttons in this case, and they may still carry alpha 0 from the
    // build, so they are placed here.
    if (changed && !effect) PlaceParts(e);
    // A level built now lets only its front part take the next frame's click.
    if (r.m_buttonsDirty) UpdateButtonKinds(e);
    // 5.
    const std::uint32_t ticks = r.m_timer.Tick();
    for (int i = 0; i < kRingParts; ++i) {
        GraphicElement& d = r.m_decorations[i];
        const std::int32_t motion = r.m_decorationMotion[i];
        // Decorations move when the variable is exactly 1. Otherwise scrolling ones are parked and
        // spinning ones keep their angle.
        if (e.m_vars.m_sys[70] != 1) {
            if (motion == RING_DECORATION_SCROLL) d.m_position[0] = RING_DECORATION_PARK_X;
            continue;
        }
        // Moves by timer ticks rather than frames: a frame with 3 ticks moves three steps, one
        // with none leaves the decoration still.
        for (std::uint32_t t = 0; t < ticks; ++t) {
            if (motion == RING_DECORATION_SCROLL) {
                d.m_position[0] -= r.m_decorationSpeed[i];
                // The picture has left the screen on the left: one 200 wide starts over once x is
                // below -200.
                if (d.m_position[0] < -static_cast<float>(d.m_rect[RECT_WIDTH]))
                    d.m_position[0] = RING_DECORATION_PARK_X;
            } else if (motion == RING_DECORATION_SPIN) {
                d.m_rotation[2] += r.m_decorationSpeed[i];
            }
        }
    }
    // 6.
    ModeMenu::UpdateHover(e, RING_PAGE);
    ModeMenu::RunMessagePage(e, UI_SUBMODE_RING);
    // 7.
    switch (page.m_state) {
        // Closes the page before the script starts over; PAGE_STATE_TITLE below restarts it
        // without closing here.
        case PAGE_STATE_CLOSE_TO_TITLE:
            SystemScreen::Close(e, &page);
            ScriptInterpreter::RestartFromBeginning(e);
            break;
        case PAGE_STATE_CLOSE:
            SystemScreen::Close(e, &page);
            // The script goes on just when the page was opened with it waiting for the close.
            if (page.m_resumeOnClose) e.m_script.m_resume = 1;
            break;
        case PAGE_STATE_QUIT:
            e.m_running = 0;
            break;
        case PAGE_STATE_TITLE:
            ScriptInterpreter::RestartFromBeginning(e);
            break;
        default:
            break;
    }
    return 1;
}

// Draws from back to front: decoration 4 in phase 0, everything else in phase 1. The positions are
// those Frame computed last, and nothing is changed here.
void DrawCallback(Engine& e, std::uint32_t phase) {
    RingData& r = e.m_ring;
    SystemScreen& page = Page(e);
    auto sprite = [&](int k, int slot) { DrawImageWithElement(e, slot, page.m_sprites[k].m_current, 0); };
    // n counts from 1 like the keys, so decoration(4) is the one described by "parts004".
    auto decoration = [&](int n) { DrawImageWithElement(e, RING_PARTS_SLOT, r.m_decorations[n - 1], 0); };
    if (phase == 0) {
        decoration(4);
        return;
    }
    if (phase != 1) return;
    // The plate that last came to rest lies under the one coming in, so the background does not go
    // blank during the fade.
    sprite(RING_PREVIOUS_PLATE_SPRITE, RING_PLATE_SLOT);
    sprite(RING_PLATE_SPRITE, RING_PLATE_SLOT);
    const std::uint32_t depth = r.m_depth;
    // Level 0 shows the general text picture. Its title is loaded all the same, and appears as the
    // head of the trail once a sub-menu is entered.
    if (depth == 0) {
        sprite(RING_TEXT_SPRITE, RING_TEXT_SLOT);
    } else {
        sprite(RING_TITLE_SPRITE, RING_TITLE_SLOT);
        sprite(RING_TURNING_SPRITE, RING_TURNING_SLOT);
        sprite(RING_TITLE_SPRITE + 1, RING_TITLE_SLOT + 1);
    }
    // Each deeper level adds its title to those of the levels above, so the trail shows the path
    // taken.
    if (depth >= 2) {
        decoration(2);
        sprite(RING_TITLE_SPRITE + 2, RING_TITLE_SLOT + 2);
    }
    if (depth >= 3) {
        decoration(3);
        sprite(RING_TITLE_SPRITE + 3, RING_TITLE_SLOT + 3);
    }
    if (depth >= kRingDeepest) sprite(RING_DEEPEST_SPRITE, RING_DEEPEST_SLOT);
    decoration(1);
}

}  // namespace RingSelect
