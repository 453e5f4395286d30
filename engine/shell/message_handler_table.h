#pragma once
// The program-wide table through which every window message reaches its handler.
// One entry per message id. Main thread only.
#include <cstdint>

#include "platform/types.h"

using MessageHandler = plat::LResult (*)(plat::WindowHandle window, plat::WParam wParam, plat::LParam lParam);

struct MessageHandlerEntry {
    std::uint32_t message;
    MessageHandler handler;
};

struct MessageHandlerTable {
    MessageHandlerEntry* entries = nullptr;
    std::int32_t count = 0;
};

extern MessageHandlerTable g_messageHandlers;
// Window-active flag: 1 until a WM_ACTIVATE says otherwise.
extern std::uint32_t g_windowActive;

// Adds or replaces; 1, or 0 when the table could not grow.
int RegisterMessageHandler(std::uint32_t message, MessageHandler handler);
// Looks up a handler; null when none.
MessageHandler FindMessageHandler(std::uint32_t message);
void ClearMessageHandlers();

// The window class's procedure.
plat::LResult WindowProc(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam, plat::LParam lParam);
