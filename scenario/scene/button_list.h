#pragma once
// The buttons of whatever the game screen shows now: the message window's own buttons,
// then its button bar's, then those of the choices or of an open screen. Screens build
// one button at a time at index m_count (several calls; the last one advances) and cut
// the count back when they close. One list for the program, held by the Engine.
// Main thread only.
#include <cstdint>

#include "scenario/scene/button.h"

constexpr std::int32_t kMaxButtons = 200;

class ButtonList {
public:
    ButtonList() = default;
    virtual ~ButtonList() = default;
    ButtonList(const ButtonList&) = delete;
    ButtonList& operator=(const ButtonList&) = delete;

    // On the button at index m_count: 1, or 0 (nothing changed) while the list is full.
    std::uint32_t ResetCurrent();
    std::uint32_t Add(std::int32_t x, std::int32_t y, std::int32_t srcX, std::int32_t srcY,
                      std::int32_t width, std::int32_t height, std::uint16_t kind, std::uint8_t layout,
                      std::uint8_t hitShape, std::uint32_t baseSlot, std::uint16_t group, std::uint32_t id,
                      std::uint16_t tag, GraphicObject* parent, std::uint32_t advance);
    std::uint32_t SetDragRange(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY,
                               std::uint16_t kind, std::uint32_t advance);
    std::uint32_t SetExtraRect(std::uint16_t labelMode, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, std::uint32_t advance);
    std::uint32_t SetText(const char* text, std::uint32_t advance);
    std::uint32_t SetStripStep(std::int16_t stepX, std::int16_t stepY, std::uint32_t advance);
    // Preset 99 takes the two names; any other preset number picks from the preset table.
    std::uint32_t SetSounds(std::int32_t preset, const char* hoverName, const char* clickName,
                            std::uint32_t advance);

    // Over the buttons in use, in index order.
    std::uint32_t SetCheckedById(std::uint32_t id, std::uint32_t checked);
    std::int32_t SetVisibleById(std::uint32_t id, std::uint32_t visible);
    std::int32_t FindGroupById(std::uint32_t id) const;
    // The radio operations act only for kind SW_GROUP, so a caller may pass the pressed
    // button's kind unchanged.
    std::uint32_t UncheckRadioGroup(std::uint16_t kind, std::uint16_t group, std::uint32_t id,
                                    std::int32_t exceptIndex);
    std::uint32_t SelectRadio(std::uint16_t kind, std::uint16_t group, std::uint32_t id, std::int32_t n,
                              std::uint32_t applyNow);
    std::int32_t RadioIndex(std::uint16_t kind, std::uint16_t group, std::uint32_t id,
                            std::int32_t index) const;
    std::int32_t RadioIndexById(std::uint16_t kind, std::uint32_t id, std::int32_t index) const;
    std::int32_t SetRadioEnabled(std::uint32_t id, std::uint32_t enabled);

    // Cuts the count back (to the message window's buttons plus its bar's, whoever
    // rebuilds the game screen; a closing screen to the count it saved), kept inside
    // the list whatever a save file or a caller holds.
    void CutBack(std::int32_t count);
    // The count clamped to the list, for loops over the buttons in use.
    std::int32_t InUse() const;

    Button m_buttons[kMaxButtons];
    std::int32_t m_count = 0;
    std::int32_t m_firstDispatchIndex = -1;  // > 0: the dispatcher acts from here on
    std::int32_t m_clickedIndex = -1;
    std::int32_t m_hoverIndex = -1;
    std::uint32_t m_handled = 0;  // the dispatcher's result in this frame

private:
    Button* Current();
    std::uint32_t Done(std::uint32_t advance);
    std::int32_t RadioPosition(std::uint16_t kind, const std::uint16_t* group, std::uint32_t id,
                               std::int32_t index) const;
};
