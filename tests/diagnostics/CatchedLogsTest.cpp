// The console's message list: trimming from the front and the rows a collapsed list shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/CatchedLogs.h"

namespace {

std::vector<std::string> Rows(const CatchedLogs& logs, bool collapse) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < logs.RowCount(collapse); ++i) rows.push_back(logs.Row(i, collapse).Message);
    return rows;
}

CatchedLogs Of(const std::vector<std::string>& messages) {
    CatchedLogs logs;
    for (const auto& m : messages) logs.Add({m, "", Engine::LogType::Log});
    return logs;
}

struct CollapseCase {
    std::vector<std::string> messages;
    std::vector<std::string> collapsed;
};

TEST(CatchedLogs, CollapsingHidesOnlyAMessageEqualToTheOneJustBefore) {
    const std::vector<CollapseCase> cases = {
        {{"a", "a", "a"}, {"a"}},            // three equal in a row show once
        {{"a", "b", "a"}, {"a", "b", "a"}},  // equal ones apart show twice
        {{"a", "a", "b", "b", "a"}, {"a", "b", "a"}},
        {{}, {}},
        {{"", "", "x"}, {"", "x"}},
    };
    for (const auto& c : cases) {
        CatchedLogs logs = Of(c.messages);
        EXPECT_EQ(Rows(logs, true), c.collapsed);
        EXPECT_EQ(Rows(logs, false), c.messages);  // not collapsed: every entry
    }
}

TEST(CatchedLogs, TrimmingRemovesTheOldestAndTheNewOldestAlwaysShows) {
    CatchedLogs logs = Of({"a", "a", "b", "b", "c"});
    logs.TrimTo(3);  // "b" "b" "c" left
    EXPECT_EQ(Rows(logs, false), (std::vector<std::string>{"b", "b", "c"}));
    EXPECT_EQ(Rows(logs, true), (std::vector<std::string>{"b", "c"}));
    logs.TrimTo(4);  // nothing to remove
    EXPECT_EQ(logs.size(), 3u);
    // The oldest left equals the one removed before it: with nothing before it now, it shows.
    CatchedLogs same = Of({"x", "x", "x"});
    same.TrimTo(2);
    EXPECT_EQ(Rows(same, true), (std::vector<std::string>{"x"}));
    same.Add({"y", "", Engine::LogType::Log});
    same.Add({"x", "", Engine::LogType::Log});
    EXPECT_EQ(Rows(same, true), (std::vector<std::string>{"x", "y", "x"}));
    same.TrimTo(0);
    EXPECT_TRUE(same.empty());
    EXPECT_EQ(same.RowCount(true), 0u);
}

TEST(CatchedLogs, ClearEmptiesBothViewsAndTheListGoesOn) {
    CatchedLogs logs = Of({"a", "b"});
    logs.Clear();
    EXPECT_EQ(logs.RowCount(true), 0u);
    EXPECT_EQ(logs.RowCount(false), 0u);
    logs.Add({"b", "", Engine::LogType::Log});  // equal to the last before the clear, yet the first now
    EXPECT_EQ(Rows(logs, true), (std::vector<std::string>{"b"}));
}

}  // namespace
