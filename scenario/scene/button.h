#pragma once
// One interactive picture of a screen: shows a picture of a strip chosen by its state,
// tests the mouse against its rectangle, toggles, acts as a radio button or a slider
// knob and carries a command code. It never reads the mouse, plays or draws by itself:
// the caller passes the pointer and the left-button state, plays the sound names (the
// UI command dispatcher, through the sound channels) and draws the slot with the image
// (DrawButtonRange of the scene layers). Plain data; main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/animation/graphic_object.h"

// Kinds (the switch-kind names the configuration screen reads).
constexpr std::uint16_t BUTTON_INERT = 0;
constexpr std::uint16_t BUTTON_PICTURE = 0x100;  // inert; a picture that only shows
constexpr std::uint16_t SW_ONE = 0x200;
constexpr std::uint16_t SW_ONE_TEXT = 0x201;  // push button of a menu's text item
constexpr std::uint16_t SW_PUSH = 0x202;
constexpr std::uint16_t SW_GROUP = 0x211;
constexpr std::uint16_t SW_SLIDE = 0x221;

// Strip layouts.
constexpr std::uint8_t STRIP_SLOTS = 0;     // base slot + state
constexpr std::uint8_t STRIP_VERTICAL = 1;  // one picture height per state
constexpr std::uint8_t STRIP_STEPS = 4;     // strip step x and y per state

// Hit shapes.
constexpr std::uint8_t HIT_NONE = 0;
constexpr std::uint8_t HIT_RECT = 1;

// States.
constexpr std::uint32_t BUTTON_NORMAL = 0;
constexpr std::uint32_t BUTTON_HOVER = 1;
constexpr std::uint32_t BUTTON_PRESSED = 2;  // pressed, held or checked
constexpr std::uint32_t BUTTON_NO_STATE = 0xFFFFFFFFu;

constexpr std::uint16_t BUTTON_NO_TAG = 0xFFFF;
constexpr std::size_t kButtonTextSize = 1024;
constexpr std::size_t kButtonSoundSize = 32;

struct ButtonRect {
    std::int32_t x = 0;  // left
    std::int32_t y = 0;  // top
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct DragRange {
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
};

class Button {
public:
    Button();
    virtual ~Button() = default;
    Button(const Button&) = default;
    Button& operator=(const Button&) = default;

    void Reset();
    std::uint32_t Setup(std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY,
                        std::int32_t width, std::int32_t height, std::uint16_t kind, std::uint8_t layout,
                        std::uint8_t hitShape, std::uint32_t baseSlot, std::uint16_t group, std::uint32_t id,
                        std::uint16_t tag);
    std::uint32_t SetParent(GraphicObject* parent);
    std::uint32_t SetExtraRect(std::uint16_t labelMode, const ButtonRect* rect);
    // Cut to 1023 bytes, never inside a double-byte character.
    void SetText(const char* text);
    void SetDragRange(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY,
                      std::uint16_t kind);
    void SetSoundPreset(std::int32_t preset);
    // A name longer than 31 bytes would name another sound once cut: it clears the field.
    void SetSounds(const char* hoverName, const char* clickName);
    void SetState(std::uint32_t state);
    std::uint32_t ApplyState();
    // leftState is the left button's Input state (INPUT_UP ... INPUT_RELEASED). 1 while
    // the button is pressed inside.
    std::uint32_t Update(std::int32_t mouseX, std::int32_t mouseY, std::uint32_t leftState);
    std::uint32_t Drag(std::int32_t mouseX, std::int32_t mouseY, float* outFractionX, float* outFractionY);

    // Own position plus the parent's: what the hit test and the drawing use.
    float PositionX() const;
    float PositionY() const;

    GraphicObject m_image;
    GraphicObject* m_parent = nullptr;
    std::uint16_t m_kind = 0;
    std::uint8_t m_layout = 0;
    std::uint8_t m_hitShape = 0;
    std::uint8_t m_checked = 0;
    ButtonRect m_hitRect;
    DragRange m_dragRange;
    ButtonRect m_sourceRect;
    char m_text[kButtonTextSize] = {};
    char m_hoverSound[kButtonSoundSize] = {};
    char m_clickSound[kButtonSoundSize] = {};
    std::uint8_t m_hoverSoundPlayed = 0;
    std::uint32_t m_state = BUTTON_NORMAL;
    std::uint32_t m_appliedState = BUTTON_NO_STATE;
    std::uint32_t m_currentSlot = 0;
    std::uint32_t m_baseSlot = 0;
    std::uint16_t m_group = 0;
    std::uint32_t m_id = 0;
    std::int16_t m_stripStepX = 0;
    std::int16_t m_stripStepY = 0;
    std::uint16_t m_grabPending = 0;
    std::int16_t m_grabX = 0;
    std::int16_t m_hitOffsetX = 0;
    std::int16_t m_grabY = 0;
    std::int16_t m_hitOffsetY = 0;
    ButtonRect m_labelRect;  // inside text slot 25
    std::uint16_t m_labelMode = 0;
    std::uint16_t m_tag = BUTTON_NO_TAG;

private:
    bool Hit(std::int32_t mouseX, std::int32_t mouseY);
};
