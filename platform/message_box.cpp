#include "platform/message_box.h"

#include <cstdio>

#include "platform/messages.h"
#include "platform/text.h"

namespace plat {

MessageBoxHost* NewSdlMessageBoxes();  // sdl/sdl_message_box.cpp

namespace {
MessageBoxHost* g_host = nullptr;
}

MessageBoxHost& MessageBoxes() {
    if (!g_host) g_host = NewSdlMessageBoxes();
    return *g_host;
}

void SetMessageBoxes(MessageBoxHost* host) { g_host = host; }

int MessageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) {
    return MessageBoxes().Show(owner, text ? text : "", caption ? caption : "", type);
}

int DefaultAnswer(std::uint32_t type) {
    switch (type & 0xF) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        default:
            return IDOK;
    }
}

int EscapeAnswer(std::uint32_t type) {
    switch (type & 0xF) {
        case MB_YESNO:
            return IDNO;
        case MB_YESNOCANCEL:
        case MB_OKCANCEL:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

int ScriptedMessageBoxes::Show(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) {
    m_records.push_back(Record{text ? text : "", caption ? caption : "", type, owner});
    std::fprintf(stderr, "[message box] %s: %s\n", Cp932ToUtf8(caption ? caption : "").c_str(),
                 Cp932ToUtf8(text ? text : "").c_str());
    if (m_answers.empty()) return DefaultAnswer(type);
    int id = m_answers.front();
    m_answers.erase(m_answers.begin());
    return id == kClosed ? EscapeAnswer(type) : id;
}

}  // namespace plat
