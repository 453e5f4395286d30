/*
 * Animates one picture through a queue of keys and, beside that, through a list of named frames.
 * Keys are built in the slot after the last committed one and then pushed. AdvanceKey takes the
 * oldest key as the target, notes start and difference, and moves the key's time window on. Update
 * turns the time into a fraction t and lets the Step methods write the current state from start,
 * difference and target. The clock must be set after a reset or a clearing of the keys, since both
 * put the key times back to 0.
 */
#include "engine/animation/graphic_object.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "engine/base/text_field.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Linear float step: start + t x delta while t < 1, then exactly the target.
std::uint32_t FloatStep(float* value, float start, float delta, float target, float t) {
    if (t < 1.0f) {
        *value = start + t * delta;
        // 1 counts as still moving in the caller; 0 tells it that the target has been reached.
        return 1;
    }
    *value = target;
    return 0;
}

// Integer step of a rectangle value: the truncated product is cut to 16 bits with sign.
std::uint32_t IntStep(std::int32_t* value, std::int32_t start, std::int32_t delta, std::int32_t target,
                      float t) {
    if (t < 1.0f) {
        // With start 100, delta -25 and t 0.5 the product -12.5 becomes -12 and the value 88.
        auto part = static_cast<std::int16_t>(TruncSaturated(static_cast<float>(delta) * t));
        *value =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(part));
        return 1;
    }
    *value = target;
    return 0;
}

// Subtracts as unsigned, so the result wraps round where a signed overflow would be undefined: the
// lowest value less 1 gives the highest.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Angles stay in 0..360 (360 itself stays). A broken or huge value is reduced first so
// the subtraction loop always ends.
float WrapAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    if (a > 360.0f) {
        // Leaves a value between 0 and 720 for the loop: 3700 becomes 100 + 360 = 460, and the
        // loop makes it 100.
        if (a > 3600.0f) a = std::fmod(a, 360.0f) + 360.0f;
        while (a > 360.0f) a -= 360.0f;
    } else {
        if (a < -3600.0f) a = std::fmod(a, 360.0f);
        while (a < 0.0f) a += 360.0f;
    }
    return a;
}

float Radians(float degrees) { return static_cast<float>(degrees * std::numbers::pi * (1.0 / 180.0)); }

// The signed way from start to target. Upwards from 350 to 10 gives 360 - 350 + 10 = 20, downwards
// from 10 to 350 gives -20. The other modes do not use the difference, so it stays as it was.
float RotationDelta(std::uint16_t mode, float start, float target, float old) {
    switch (mode) {
        case MOTION_LINEAR:
            return target - start;
        case MOTION_TURN_UP:
            return start <= target ? target - start : 360.0f - start + target;
        case MOTION_TURN_DOWN:
            return start >= target ? target - start : -(360.0f - target + start);
        default:
            return old;
    }
}

// Forces an index into 0..count - 1. An empty list gives 0, so the caller's array must have a
// first entry.
int ClampIndex(std::int32_t v, int count) {
    if (count <= 0 || v < 0) return 0;
    return v >= count ? count - 1 : v;
}

// Checks that the pattern holds plain text, "%%" and at most one integer conversion
// with flags, width and precision only: anything else would read arguments not given.
bool FramePatternIsSafe(const char* pattern) {
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            ++p;
            // At most two digits of width and two of precision: "%03d" passes (the 0 is a flag),
            // "%100d" is refused.
            if (++digits > 2) return false;
        }
        if (*p == '.') {
            ++p;
            digits = 0;
            while (*p >= '0' && *p <= '9') {
                ++p;
                if (++digits > 2) return false;
            }
        }
        // strchr also finds the terminating zero, so a pattern that ends after its % needs the
        // second test. Length letters and * are not in the list and are refused here too.
        if (std::strchr("diouxX", *p) == nullptr || *p == '\0') return false;
        if (++conversions > 1) return false;
    }
    return true;
}

}  // namespace

// Reset leaves m_delta alone, so it gets its neutral values here.
GraphicObject::GraphicObject() {
    m_current.Reset(1);
    m_start.Reset(1);
    m_target.Reset(1);
    m_delta.Reset(1);
    for (GraphicElement& key : m_keys) key.Reset(1);
    for (CellFrame& frame : m_frames) frame = CellFrame{};
    Reset(1);
}

