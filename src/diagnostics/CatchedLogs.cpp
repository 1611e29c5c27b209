// The console's message list: appending, trimming and the collapsed rows.
#include "diagnostics/CatchedLogs.h"

#include <utility>

void CatchedLogs::Add(Build_Log_Type entry) {
    bool differs = _entries.empty() || _entries.back().Message != entry.Message;
    _entries.push_back(std::move(entry));
    if (differs) _shownCollapsed.push_back(_firstId + _entries.size() - 1);
}

void CatchedLogs::TrimTo(size_t count) {
    if (_entries.size() <= count) return;
    size_t excess = _entries.size() - count;
    _entries.erase(_entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(excess));
    _firstId += excess;
    while (!_shownCollapsed.empty() && _shownCollapsed.front() < _firstId) _shownCollapsed.pop_front();
    // The new oldest entry has none before it, so it shows whatever it equals.
    if (!_entries.empty() && (_shownCollapsed.empty() || _shownCollapsed.front() != _firstId))
        _shownCollapsed.push_front(_firstId);
}

void CatchedLogs::Clear() {
    _firstId += _entries.size();
    _entries.clear();
    _shownCollapsed.clear();
}

const Build_Log_Type& CatchedLogs::Row(size_t row, bool collapse) const {
    if (!collapse) return _entries[row];
    return _entries[static_cast<size_t>(_shownCollapsed[row] - _firstId)];
}
