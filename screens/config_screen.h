#pragma once
// The configuration screen over the game screen (page 10). Its pages are described by
// section SYSTEM of the configuration: SYSTEM_PAGE_MAX pages, each a list of part lines
// that name a setting item of the built-in item table, a switch kind and a grid of
// buttons. This builds the buttons; what a click on them does is the UI command
// dispatcher's, keyed by the item's command code. Main thread only.
#include <cstdint>

class Engine;

// One row of the setting-item table: the id says how its part is built, the command is
// given to every button of the part, the byte is the $sys index of its value (-1: none).
struct SettingItem {
    const char* name;
    std::uint16_t id;
    std::uint32_t command;
    std::int16_t byte;
};

constexpr std::uint16_t kTableEnd = 0xFFFF;

namespace SettingItemTable {

// Row index of the exact name, kTableEnd when absent.
std::uint16_t Find(const char* name);
// The row (the table's end row for an index past it).
const SettingItem& Row(std::uint16_t index);

}  // namespace SettingItemTable

namespace SwitchKindTable {

std::uint16_t Find(const char* name);
// The button kind of the row; kTableEnd past the table.
std::uint16_t Kind(std::uint16_t index);

}  // namespace SwitchKindTable

namespace ConfigScreen {

// byScript: 1 when a script command opens it (closing resumes the script). 1.
std::uint32_t Open(Engine& engine, std::uint32_t byScript);
// The closing fade with its sound. 1.
std::uint32_t StartClose(Engine& engine);
// The buttons of configuration page (from 0) in place of the previous page's; 0 when
// the page's base picture cannot be loaded (nothing changes then), else 1.
std::int32_t BuildPage(Engine& engine, std::int32_t page);
// The buttons of one part line (part number from 1). 1.
std::uint32_t AddPart(Engine& engine, std::uint32_t part, const char* line);

}  // namespace ConfigScreen