// At most kKeySlots - 1 whatever m_keyCount holds, so m_keys[count], the slot in which a new key
// is built, always exists.
int GraphicObject::CommittedKeys() const { return ClampIndex(m_keyCount, kKeySlots); }

// Clears the key times along with the frame list. The frame number 0 switches the frame part of
// Update off.
void GraphicObject::ClearCell() {
    for (CellFrame& frame : m_frames) frame = CellFrame{};
    m_lastFrameNumber = 0;
    m_loopFirst = 0;
    m_loopLast = 0;
    m_extraFrameIndex = 0;
    m_currentFrame = 0;
    m_keyStart = 0;
    m_keyEnd = 0;
    m_cellStart = 0;
    m_nextFrameTime = 0;
}

void GraphicObject::Reset(std::uint32_t resetRects) {
    m_current.Reset(resetRects);
    m_start.Reset(resetRects);
    m_target.Reset(resetRects);
    for (GraphicElement& key : m_keys) key.Reset(resetRects);
    m_keyCount = 0;
    m_keyPending = 0;
    ClearCell();
    m_centreX = kNoCentre;
    m_centreY = kNoCentre;
}

// Keeps the picture's values and drops the queue. With both key times 0, t is 1 in the next
// Update, so a linear motion still running lands on its target unless a new key is pushed first.
// The target's duration must become 0 because the next AdvanceKey adds it to m_keyStart.
void GraphicObject::ClearKeys() {
    m_current.m_duration = 0;
    m_start.m_duration = 0;
    m_target.m_duration = 0;
    for (GraphicElement& key : m_keys) key.Reset(1);
    m_keyCount = 0;
    m_keyPending = 0;
    ClearCell();
}

// Start, current and target are made equal, so the picture rests in the given state and the first
// key sets out from there.
void GraphicObject::InitFromElement(const GraphicElement& element) {
    Reset(1);
    m_current = element;
    m_start = element;
    m_target = element;
}

// Gives the state the picture is heading for: the newest key while none has been taken since the
// last push, otherwise the target of the running key.
void GraphicObject::GetTargetElement(GraphicElement* out) const {
    if (out == nullptr) return;
    int count = CommittedKeys();
    // A pending flag without a committed key (a damaged image) falls back to the target.
    *out = (m_keyPending && count > 0) ? m_keys[count - 1] : m_target;
}

// Writes all three states, so the value shows at once and the next key starts from it. m_delta is
// not worked out again: a linear motion still running goes on from the new start by the old
// distance until its time is up. The other plain setters work the same way.
std::uint32_t GraphicObject::SetPosition(float x, float y, float z) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_position[0] = x;
        e->m_position[1] = y;
        e->m_position[2] = z;
    }
    return 1;
}

// The Step methods look at the modes in m_current; the copy in the target is what a later
// AdvanceKey carries over.
std::uint32_t GraphicObject::SetPositionModes(std::uint16_t mx, std::uint16_t my, std::uint16_t mz) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_positionMode[0] = mx;
        e->m_positionMode[1] = my;
        e->m_positionMode[2] = mz;
    }
    return 1;
}

std::uint32_t GraphicObject::SetRotation(float x, float y, float z) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_rotation[0] = x;
        e->m_rotation[1] = y;
        e->m_rotation[2] = z;
    }
    return 1;
}

std::uint32_t GraphicObject::SetRotationModes(std::uint16_t mx, std::uint16_t my, std::uint16_t mz) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_rotationMode[0] = mx;
        e->m_rotationMode[1] = my;
        e->m_rotationMode[2] = mz;
    }
    return 1;
}

std::uint32_t GraphicObject::SetScale(float x, float y, float z) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_scale[0] = x;
        e->m_scale[1] = y;
        e->m_scale[2] = z;
    }
    return 1;
}

std::uint32_t GraphicObject::SetScaleModes(std::uint16_t mx, std::uint16_t my, std::uint16_t mz) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_scaleMode[0] = mx;
        e->m_scaleMode[1] = my;
        e->m_scaleMode[2] = mz;
    }
    return 1;
}

std::uint32_t GraphicObject::SetAlphaValue(float alpha) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) e->m_alpha = alpha;
    return 1;
}

