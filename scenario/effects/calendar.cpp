#include "scenario/effects/calendar.h"

#include <cstring>

#include "engine/base/text_field.h"
#include "engine/core/engine.h"
#include "engine/resource/ini_file.h"
#include "scenario/scene/image_loading.h"
#include "scenario/scene/slot_drawing.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {

// Names come from scripts and save data: one that does not fit its field is refused
// whole, for a cut name would name another picture.
bool FitsName(const char* name) { return name && std::strlen(name) < kOverlayNameSize; }

// The name may be the field itself, as when a loaded save shows its stored picture.
void CopyName(char (&field)[kOverlayNameSize], const char* name) {
    char copy[kOverlayNameSize] = {};
    std::memcpy(copy, name, std::strlen(name));
    std::memcpy(field, copy, sizeof field);
}

// From alpha `from` at the configured place to `to` over the fade time; the source
// rectangle stays that of the loaded picture.
void StartFade(GraphicObject& image, const OverlayPlace& place, float from, float to, std::uint32_t now) {
    image.Reset(0);
    image.SetPosition(static_cast<float>(place.m_x), static_cast<float>(place.m_y), 0);
    image.SetAlpha(from, 0);
    image.BeginKey();
    image.SetKeyDuration(OVERLAY_FADE_MS);
    image.SetKeyAlpha(MOTION_LINEAR, to);
    image.PushKey();
    image.SetTimeBase(now);
}

// The fades in and out, each refused by its lock.
std::uint32_t FadeIn(GraphicObject& image, OverlayPlace& place, std::uint32_t now) {
    if (place.m_showLock != 0) return 0;
    StartFade(image, place, 0.0f, 1.0f, now);
    place.m_busy = 1;
    return 1;
}

std::uint32_t FadeOut(GraphicObject& image, OverlayPlace& place, std::uint32_t now) {
    if (place.m_hideLock != 0) return 0;
    StartFade(image, place, 1.0f, 0.0f, now);
    place.m_hiding = 1;
    place.m_busy = 1;
    return 1;
}

// True when a running fade has just come to rest.
bool FadeEnded(GraphicObject& image, OverlayPlace& place, std::uint32_t now) {
    if (place.m_busy == 0) return false;
    if (image.Update(now, 0) != UPDATE_REST) return false;
    place.m_busy = 0;
    return true;
}

// A failed load leaves the slot's picture, the slot number and the size as they were.
std::uint32_t LoadOverlayPicture(Engine& e, const char* name, int slot, GraphicObject& image,
                                 OverlayPlace& place) {
    if (!LoadImageToSlot(e, name, slot, RES_CHARACTER)) return 0;
    const Texture& t = e.m_graphics.m_imageSlots[slot];
    place.m_slot = static_cast<std::uint32_t>(slot);
    place.m_width = static_cast<std::uint16_t>(t.m_imageWidth);
    place.m_height = static_cast<std::uint16_t>(t.m_imageHeight);
    image.SetSourceRect(0, 0, place.m_width, place.m_height);
    return 1;
}

}  // namespace

void OverlayPlace::LoadConfig(IniFile& ini, const char* key) {
    char text[1024] = {};
    if (!ini.GetString("MESSAGEWINDOW", key, text, sizeof text)) return;
    std::uint16_t v = 0;
    if (GetFieldU16(text, 0, ',', &v)) m_x = static_cast<std::int16_t>(v);
    if (GetFieldU16(text, 1, ',', &v)) m_y = static_cast<std::int16_t>(v);
    GetFieldU16(text, 2, ',', &m_showLock);
    GetFieldU16(text, 3, ',', &m_hideLock);
}

void Calendar::Reset() {
    m_image.Reset(1);
    std::memset(m_name, 0, sizeof m_name);
    m_shown = 0;
    m_reserved = 0;
    m_place = OverlayPlace{};
}

void Calendar::Clear() {
    ClearName();
    m_shown = 0;
    m_reserved = 0;
    m_place.m_busy = 0;
}

void Calendar::ClearName() { std::memset(m_name, 0, sizeof m_name); }

std::uint32_t Calendar::SetName(const char* name) {
    if (!FitsName(name) || name[0] == 0 || std::strcmp(name, "-") == 0 || std::strcmp(name, m_name) == 0)
        return 0;
    CopyName(m_name, name);
    return 1;
}

