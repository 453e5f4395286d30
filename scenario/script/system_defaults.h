#pragma once
// The settings of a first start: the SYS_DEF_ keys of section SYSTEM of "_system" go
// into the $sys bank before the system save file replaces them. Main thread only.
#include <cstdint>

class Engine;

// 1 when "_system" was read, 0 when it is missing (the cleared defaults then stay).
std::uint32_t LoadSystemDefaults(Engine& engine);
// Hands the text and auto speeds of $sys to the message text box; allows saving.
void ApplyTextSpeeds(Engine& engine);