std::uint32_t GraphicObject::SetAlphaMode(std::uint16_t mode) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) e->m_alphaMode = mode;
    return 1;
}

std::uint32_t GraphicObject::SetAlpha(float alpha, std::uint16_t mode) {
    SetAlphaValue(alpha);
    return SetAlphaMode(mode);
}

std::uint32_t GraphicObject::SetSourceRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) {
        e->m_rect[RECT_X] = x;
        e->m_rect[RECT_Y] = y;
        e->m_rect[RECT_WIDTH] = width;
        e->m_rect[RECT_HEIGHT] = height;
    }
    return 1;
}

// Changes no key time. The target's duration is what the next AdvanceKey adds to m_keyStart, so it
// should match the running window m_keyEnd - m_keyStart.
std::uint32_t GraphicObject::SetDuration(std::uint32_t ms) {
    for (GraphicElement* e : {&m_current, &m_start, &m_target}) e->m_duration = ms;
    return 1;
}

// Fills the first free slot from the key before it, or from the target if the queue is empty. What
// the SetKey methods leave alone thus keeps its previous value. The key does not count until
// PushKey, and no Update may come between, since AdvanceKey shifts the queue and PushKey would
// then commit another slot.
std::uint32_t GraphicObject::BeginKey() {
    int count = CommittedKeys();
    GraphicElement& key = m_keys[count];
    key = count > 0 ? m_keys[count - 1] : m_target;
    key.ClearKeyModes();
    return 1;
}

// With mode 0 the value does not move during the key. It reaches m_current only when a further key
// is taken with force, which first copies the whole target over.
std::uint32_t GraphicObject::SetKeyPosition(std::uint16_t mx, float x, std::uint16_t my, float y,
                                            std::uint16_t mz, float z) {
    GraphicElement& key = EditedKey();
    key.m_positionMode[0] = mx;
    key.m_position[0] = x;
    key.m_positionMode[1] = my;
    key.m_position[1] = y;
    key.m_positionMode[2] = mz;
    key.m_position[2] = z;
    return 1;
}

// The swing values are the angles in degrees at the key's end; the angle starts from the one the
// previous state had.
std::uint32_t GraphicObject::SetKeyPositionSwing(std::uint16_t mx, float x, float swingX, std::uint16_t my,
                                                 float y, float swingY, std::uint16_t mz, float z,
                                                 float swingZ) {
    SetKeyPosition(mx, x, my, y, mz, z);
    GraphicElement& key = EditedKey();
    key.m_swing[0] = swingX;
    key.m_swing[1] = swingY;
    key.m_swing[2] = swingZ;
    return 1;
}

std::uint32_t GraphicObject::SetKeyRotation(std::uint16_t mx, float x, std::uint16_t my, float y,
                                            std::uint16_t mz, float z) {
    GraphicElement& key = EditedKey();
    key.m_rotationMode[0] = mx;
    key.m_rotation[0] = x;
    key.m_rotationMode[1] = my;
    key.m_rotation[1] = y;
    key.m_rotationMode[2] = mz;
    key.m_rotation[2] = z;
    return 1;
}

std::uint32_t GraphicObject::SetKeyScale(std::uint16_t mx, float x, std::uint16_t my, float y,
                                         std::uint16_t mz, float z) {
    GraphicElement& key = EditedKey();
    key.m_scaleMode[0] = mx;
    key.m_scale[0] = x;
    key.m_scaleMode[1] = my;
    key.m_scale[1] = y;
    key.m_scaleMode[2] = mz;
    key.m_scale[2] = z;
    return 1;
}

std::uint32_t GraphicObject::SetKeyAlpha(std::uint16_t mode, float alpha) {
    GraphicElement& key = EditedKey();
    key.m_alphaMode = mode;
    key.m_alpha = alpha;
    return 1;
}

std::uint32_t GraphicObject::SetKeyRect(std::uint16_t mode, std::int16_t x, std::int16_t y,
                                        std::int16_t width, std::int16_t height) {
    return SetKeyRectModes(mode, x, mode, y, mode, width, mode, height);
}

