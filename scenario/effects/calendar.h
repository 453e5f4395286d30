#pragma once
// The two overlay pictures that the scenario controls: the calendar and the gauge. Each
// game save holds both records whole. Their operations join with the picture commands
// that drive them; until then the records only travel through the save data. Main thread.
#include <cstdint>

#include "engine/animation/graphic_object.h"

constexpr int CALENDAR_SLOT = 2066;
constexpr int GAUGE_SLOT = 2065;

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
};

class Calendar {
public:
    Calendar() = default;
    virtual ~Calendar() = default;

    GraphicObject m_image;  // fade animation; its current element is drawn
    char m_name[32] = {};
    std::uint32_t m_shown = 0;
    std::uint32_t m_reserved = 0;  // keeps the layout of the stored record
    OverlayPlace m_place;
};

class EcstacyNavi {
public:
    EcstacyNavi() = default;
    virtual ~EcstacyNavi() = default;

    GraphicObject m_image;
    std::uint32_t m_value = 0;
    char m_name[32] = {};
    OverlayPlace m_place;
};
