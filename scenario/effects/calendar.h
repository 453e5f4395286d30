#pragma once
// The two overlay pictures that the scenario controls: the calendar, drawn by the game
// screen while it is shown, and the gauge, drawn by the message window when the
// player's settings allow its level. Each fades in and out over 500 ms, unless a lock
// from the configuration forbids that direction. Each game save holds both records
// whole. Main thread.
#include <cstdint>

#include "engine/animation/graphic_object.h"

class Engine;
class IniFile;

constexpr int CALENDAR_SLOT = 2066;
constexpr int GAUGE_SLOT = 2065;
constexpr std::uint32_t OVERLAY_FADE_MS = 500;
constexpr std::size_t kOverlayNameSize = 32;

// Where an overlay picture stands and how it fades: the last fields of both records.
struct OverlayPlace {
    std::uint32_t m_slot = 0;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint32_t m_busy = 0;
    std::uint32_t m_hiding = 0;
    std::uint16_t m_showLock = 0;
    std::uint16_t m_hideLock = 0;

    // Position and locks from the four fields "x,y,show lock,hide lock" of the key in
    // MESSAGEWINDOW; a missing key or field keeps its value.
    void LoadConfig(IniFile& ini, const char* key);
};

class Calendar {
public:
    Calendar() { Reset(); }
    virtual ~Calendar() = default;
    Calendar(const Calendar&) = default;
    Calendar& operator=(const Calendar&) = default;

    void Reset();
    // Restart from the beginning: hidden at once, the picture forgotten by name.
    void Clear();
    void ClearName();
    // 1 stored; 0 for an empty name, "-", the current name, or one longer than the field.
    std::uint32_t SetName(const char* name);
    // 1 when the fade started, 0 when refused (a lock; Hide also when not shown).
    std::uint32_t Show(std::uint32_t now);
    std::uint32_t Hide(std::uint32_t now);
    // 1 while a fade runs.
    std::uint32_t Update(std::uint32_t now);
    void LoadConfig(IniFile& ini);

    GraphicObject m_image;  // fade animation; its current element is drawn
    char m_name[kOverlayNameSize] = {};
    std::uint32_t m_shown = 0;     // from Show until a fade-out has ended
    std::uint32_t m_reserved = 0;  // keeps the layout of the stored record
    OverlayPlace m_place;
};

class EcstacyNavi {
public:
    EcstacyNavi() { Reset(); }
    virtual ~EcstacyNavi() = default;
    EcstacyNavi(const EcstacyNavi&) = default;
    EcstacyNavi& operator=(const EcstacyNavi&) = default;

    void Reset();
    void ClearName();
    // Value 0 forgets the picture (1); "-" changes the level only (0); any other name
    // that fits is stored with the level (1); a missing, empty or too long name changes
    // nothing (0).
    std::uint32_t SetValue(std::uint32_t value, const char* name);
    std::uint32_t Show(std::uint32_t now);
    // Runs also when the gauge was not visible; only the hide lock refuses.
    std::uint32_t Hide(std::uint32_t now);
    std::uint32_t Update(std::uint32_t now);
    void LoadConfig(IniFile& ini);

    GraphicObject m_image;
    std::uint32_t m_value = 0;  // level; 0 = none
    char m_name[kOverlayNameSize] = {};
    OverlayPlace m_place;
};