std::uint32_t GraphicObject::SetKeyRectModes(std::uint16_t mx, std::int16_t x, std::uint16_t my,
                                             std::int16_t y, std::uint16_t mw, std::int16_t width,
                                             std::uint16_t mh, std::int16_t height) {
    GraphicElement& key = EditedKey();
    key.m_rectMode[RECT_X] = mx;
    key.m_rect[RECT_X] = x;
    key.m_rectMode[RECT_Y] = my;
    key.m_rect[RECT_Y] = y;
    key.m_rectMode[RECT_WIDTH] = mw;
    key.m_rect[RECT_WIDTH] = width;
    key.m_rectMode[RECT_HEIGHT] = mh;
    key.m_rect[RECT_HEIGHT] = height;
    return 1;
}

// With 0 ms the window is empty, t is 1 at once and linear motions jump to their targets.
std::uint32_t GraphicObject::SetKeyDuration(std::uint32_t ms) {
    EditedKey().m_duration = ms;
    return 1;
}

// Commits the slot filled since BeginKey. The pending flag makes the next Update take a key
// without waiting for m_keyEnd. When the queue is full it returns 0 and the key stays uncommitted.
std::uint32_t GraphicObject::PushKey() {
    if (CommittedKeys() >= kMaxKeys) return 0;
    m_keyCount = CommittedKeys() + 1;
    m_keyPending = 1;
    return 1;
}

void GraphicObject::CopyTargetToKey(int k, std::uint32_t resetModes) {
    if (k < 0 || k >= kKeySlots) return;
    m_keys[k] = m_target;
    if (resetModes) m_keys[k].ClearKeyModes();
}

// Indexes outside the slots are ignored. So is a copy onto itself, which leaves the modes as they
// are even with resetModes.
void GraphicObject::CopyKey(int dst, int src, std::uint32_t resetModes) {
    if (dst < 0 || dst >= kKeySlots || src < 0 || src >= kKeySlots || dst == src) return;
    m_keys[dst] = m_keys[src];
    if (resetModes) m_keys[dst].ClearKeyModes();
}

void GraphicObject::CopyTargetToCurrent(std::uint32_t keepModes) {
    m_current = m_target;
    if (!keepModes) m_current.ClearKeyModes();
}

// Takes the oldest key as the new target; returns 0 and changes nothing if the queue is empty.
// With force the old target counts as reached and becomes the start; without it the motion sets
// out from wherever the picture is now.
std::uint32_t GraphicObject::AdvanceKey(std::uint32_t force) {
    int count = CommittedKeys();
    if (count == 0) return 0;
    if (force) {
        m_start = m_target;
        CopyTargetToCurrent(0);
    } else {
        m_start = m_current;
    }
    // Must be read before m_target is overwritten: it is the length of the key that ends here.
    std::uint32_t ended = m_target.m_duration;
    m_target = m_keys[0];
    // Only the modes go to m_current, not the values; the Step methods bring those over as t
    // grows.
    for (int i = 0; i < 3; ++i) {
        m_current.m_positionMode[i] = m_target.m_positionMode[i];
        m_current.m_rotationMode[i] = m_target.m_rotationMode[i];
        m_current.m_scaleMode[i] = m_target.m_scaleMode[i];
    }
    m_current.m_alphaMode = m_target.m_alphaMode;
    for (int i = 0; i < 4; ++i) m_current.m_rectMode[i] = m_target.m_rectMode[i];
    // Moves the queue down by one. The freed last slot keeps its old contents, which BeginKey
    // overwrites.
    for (int i = 0; i + 1 < count; ++i) m_keys[i] = m_keys[i + 1];
    m_keyCount = count - 1;

    for (int i = 0; i < 3; ++i) {
        m_delta.m_position[i] = m_target.m_position[i] - m_start.m_position[i];
        m_delta.m_swing[i] = m_target.m_swing[i] - m_start.m_swing[i];
        m_delta.m_scale[i] = m_target.m_scale[i] - m_start.m_scale[i];
        m_delta.m_rotation[i] = RotationDelta(m_target.m_rotationMode[i], m_start.m_rotation[i],
                                              m_target.m_rotation[i], m_delta.m_rotation[i]);
    }
    m_delta.m_alpha = m_target.m_alpha - m_start.m_alpha;
    for (int i = 0; i < 4; ++i) {
        m_delta.m_colour[i] = m_target.m_colour[i] - m_start.m_colour[i];
        m_delta.m_rect[i] = WrapSub(m_target.m_rect[i], m_start.m_rect[i]);
    }
    // Times move on by the durations, never from now: chained keys do not drift.
    m_keyStart += ended;
    // From a base of 1000 with keys of 500 and 300 ms the windows are 1000..1500 and 1500..1800,
    // even if the Update that takes the second key comes at 1510.
    m_keyEnd += m_target.m_duration;
    m_keyPending = 0;
    return 1;
}

