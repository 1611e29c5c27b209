// The console's collected messages, oldest first, trimmed from the front, with the rows a collapsed list
// shows kept as messages arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/Debug.h"

struct Build_Log_Type {
    std::string Message;
    std::string StackTrace;
    Engine::LogType Type = Engine::LogType::Log;
};

// Collapsing hides an entry whose message equals that of the entry just before it. Which entries stay is
// known as each arrives, so a collapsed list of any length shows its rows in sight in constant time.
class CatchedLogs {
public:
    void Add(Build_Log_Type entry);
    // Removes the oldest entries until at most `count` are left.
    void TrimTo(size_t count);
    void Clear();

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const Build_Log_Type& operator[](size_t i) const { return _entries[i]; }

    // The rows of the list as drawn, collapsed or not.
    size_t RowCount(bool collapse) const { return collapse ? _shownCollapsed.size() : _entries.size(); }
    const Build_Log_Type& Row(size_t row, bool collapse) const;

private:
    std::deque<Build_Log_Type> _entries;
    uint64_t _firstId = 0;  // the number of the oldest entry; every entry added gets the next one
    // The numbers of the entries a collapsed list shows: the oldest and each that differs from the one
    // before.
    std::deque<uint64_t> _shownCollapsed;
};
