/*
 * Loads one section of a definition entry into heap-allocated strings and answers lookups by text
 * or index. LoadSection finds the entry with FileLocator, reads its region through LineReader once
 * to count the lines, then rewinds and reads again to store them. The strings belong to the object
 * and last until Free, the next LoadSection or the destructor.
 */
#include "engine/resource/string_list.h"

#include <cstring>

#include "engine/base/path.h"
#include "engine/base/text_field.h"
#include "engine/resource/file_locator.h"
#include "engine/resource/ini_file.h"
#include "engine/resource/line_reader.h"
#include "platform/debug.h"

// Last: poisons the OS calls that must go through platform/.
#include "engine/base/forbidden.h"

namespace {
constexpr int kLineLimit = 10000;
}

StringList::~StringList() { Free(); }

void StringList::Free() {
    FreeStringArray(m_lines, m_count);
    m_lines = nullptr;
    m_count = 0;
}

int StringList::LoadSection(const char* entryName, const char* section) {
    // Dropped before any check, so a failed load leaves the list empty rather than holding the old
    // section.
    Free();
    if (!section) return 0;
    FileLocator locator;
    if (!locator.Find(entryName, RES_SCRIPT, 1))
        return plat::ReportFailure(entryName, "definition file not found"), 0;
    LineReader reader;
    if (!reader.Open(locator.m_resultPath, locator.m_resultOffset, locator.m_resultSize))
        return plat::ReportFailure(locator.m_resultPath, "cannot be opened"), 0;
    char line[1024];
    // Both passes read lines the same way (a long line is cut, never split), so the
    // count and the read agree.
    if (!FindSectionHeader(reader, section, line, 260)) return 0;
    int count = 0;
    bool closed = false;
    for (int i = 0; i < kLineLimit; ++i) {
        if (!reader.ReadLine(line, 260)) break;
        TrimLine(line);
        if (line[0] == '[') {
            closed = true;
            break;
        }
        ++count;
    }
    // The closing header must be among the 10000 lines read, so a list holds at most 9999.
    if (!closed || count == 0) return 0;
    if (!reader.Rewind() || !FindSectionHeader(reader, section, line, 260)) return 0;
    m_lines = new char*[count];
    for (int i = 0; i < count; ++i) {
        if (!reader.ReadLine(line, sizeof line)) line[0] = 0;
        TrimLine(line);
        std::size_t length = std::strlen(line) + 1;
        // Rounds the size with its NUL up to even: "ab" needs 3 bytes and gets 4, "abc" needs 4
        // and gets 4.
        m_lines[i] = new char[(length + 1) & ~static_cast<std::size_t>(1)];
        std::memcpy(m_lines[i], line, length);
        m_count = i + 1;
    }
    return 1;
}

int StringList::IndexOf(const char* text) const {
    if (!text) return -1;
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_lines[i], text) == 0) return i;
    return -1;
}

int StringList::Get(int index, char* out, std::size_t outSize) const {
    if (index < 0 || index >= m_count || !out || outSize == 0) return 0;
    CopyCharsBounded(out, outSize, m_lines[index]);
    return 1;
}