// Opens an empty window at now, so the first key starts there. Call it after ClearKeys, with the
// target's duration at 0; otherwise that duration shifts the first key's start. A time of 0 is
// stored as 1, which sets it apart from the cleared state.
std::uint32_t GraphicObject::SetTimeBase(std::uint32_t now) {
    if (now == 0) now = 1;
    m_keyStart = now;
    m_keyEnd = now;
    return 1;
}

// Moves x and y only. A finished motion clears its mode in m_current, so later calls leave the
// value alone.
std::uint32_t GraphicObject::StepPosition(float t) {
    std::uint32_t moving = 0;
    for (int i = 0; i < 2; ++i) {
        float& pos = m_current.m_position[i];
        std::uint16_t& mode = m_current.m_positionMode[i];
        switch (mode) {
            case MOTION_LINEAR:
                if (FloatStep(&pos, m_start.m_position[i], m_delta.m_position[i], m_target.m_position[i],
                              t)) {
                    moving = 1;
                } else {
                    mode = 0;
                }
                break;
            case MOTION_STEP:
                // Added once per call whatever t is, so the speed depends on how often Update
                // runs. The motion outlasts its key's time and stops only at one of the two bounds
                // or when another key changes the mode.
                pos += m_target.m_position[i];
                if (pos <= -2048.0f) {
                    pos = -2048.0f;
                    mode = 0;
                } else if (pos >= 2848.0f) {
                    pos = 2848.0f;
                    mode = 0;
                } else {
                    moving = 1;
                }
                break;
            case MOTION_HOLD:
                // A key that only waits ends with its time, or the object never rests.
                if (t < 1.0f) {
                    moving = 1;
                } else {
                    mode = 0;
                }
                break;
            case MOTION_SINE:
            case MOTION_COSINE:
                if (t < 1.0f) {
                    float& swing = m_current.m_swing[i];
                    swing = m_start.m_swing[i] + t * m_delta.m_swing[i];
                    float wave = mode == MOTION_SINE ? std::sin(Radians(swing)) : std::cos(Radians(swing));
                    // The difference is the height of the swing. From angle 0 to 360 with a
                    // difference of 50, t 0.25 gives sin 90 = 1 and the place start + 50.
                    pos = m_start.m_position[i] + wave * m_delta.m_position[i];
                    moving = 1;
                } else {
                    // Only the angle is set to its end value; the position stays where the last
                    // step put it.
                    m_current.m_swing[i] = m_target.m_swing[i];
                    mode = 0;
                }
                break;
            default:
                break;
        }
    }
    return moving;
}

std::uint32_t GraphicObject::StepRotation(float t) {
    std::uint32_t moving = 0;
    for (int i = 0; i < 3; ++i) {
        float& angle = m_current.m_rotation[i];
        std::uint16_t& mode = m_current.m_rotationMode[i];
        switch (mode) {
            case MOTION_LINEAR:
            case MOTION_TURN_UP:
            case MOTION_TURN_DOWN:
                if (FloatStep(&angle, m_start.m_rotation[i], m_delta.m_rotation[i], m_target.m_rotation[i],
                              t)) {
                    moving = 1;
                } else {
                    mode = 0;
                    // On a turn up from 350 to 10 the angle runs past 360 to nearly 370, then
                    // FloatStep sets 10. The wrap is for targets that lie outside the range
                    // themselves, such as 400, which becomes 40.
                    angle = WrapAngle(angle);
                }
                break;
            case MOTION_SPIN_UP:
                // Spins ignore t and do not count as moving, so an endless spin does not keep
                // Update from reporting rest.
                angle = WrapAngle(angle + m_target.m_rotation[i]);
                break;
            case MOTION_SPIN_DOWN:
                angle = WrapAngle(angle - m_target.m_rotation[i]);
                break;
            default:
                break;
        }
    }
    return moving;
}

