/*
 * Turns the pointer and the left-button state into a button state, and the state into a picture
 * slot or source rectangle. Update tests the hit, sets the state and hands it to ApplyState, which
 * acts only when the state differs from the one last applied. Hit leaves the pointer offset that
 * Update stores as the grab point, and Drag moves a slider knob by it, so Drag belongs after
 * Update with the same pointer. Setup fills only part of a button; one that is used again needs
 * Reset first.
 */
#include "scenario/scene/button.h"

#include <cstring>

#include "engine/base/text_field.h"
#include "engine/input/input.h"

#include "engine/base/forbidden.h"

namespace {

// Positions come from animation and script data: truncate without leaving the int range.
std::int32_t TruncToInt(float v) {
    // Only NaN differs from itself, and converting it to an integer is undefined.
    if (!(v == v)) return 0;
    // The largest float below 2^31: floats are 128 apart here, so the next one up, 2147483648, no
    // longer fits the type.
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

struct SoundPreset {
    const char* hover;
    const char* click;
};

// The index is the preset number: preset 2 gives sse_021 for hover and sse_022 for click.
const SoundPreset kSoundPresets[] = {
    {"sse_001", "sse_002"}, {"sse_011", "sse_012"}, {"sse_021", "sse_022"}, {"sse_031", "sse_032"},
    {"sse_041", "sse_042"}, {"sse_051", "sse_052"}, {"sse_061", "sse_062"},
};

// The zero fill comes first, so a null name leaves an empty field and the copied bytes need no
// terminator of their own.
void CopySoundName(char* out, const char* name) {
    std::memset(out, 0, kButtonSoundSize);
    if (!name || std::strlen(name) >= kButtonSoundSize) return;
    std::memcpy(out, name, std::strlen(name));
}

// A range given the wrong way round still clamps (between its two ends).
std::int32_t ClampRange(std::int64_t v, std::int32_t a, std::int32_t b) {
    // With ends 300 and 100, lo is 100 and hi is 300, so 50 becomes 100. The result lies between
    // two 32-bit values, which makes the narrowing lossless.
    const std::int32_t lo = a < b ? a : b;
    const std::int32_t hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : static_cast<std::int32_t>(v));
}

// Strip offsets of a state written from outside may be any value: wrap, never overflow.
std::int32_t StripOffset(std::int32_t origin, std::int32_t step, std::uint32_t state) {
    // Even the largest step times the largest state fits 64 bits, so only the final narrowing
    // wraps. Origin 40, step 30 and state 2 give 100.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(origin) +
                                     static_cast<std::int64_t>(step) * static_cast<std::int64_t>(state));
}

}  // namespace

Button::Button() { Reset(); }

void Button::Reset() {
    m_kind = 0;
    m_layout = 0;
    m_hitShape = 0;
    m_checked = 0;
    m_hitRect = {};
    m_dragRange = {};
    m_sourceRect = {};
    std::memset(m_text, 0, sizeof m_text);
    std::memset(m_hoverSound, 0, sizeof m_hoverSound);
    std::memset(m_clickSound, 0, sizeof m_clickSound);
    m_hoverSoundPlayed = 0;
    m_state = BUTTON_NORMAL;
    // Differs from BUTTON_NORMAL, so the first ApplyState does its work instead of returning
    // early.
    m_appliedState = BUTTON_NO_STATE;
    m_currentSlot = 0;
    m_baseSlot = 0;
    m_group = 0;
    m_id = 0;
    m_stripStepX = 0;
    m_stripStepY = 0;
    m_grabPending = 0;
    m_grabX = m_grabY = 0;
    m_hitOffsetX = m_hitOffsetY = 0;
    m_labelMode = 0;  // the label rectangle stays; mode 0 hides it
    m_tag = BUTTON_NO_TAG;
    m_image.Reset(1);
    m_parent = nullptr;
}

