// Reading from P, else fetching from S: which place answers, with real files and the web request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/FileElseFetch.h"

namespace fs = std::filesystem;

namespace {
// What a test puts at a path before the read. Missing creates nothing, yet the path is still
// passed on.
enum class Kind { Missing, File, Folder };

struct Case {
    const char* name;
    Kind p;
    Kind s;
    std::optional<std::string> expected;
};

// Found by the test library through the namespace of Case, so a failure shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class FileElseFetch : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The process id and the case name keep test runs side by side out of each other's folder.
        // Removing it first clears what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() /
              ("vantra-else-fetch-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Make(const std::string& name, Kind kind, const std::string& content) {
        fs::path p = dir / name;
        // The temporary stream closes at the end of the statement, so the content is on file
        // before the read. Binary mode keeps the line ending as given.
        if (kind == Kind::File) std::ofstream(p, std::ios::binary) << content;
        if (kind == Kind::Folder) fs::create_directories(p);
        return p;
    }
    fs::path dir;
};

// The length is needed because of the zero byte: 6 letters and space, the zero, CR and LF make 9.
// Without it the string would end after "from P".
const std::string kP = std::string("from P\0\r\n", 9);
const std::string kS = "from S";
}  // namespace

TEST_P(FileElseFetch, ReadsPWhenItHoldsTheFileElseFetchesS) {
    const Case& c = GetParam();
    fs::path p = Make("p.txt", c.p, kP);
    fs::path s = Make("s.txt", c.s, kS);
    EXPECT_EQ(Engine::ReadFileElseFetch(p.string(), s.string()), c.expected);
    // S reached by its file:// URL reads the same.
    EXPECT_EQ(Engine::ReadFileElseFetch(p.string(), "file://" + s.string()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, FileElseFetch,
                         testing::Values(Case{"BothHoldIt", Kind::File, Kind::File, kP},
                                         Case{"OnlyPHoldsIt", Kind::File, Kind::Missing, kP},
                                         Case{"OnlySHoldsIt", Kind::Missing, Kind::File, kS},
                                         Case{"PIsAFolder", Kind::Folder, Kind::File, kS},
                                         Case{"NeitherHoldsIt", Kind::Missing, Kind::Missing, std::nullopt},
                                         Case{"SIsAFolder", Kind::Missing, Kind::Folder, std::nullopt}),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Becomes part of the test's name, so case names must be unique and
                             // made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST(FileElseFetchEmpty, AnEmptyFileInPIsTheAnswer) {
    fs::path dir = fs::temp_directory_path() / ("vantra-else-fetch-empty-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "p.txt").close();
    std::ofstream(dir / "s.txt") << kS;
    // Expects an optional that holds an empty string, which differs from nullopt. Taking "empty"
    // for "missing" would return the content of s.txt instead.
    EXPECT_EQ(Engine::ReadFileElseFetch((dir / "p.txt").string(), (dir / "s.txt").string()), std::string());
    fs::remove_all(dir);
}