std::uint32_t GraphicObject::StepScale(float t) {
    std::uint32_t moving = 0;
    for (int i = 0; i < 3; ++i) {
        if (m_current.m_scaleMode[i] != MOTION_LINEAR) continue;
        if (FloatStep(&m_current.m_scale[i], m_start.m_scale[i], m_delta.m_scale[i], m_target.m_scale[i],
                      t)) {
            moving = 1;
        } else {
            m_current.m_scaleMode[i] = 0;
        }
    }
    return moving;
}

std::uint32_t GraphicObject::StepAlpha(float t) {
    float& alpha = m_current.m_alpha;
    // A reference into the target: the pulse modes turn the step's sign round there, so that the
    // next call goes the other way.
    float& step = m_target.m_alpha;
    std::uint16_t& mode = m_current.m_alphaMode;
    switch (mode) {
        case ALPHA_HOLD:
            // Changes nothing but counts as moving until another mode is set.
            return 1;
        case MOTION_LINEAR:
            if (FloatStep(&alpha, m_start.m_alpha, m_delta.m_alpha, m_target.m_alpha, t)) return 1;
            mode = 0;
            return 0;
        case ALPHA_PULSE_UP:
            alpha += step;
            if (alpha >= 1.0f) {
                alpha = 1.0f;
                step = -step;
            }
            // The end of the way back. From 0.5 with step 0.25 alpha goes 0.75, 1, 0.75 and so on
            // to 0; exactly 0 still counts as moving, and the next call ends the pulse with the
            // step's sign restored.
            if (alpha < 0.0f) {
                alpha = 0.0f;
                step = -step;
                mode = 0;
                return 0;
            }
            return 1;
        case ALPHA_PULSE_DOWN:
            // The mirror image: it needs a negative step to fall to 0 first, then rises and ends
            // once the sum passes 1.
            alpha += step;
            if (alpha <= 0.0f) {
                alpha = 0.0f;
                step = -step;
            }
            if (alpha <= 1.0f) return 1;
            alpha = 1.0f;
            step = -step;
            mode = 0;
            return 0;
        default:
            return 0;
    }
}

std::uint32_t GraphicObject::StepRect(float t) {
    std::uint32_t moving = 0;
    // Width and height first: the grow-back modes place x and y from the new size.
    for (int axis = 0; axis < 2; ++axis) {
        const int size = axis == 0 ? RECT_WIDTH : RECT_HEIGHT;
        std::uint16_t& mode = m_current.m_rectMode[size];
        if (mode != MOTION_LINEAR && mode != RECT_GROW_BACK) continue;
        std::uint32_t stepMoving = IntStep(&m_current.m_rect[size], m_start.m_rect[size],
                                           m_delta.m_rect[size], m_target.m_rect[size], t);
        if (mode == RECT_GROW_BACK) {
            // Overwrites what StepPosition wrote for this axis, so StepRect must run after it.
            // From position 200 with the width at 20 the picture stands at 180 and its right edge
            // stays at 200.
            m_current.m_position[axis] =
                m_start.m_position[axis] - static_cast<float>(m_current.m_rect[size]);
        }
        if (stepMoving) {
            moving = 1;
        } else {
            mode = 0;
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        const int edge = axis == 0 ? RECT_X : RECT_Y;
        const int size = axis == 0 ? RECT_WIDTH : RECT_HEIGHT;
        std::uint16_t& mode = m_current.m_rectMode[edge];
        if (mode == MOTION_LINEAR) {
            if (IntStep(&m_current.m_rect[edge], m_start.m_rect[edge], m_delta.m_rect[edge],
                        m_target.m_rect[edge], t)) {
                moving = 1;
            }
        } else if (mode == RECT_GROW_BACK) {
            // The cut-out moves with the size: start x 100 and width 20 give x 80, so its far edge
            // stays at 100.
            m_current.m_rect[edge] = WrapSub(m_start.m_rect[edge], m_current.m_rect[size]);
            // The size's mode is already 0 if the growth ended in this call, so the edge stops
            // together with it.
            mode = m_current.m_rectMode[size];
        }
    }
    return moving;
}

// Call it with times that do not go back. Takes at most one key per call unless forced; after a
// long gap the queue catches up key by key. With force it runs through all waiting keys.
std::uint32_t GraphicObject::Update(std::uint32_t now, std::uint32_t force) {
    if (now >= m_keyEnd || m_keyPending) AdvanceKey(1);
    if (force) {
        while (AdvanceKey(1)) {
        }
        // Closes the window, so t is 1 below and linear motions land on the last key's values.
        m_keyEnd = m_keyStart;
    }
    float t = 1.0f;
    // An empty window would divide by zero; it counts as finished instead.
    if (m_keyEnd != m_keyStart) {
        std::uint32_t elapsed = now - m_keyStart;
        std::uint32_t span = m_keyEnd - m_keyStart;
        t = static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(span));
    }
    std::uint32_t moving = 0;
    moving |= StepPosition(t);
    moving |= StepRotation(t);
    moving |= StepScale(t);
    moving |= StepAlpha(t);
    moving |= StepRect(t);
    // A key whose values all stand still also reports moving until its time is up.
    std::uint32_t result = (moving || now < m_keyEnd) ? UPDATE_MOVING : UPDATE_REST;

    // Moves on by one frame at most per call, and the frame change replaces the moving or rest
    // result.
    if (m_lastFrameNumber != 0 && now > m_nextFrameTime) {
        const int loopFirst = ClampIndex(m_loopFirst, kCellFrames);
        const int loopLast = ClampIndex(m_loopLast, kCellFrames);
        // Counted in 64 bits so that a damaged frame index cannot overflow. After the test next
        // lies inside the frame list.
        std::int64_t next = static_cast<std::int64_t>(m_currentFrame) + 1;
        if (next > loopLast || next < 0) next = loopFirst;
        m_currentFrame = static_cast<std::int32_t>(next);
        // Added to the planned time, not to now, so late calls do not slow the animation down.
        m_nextFrameTime += m_frames[next].m_duration;
        result = UPDATE_FRAME_CHANGED;
    }
    return result;
}