// Leaves the checked flag, text, sounds, strip steps, grab values, label and parent as they were.
std::uint32_t Button::Setup(std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY,
                            std::int32_t width, std::int32_t height, std::uint16_t kind, std::uint8_t layout,
                            std::uint8_t hitShape, std::uint32_t baseSlot, std::uint16_t group,
                            std::uint32_t id, std::uint16_t tag) {
    m_image.SetPosition(static_cast<float>(x), static_cast<float>(y), 0.0f);
    // Relative to the image position, so the hit area follows the picture when it or its parent
    // moves.
    m_hitRect = {0, 0, width, height};
    m_dragRange = {};
    m_kind = kind;
    m_hitShape = hitShape;
    m_layout = layout;
    m_currentSlot = m_baseSlot = baseSlot;
    m_state = BUTTON_NORMAL;
    m_appliedState = BUTTON_NO_STATE;
    // Kept as the picture of state 0. ApplyState counts its offsets from here, not from the
    // image's present rectangle, so they never add up over several changes.
    m_sourceRect = {srcX, srcY, width, height};
    m_image.SetSourceRect(srcX, srcY, width, height);
    m_group = group;
    m_id = id;
    m_tag = tag;
    return 1;
}

std::uint32_t Button::SetParent(GraphicObject* parent) {
    m_parent = parent;
    return 1;
}

std::uint32_t Button::SetExtraRect(std::uint16_t labelMode, const ButtonRect* rect) {
    m_labelMode = labelMode;
    // A null rectangle changes the mode alone and keeps the earlier rectangle.
    if (rect) m_labelRect = *rect;
    return 1;
}

void Button::SetText(const char* text) {
    std::memset(m_text, 0, sizeof m_text);
    if (text) CopyCharsBounded(m_text, sizeof m_text, text);
}

// Equal ends on an axis lock the knob on that axis, see Drag. Kind 0 keeps the present kind.
void Button::SetDragRange(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY,
                          std::uint16_t kind) {
    m_dragRange = {minX, minY, maxX, maxY};
    if (kind != 0) m_kind = kind;
}

void Button::SetSoundPreset(std::int32_t preset) {
    // An unknown preset leaves both names as they are; it does not clear them.
    if (preset < 0 || preset >= static_cast<std::int32_t>(sizeof kSoundPresets / sizeof kSoundPresets[0]))
        return;
    CopySoundName(m_hoverSound, kSoundPresets[preset].hover);
    CopySoundName(m_clickSound, kSoundPresets[preset].click);
}

void Button::SetSounds(const char* hoverName, const char* clickName) {
    CopySoundName(m_hoverSound, hoverName);
    CopySoundName(m_clickSound, clickName);
}

void Button::SetState(std::uint32_t state) {
    m_state = state;
    // Any value other than the state forces ApplyState to run, even when the state is unchanged.
    // For 0xFFFFFFFF the unsigned sum wraps to 0, which still differs.
    m_appliedState = state + 1;
    ApplyState();
}

std::uint32_t Button::ApplyState() {
    if (m_state == m_appliedState) return 0;
    const ButtonRect& r = m_sourceRect;
    switch (m_layout) {
        case STRIP_SLOTS:
            // Base slot 40 with the pressed state 2 shows slot 42.
            m_currentSlot = m_baseSlot + m_state;
            break;
        case STRIP_VERTICAL:
            // With y 100 and height 30, hover (1) reads from y 130 and pressed (2) from y 160.
            m_image.SetSourceRect(r.x, StripOffset(r.y, r.height, m_state), r.width, r.height);
            break;
        case STRIP_STEPS:
            m_image.SetSourceRect(StripOffset(r.x, m_stripStepX, m_state),
                                  StripOffset(r.y, m_stripStepY, m_state), r.width, r.height);
            break;
        // An unknown layout keeps its picture, but the state still counts as applied below.
        default:
            break;
    }
    m_appliedState = m_state;
    return 1;
}

float Button::PositionX() const {
    float x = m_image.m_current.m_position[0];
    if (m_parent) x += m_parent->m_current.m_position[0];
    return x;
}

float Button::PositionY() const {
    float y = m_image.m_current.m_position[1];
    if (m_parent) y += m_parent->m_current.m_position[1];
    return y;
}

bool Button::Hit(std::int32_t mouseX, std::int32_t mouseY) {
    if (m_hitShape != HIT_RECT) return false;
    const float px = PositionX();
    const float py = PositionY();
    const float left = px + static_cast<float>(m_hitRect.x);
    const float top = py + static_cast<float>(m_hitRect.y);
    const float mx = static_cast<float>(mouseX);
    const float my = static_cast<float>(mouseY);
    // Both far edges count as inside.
    if (mx < left || mx > left + static_cast<float>(m_hitRect.width)) return false;
    if (my < top || my > top + static_cast<float>(m_hitRect.height)) return false;
    // Measured from the image position, not from the hit rectangle: a picture at 100 with the
    // pointer at 112 gives 12. Written only on a hit, so a miss keeps the last offsets.
    m_hitOffsetX = static_cast<std::int16_t>(static_cast<std::int64_t>(mouseX) - TruncToInt(px));
    m_hitOffsetY = static_cast<std::int16_t>(static_cast<std::int64_t>(mouseY) - TruncToInt(py));
    return true;
}