std::uint32_t Calendar::Show(std::uint32_t now) {
    if (!FadeIn(m_image, m_place, now)) return 0;
    m_place.m_hiding = 0;
    m_shown = 1;
    return 1;
}

std::uint32_t Calendar::Hide(std::uint32_t now) {
    // Shown stays set until the fade has ended, so the fade-out is drawn.
    return m_shown != 0 ? FadeOut(m_image, m_place, now) : 0;
}

std::uint32_t Calendar::Update(std::uint32_t now) {
    if (FadeEnded(m_image, m_place, now) && m_place.m_hiding) {
        m_shown = 0;
        m_place.m_hiding = 0;
    }
    return m_place.m_busy;
}

void Calendar::LoadConfig(IniFile& ini) { m_place.LoadConfig(ini, "CALENDER_STAT"); }

void EcstacyNavi::Reset() {
    m_image.Reset(1);
    m_value = 0;
    std::memset(m_name, 0, sizeof m_name);
    m_place = OverlayPlace{};
}

void EcstacyNavi::ClearName() { std::memset(m_name, 0, sizeof m_name); }

std::uint32_t EcstacyNavi::SetValue(std::uint32_t value, const char* name) {
    if (value == 0) {
        ClearName();
        m_value = 0;
        return 1;
    }
    if (!FitsName(name) || name[0] == 0) return 0;
    m_value = value;
    if (std::strcmp(name, "-") == 0) return 0;
    CopyName(m_name, name);
    return 1;
}

std::uint32_t EcstacyNavi::Show(std::uint32_t now) { return FadeIn(m_image, m_place, now); }

std::uint32_t EcstacyNavi::Hide(std::uint32_t now) { return FadeOut(m_image, m_place, now); }

std::uint32_t EcstacyNavi::Update(std::uint32_t now) {
    if (FadeEnded(m_image, m_place, now)) m_place.m_hiding = 0;
    return m_place.m_busy;
}

void EcstacyNavi::LoadConfig(IniFile& ini) { m_place.LoadConfig(ini, "ECSTACY_NAVI_STAT"); }

std::uint32_t Engine::SetCalendar(const char* name) {
    if (!m_calendar.SetName(name)) return 0;
    // No fade: a shown calendar shows the new picture from the next frame on.
    return LoadOverlayPicture(*this, m_calendar.m_name, CALENDAR_SLOT, m_calendar.m_image,
                              m_calendar.m_place);
}

std::uint32_t Engine::ShowCalendar() { return m_calendar.Show(m_frameTime); }

std::uint32_t Engine::HideCalendar() { return m_calendar.Hide(m_frameTime); }

std::uint32_t Engine::UpdateCalendar(std::uint32_t now) { return m_calendar.Update(now); }

std::uint32_t Engine::DrawCalendar() {
    if (m_calendar.m_shown == 0) return 0;
    DrawImageWithElement(*this, static_cast<int>(m_calendar.m_place.m_slot), m_calendar.m_image.m_current, 0);
    return 1;
}

std::uint32_t Engine::SetEcstacyNavi(std::uint32_t value, const char* name) {
    if (!m_gauge.SetValue(value, name)) return 0;
    if (value == 0) {
        m_gauge.Hide(m_frameTime);
        return 0;
    }
    if (!LoadOverlayPicture(*this, m_gauge.m_name, GAUGE_SLOT, m_gauge.m_image, m_gauge.m_place)) return 0;
    m_gauge.Show(m_frameTime);
    return 1;
}

std::uint32_t Engine::UpdateEcstacyNavi(std::uint32_t now) { return m_gauge.Update(now); }

std::uint32_t Engine::DrawEcstacyNavi() {
    const std::uint8_t* sys = m_vars.m_sys;
    if (sys[12] == 0) return 0;
    // Levels 0 to the count setting + 1 are drawn.
    if (static_cast<std::int32_t>(sys[13]) + 1 < static_cast<std::int32_t>(m_gauge.m_value)) return 0;
    DrawImageWithElement(*this, static_cast<int>(m_gauge.m_place.m_slot), m_gauge.m_image.m_current, 0);
    return 1;
}
