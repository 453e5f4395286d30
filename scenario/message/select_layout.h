#pragma once
// The choice menu: how section SELECT of "_system" lays the choices out as a column of
// buttons, and the picture and text slot they are drawn from. The menu itself runs on
// system screen page 2 in UI sub-mode 0x200 (Engine::ShowChoices, Engine::UpdateChoices
// in choice_menu.cpp); a click on a choice acts through the UI command dispatcher.
// Held by the Engine; main thread only.
#include <cstddef>
#include <cstdint>

class Engine;

// The strip of three rows (normal, hover, pressed) every choice button shows.
constexpr int SELECT_PICTURE_SLOT = 2148;
// The choices' texts, one row of the button height per shown choice.
constexpr int SELECT_TEXT_SLOT = 25;
// What the choice buttons carry.
constexpr std::uint16_t SELECT_BUTTON_GROUP = 512;
constexpr std::int32_t SELECT_SOUND_PRESET = 5;

// Text alignments of SELECT_TEXT_TYPE; any other value is left.
constexpr std::uint16_t SELECT_TEXT_CENTRED = 1;
constexpr std::uint16_t SELECT_TEXT_RIGHT = 2;

// Where a choice button stands.
struct ChoicePlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class SelectLayout {
public:
    SelectLayout() = default;
    virtual ~SelectLayout() = default;
    SelectLayout(const SelectLayout&) = delete;
    SelectLayout& operator=(const SelectLayout&) = delete;

    // Reads the keys, loads the picture, creates and sets up the text slot. 1.
    std::uint32_t Load(Engine& engine);
    // The picture again and the text slot set up anew and cleared, for a new menu.
    void Prepare(Engine& engine) const;
    // The first of n choices on a screen screenWidth wide; the next follows by Next.
    ChoicePlace First(std::int32_t n, std::int32_t screenWidth) const;
    void Next(ChoicePlace* place) const;
    // Where the k-th shown choice's text of textBytes bytes is drawn in the text slot.
    std::int32_t TextX(std::size_t textBytes) const;
    std::int32_t TextY(std::int32_t k) const;

    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint16_t m_centreY = 0;
    std::int16_t m_stepX = 0;
    std::int16_t m_gapY = 0;
    std::uint16_t m_textType = 0;
    std::uint16_t m_fontSize = 24;
    std::int16_t m_textX = 0;
    std::int16_t m_textY = 0;
};