std::uint32_t Button::Update(std::int32_t mouseX, std::int32_t mouseY, std::uint32_t leftState) {
    if (m_kind == BUTTON_INERT || m_kind == BUTTON_PICTURE) return 0;
    // A picture that is not fully opaque, or whose parent is not, ignores the mouse and keeps its
    // state.
    if (m_image.m_current.m_alpha < 1.0f) return 0;
    if (m_parent && m_parent->m_current.m_alpha < 1.0f) return 0;
    std::uint32_t result = 0;
    if (Hit(mouseX, mouseY)) {
        if (leftState == INPUT_PRESSED) {
            // Toggles on INPUT_PRESSED alone; doing it for INPUT_HELD too would flip the flag on
            // every call while the button is down.
            if (m_kind == SW_PUSH) m_checked = m_checked ? 0 : 1;
            // A radio button can only be switched on here. Clearing the rest of its group is left
            // to the button list.
            if (m_kind == SW_GROUP && m_checked == 0) m_checked = 1;
        }
        if (leftState == INPUT_UP) {
            m_state = BUTTON_HOVER;
            // Arms the grab while the mouse button is up, so the next press takes a fresh offset.
            m_grabPending = 1;
        } else if (leftState == INPUT_PRESSED || leftState == INPUT_HELD || leftState == INPUT_RELEASED) {
            m_state = BUTTON_PRESSED;
            // Taken once per press. Refreshing it while held would make the knob's target its own
            // present place, and it would not follow the pointer.
            if (m_grabPending) {
                m_grabX = m_hitOffsetX;
                m_grabY = m_hitOffsetY;
                m_grabPending = 0;
            }
            result = 1;
        }
    } else if (!(m_kind == SW_SLIDE && leftState == INPUT_HELD)) {
        // A held knob stays grabbed outside its rectangle; everything else lets go.
        m_state = m_checked ? BUTTON_PRESSED : BUTTON_NORMAL;
        // A checked button falls back to its pressed picture when the pointer leaves, and a press
        // that enters later takes a new grab point.
        m_grabPending = 1;
    }
    ApplyState();
    return result;
}

// With range 100 to 300, grab 12 and the pointer at 262, the knob goes to 250; the next call
// reports (250 - 100) / 200 = 0.75.
std::uint32_t Button::Drag(std::int32_t mouseX, std::int32_t mouseY, float* outFractionX,
                           float* outFractionY) {
    if (m_kind != SW_SLIDE || m_state != BUTTON_PRESSED) return 0;
    const float x0 = m_image.m_current.m_position[0];
    const float y0 = m_image.m_current.m_position[1];
    const DragRange& d = m_dragRange;
    // Widened first, since the difference of two 32-bit values can leave the 32-bit range.
    const std::int64_t wantX = static_cast<std::int64_t>(mouseX) - m_grabX;
    const std::int64_t wantY = static_cast<std::int64_t>(mouseY) - m_grabY;
    // A locked axis keeps its present place, cut to whole pixels.
    const std::int32_t x = d.minX == d.maxX ? TruncToInt(x0) : ClampRange(wantX, d.minX, d.maxX);
    const std::int32_t y = d.minY == d.maxY ? TruncToInt(y0) : ClampRange(wantY, d.minY, d.maxY);
    m_image.SetPosition(static_cast<float>(x), static_cast<float>(y), 0.0f);
    // The knob as it stood when the call began: a knob that stops reports its place a frame later.
    if (outFractionX && d.maxX != d.minX)
        *outFractionX =
            static_cast<float>((x0 - static_cast<double>(d.minX)) / (static_cast<double>(d.maxX) - d.minX));
    // A locked axis would divide by zero, so its output is not written and the caller must preset
    // it. A reversed range counts from its min end: 300 to 100 with the knob at 250 gives 0.25.
    // The fraction is not clamped, so a knob that started outside its range reports a value
    // outside 0 to 1.
    if (outFractionY && d.maxY != d.minY)
        *outFractionY =
            static_cast<float>((y0 - static_cast<double>(d.minY)) / (static_cast<double>(d.maxY) - d.minY));
    return 1;
}