// Names the frames first..last from the pattern, as many as the list holds. The loop ends count
// from 1: with four frames, loopStart 2 and loopEnd 4 give indexes 1 and 3, so the frames run 0,
// 1, 2, 3, 1, 2, 3. It sets no time; StartCellAnimation must follow.
std::uint32_t GraphicObject::SetCellAnimation(const char* pattern, std::int32_t first, std::int32_t last,
                                              std::int32_t loopEnd, std::int32_t loopStart,
                                              std::int32_t extra, std::uint32_t frameMs) {
    if (pattern == nullptr || !FramePatternIsSafe(pattern)) return 0;
    // Format every name before touching a frame, so a refused call changes nothing.
    char names[kCellFrames][kFrameNameSize] = {};
    int filled = 0;
    for (int i = 0; i < kCellFrames && static_cast<std::int64_t>(first) + i <= last; ++i) {
        int n = std::snprintf(names[i], kFrameNameSize, pattern, static_cast<int>(first + i));
        // snprintf returns the full length needed, so a name that would be cut short is refused.
        if (n < 0 || n >= kFrameNameSize) return 0;
        filled = i + 1;
    }
    for (int i = 0; i < filled; ++i) {
        std::memcpy(m_frames[i].m_name, names[i], kFrameNameSize);
        m_frames[i].m_duration = frameMs;
    }
    m_lastFrameNumber = last;
    // The loop reads the frame list by index: keep both ends inside the filled frames.
    m_loopFirst = ClampIndex(static_cast<std::int32_t>(static_cast<std::int64_t>(loopStart) - 1), filled);
    m_loopLast = ClampIndex(static_cast<std::int32_t>(static_cast<std::int64_t>(loopEnd) - 1), filled);
    m_extraFrameIndex = WrapSub(extra, 1);
    m_currentFrame = 0;
    return 1;
}

// Shows the first frame from now for its full duration. Needs the frames already set, as it reads
// the first one's duration.
std::uint32_t GraphicObject::StartCellAnimation(std::uint32_t now) {
    m_currentFrame = 0;
    m_cellStart = now;
    if (m_lastFrameNumber > 0) m_nextFrameTime = now + m_frames[0].m_duration;
    return 1;
}

// Points into the object: the text changes when the frames are set again or cleared.
const char* GraphicObject::CurrentFrameName() const {
    return m_frames[ClampIndex(m_currentFrame, kCellFrames)].m_name;
}
