#pragma once
// The save-slot fields that the system file keeps: the slot-list page last shown, the
// last saved slot and the auto-save ring. Main thread.
#include <cstdint>

class SaveSlotState {
public:
    SaveSlotState() = default;
    virtual ~SaveSlotState() = default;

    std::uint32_t m_listPage = 0;
    std::uint32_t m_lastSaved = 0;  // 0: none
    // The ring is slots base + 1 to base + count; base and count follow the configuration.
    std::uint32_t m_autoBase = 0;
    std::uint32_t m_autoIndex = 0;
    std::uint32_t m_autoCount = 0;
    std::uint32_t m_skipNextAutoSave = 0;
    std::uint32_t m_tempSaveExists = 0;
};
