#pragma once
// Message boxes. Every box is also written to stderr so that a headless run leaves a
// record. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    // Text and caption are CP932; type is the MB_ button and icon bits. Returns IDOK, IDYES ...
    virtual int Show(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) = 0;
};

MessageBoxHost& MessageBoxes();
void SetMessageBoxes(MessageBoxHost* host);

// The shorthand that the engine calls.
int MessageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t type);

// The first button of a box type: what a box that cannot be shown answers.
int DefaultAnswer(std::uint32_t type);
// The escape button of a box type (No, Cancel or OK): what a box closed by its window
// button answers, so that closing a question never says yes.
int EscapeAnswer(std::uint32_t type);

// The box as a dialog of the dialog host, for where the window system's own boxes cannot
// be shown (an X server without the fonts they draw with). Same answers as Show.
int ShowBoxAsDialog(WindowHandle owner, const char* text, const char* caption, std::uint32_t type);

// Test host: answers from a script and records every box.
class ScriptedMessageBoxes : public MessageBoxHost {
public:
    struct Record {
        std::string text;     // CP932 as given
        std::string caption;  // CP932 as given
        std::uint32_t type;
        WindowHandle owner;
    };
    int Show(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) override;
    // Queues the answers of the next boxes; an empty queue answers DefaultAnswer.
    void Answer(int id) { m_answers.push_back(id); }
    // The next box is closed by its window button.
    void CloseByWindowButton() { m_answers.push_back(kClosed); }
    const std::vector<Record>& Records() const { return m_records; }
    void Clear() { m_records.clear(); m_answers.clear(); }

private:
    static constexpr int kClosed = -1;
    std::vector<int> m_answers;
    std::vector<Record> m_records;
};

}  // namespace plat
