/*
 * Routes window messages to handlers registered by message id: RegisterMessageHandler fills one
 * global array, and WindowProc searches it as messages arrive, falling back to the default window
 * procedure when no entry matches.
 */
#include "engine/shell/message_handler_table.h"

#include <cstdlib>

#include "platform/messages.h"
#include "platform/window.h"
#include "engine/base/forbidden.h"

MessageHandlerTable g_messageHandlers;
std::uint32_t g_windowActive = 1;

int RegisterMessageHandler(std::uint32_t message, MessageHandler handler) {
    for (std::int32_t i = 0; i < g_messageHandlers.count; ++i) {
        if (g_messageHandlers.entries[i].message == message) {
            g_messageHandlers.entries[i].handler = handler;
            return 1;
        }
    }
    auto* grown = static_cast<MessageHandlerEntry*>(
        std::realloc(g_messageHandlers.entries, sizeof(MessageHandlerEntry) * (g_messageHandlers.count + 1)));
    // The table keeps its old block until realloc has succeeded, so a failed growth loses no
    // entries.
    if (!grown) return 0;
    g_messageHandlers.entries = grown;
    grown[g_messageHandlers.count] = MessageHandlerEntry{message, handler};
    ++g_messageHandlers.count;
    return 1;
}

MessageHandler FindMessageHandler(std::uint32_t message) {
    for (std::int32_t i = 0; i < g_messageHandlers.count; ++i)
        if (g_messageHandlers.entries[i].message == message) return g_messageHandlers.entries[i].handler;
    return nullptr;
}

void ClearMessageHandlers() {
    std::free(g_messageHandlers.entries);
    g_messageHandlers.entries = nullptr;
    g_messageHandlers.count = 0;
}

plat::LResult WindowProc(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    // Neither this line nor the next returns, so both messages still go on to a registered handler
    // or the default procedure.
    if (message == WM_DESTROY) plat::Windows().PostQuitMessage(0);
    // Only the low word tells active from inactive; the high word carries the minimised state.
    if (message == WM_ACTIVATE) g_windowActive = LoWord(wParam) != 0 ? 1 : 0;
    if (MessageHandler handler = FindMessageHandler(message)) return handler(window, wParam, lParam);
    return plat::Windows().DefWindowProc(window, message, wParam, lParam);
}
