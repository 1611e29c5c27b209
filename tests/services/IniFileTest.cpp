// INI files: tricky texts (spacing, comments, merged sections, byte-order marks, line endings) and Load's
// rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/IniFile.h"
#include "support/TempDir.h"

using FileExtension::IniFile;
namespace fs = std::filesystem;

namespace {

// One expected answer from a parsed text. Section and key are compared exactly, spaces and case
// included.
struct Lookup {
    const char* section;
    const char* key;
    std::string expected;  // "<default>" when missing
};

struct Case {
    const char* name;
    std::string text;
    std::vector<Lookup> lookups;
};

// The fallback is a text that no case uses as a value, so a missing key can be told from a key
// with an empty value.
std::string Get(const IniFile& file, const Lookup& l) {
    return file.GetValue(l.section, l.key, "<default>");
}

std::vector<std::string> SectionNames(const IniFile& file) {
    std::vector<std::string> names;
    for (const auto& c : file.Contents()) names.push_back(c.Section());
    return names;
}

class IniFiles : public TestSupport::TempDirTest {};

}  // namespace

TEST(IniFile, ReadsTrickyTexts) {
    // The rows show an order of work: "k = v  ; note" is cut at the ';', the line is trimmed to "k
    // = v" and then split at its first '='. The key is therefore "k " and the value " v", and in
    // "expr=x=1==2" the later '=' signs stay in the value.
    const Case cases[] = {
        {"spaces around = stay in key and value",
         "[a]\nname = Tom\n",
         {{"a", "name ", " Tom"}, {"a", "name", "<default>"}}},
        {"a header with spaces around it", "  [b]  \nk=v\n", {{"b", "k", "v"}}},
        {"names inside brackets are not trimmed",
         "[ c ]\nk=v\n",
         {{" c ", "k", "v"}, {"c", "k", "<default>"}}},
        {"a ; in a value ends it", "[a]\nurl=a;b\n", {{"a", "url", "a"}}},
        {"a comment after a value, the value trimmed", "[a]\nk = v  ; note\n", {{"a", "k ", " v"}}},
        {"a commented header is a header", "[a] ; x\nk=1\n", {{"a", "k", "1"}}},
        {"a header commented out is a comment",
         ";[a]\nk=1\n[b]\nk=2\n",
         {{"a", "k", "<default>"}, {"b", "k", "2"}}},
        {"repeated sections merge, the last value wins",
         "[a]\nk=1\nx=9\n[b]\nk=2\n[a]\nk=3\n",
         {{"a", "k", "3"}, {"a", "x", "9"}, {"b", "k", "2"}}},
        {"= in the value stays", "[a]\nexpr=x=1==2\n", {{"a", "expr", "x=1==2"}}},
        {"an empty value", "[a]\nk=\n", {{"a", "k", ""}}},
        {"a line starting with = is ignored", "[a]\n=v\n", {{"a", "", "<default>"}}},
        {"a line without = is ignored",
         "[a]\njust words\nk=v\n",
         {{"a", "just words", "<default>"}, {"a", "k", "v"}}},
        {"pairs before the first header are ignored",
         "k=0\n[a]\nk=1\n",
         {{"a", "k", "1"}, {"", "k", "<default>"}}},
        {"an empty section name", "[]\nk=e\n", {{"", "k", "e"}}},
        {"keys and sections are case-sensitive",
         "[A]\nKey=1\n",
         {{"a", "Key", "<default>"}, {"A", "key", "<default>"}, {"A", "Key", "1"}}},
        {"a byte-order mark is dropped", "\xEF\xBB\xBF[a]\nk=v\n", {{"a", "k", "v"}}},
        {"a byte-order mark before white space and a header", "\xEF\xBB\xBF  [a]\nk=v", {{"a", "k", "v"}}},
        {"only a leading byte-order mark is dropped",
         "[a]\n\xEF\xBB\xBFk=v\n",
         {{"a", "\xEF\xBB\xBFk", "v"}}},
        {"CR LF endings", "[a]\r\nk=v\r\nj=w\r\n", {{"a", "k", "v"}, {"a", "j", "w"}}},
        {"CR endings", "[a]\rk=v\r[b]\rk=w", {{"a", "k", "v"}, {"b", "k", "w"}}},
        {"mixed endings and blank lines", "[a]\r\n\r\n\rk=v\n\n\r\nj=w", {{"a", "k", "v"}, {"a", "j", "w"}}},
        {"no final line ending", "[a]\nk=v", {{"a", "k", "v"}}},
        {"tabs and full-width spaces are white space",
         "\t[a]\t\n\xE3\x80\x80k=v\xE3\x80\x80\n",
         {{"a", "k", "v"}}},
        {"a header needs both brackets",
         "[a\nk=1\n[b]\nk=2\na]\n",
         {{"b", "k", "2"}, {"b", "a]", "<default>"}}},
        {"a pair that looks half a header", "[a]\n[x=y\n", {{"a", "[x", "y"}}},
        {"NUL and high bytes are kept",
         std::string("[a]\nk=\0\xff\n", 9),
         {{"a", "k", std::string("\0\xff", 2)}}},
    };
    for (const Case& c : cases) {
        IniFile file;
        // The text is passed as a std::string with its length. The NUL case needs that: its 9
        // bytes are counted by hand, since a plain literal would end at the NUL.
        file.LoadFromText(c.text);
        for (const Lookup& l : c.lookups)
            EXPECT_EQ(Get(file, l), l.expected) << c.name << ": " << l.section << "/" << l.key;
    }
}

TEST(IniFile, SectionsKeepTheOrderOfTheirFirstAppearance) {
    IniFile file;
    // The second [a] and [z] join the sections already there and do not move them. Sections
    // without a single pair are listed as well.
    file.LoadFromText("[z]\n[a]\n[m]\n[a]\n[z]\n[b]\n");
    EXPECT_EQ(SectionNames(file), (std::vector<std::string>{"z", "a", "m", "b"}));
}

TEST(IniFile, ReadingAgainStartsFromNoSections) {
    IniFile file;
    file.LoadFromText("[a]\nk=1\n");
    // The second text replaces the first completely; merging happens only within one text.
    file.LoadFromText("[b]\nk=2\n");
    EXPECT_EQ(SectionNames(file), (std::vector<std::string>{"b"}));
    EXPECT_EQ(file.GetValue("a", "k", "none"), "none");
}

TEST(IniContent, AddPropertyReplacesAndGetPropertyFallsBack) {
    FileExtension::IniContent content("s");
    EXPECT_EQ(content.Section(), "s");
    EXPECT_EQ(content.GetProperty("k", "d"), "d");
    content.AddProperty("k", "1");
    // A repeated key overwrites its value, which is what makes the last value win when sections
    // merge.
    content.AddProperty("k", "2");
    EXPECT_EQ(content.GetProperty("k", "d"), "2");
    EXPECT_EQ(content.GetProperty("K", "d"), "d");
}

TEST_F(IniFiles, LoadReadsAFileWhoseNameEndsInDotIni) {
    // Puts the byte-order mark, CR LF endings and a trailing comment through the file route. The
    // comment and the space before it go, but the space after '=' remains in the value.
    auto file = IniFile::Load(Write("conf.ini", "\xEF\xBB\xBF[net]\r\nhost = 127.0.0.1 ; local\r\n"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetValue("net", "host ", ""), " 127.0.0.1");
    // The name is tested on its suffix: a file named ".ini" loads too.
    auto dotIni = IniFile::Load(Write(".ini", "[a]\nk=v\n"));
    ASSERT_NE(dotIni, nullptr);
    EXPECT_EQ(dotIni->GetValue("a", "k", ""), "v");
}

TEST_F(IniFiles, LoadRefusesOtherNamesMissingFilesAndFolders) {
    // The suffix is compared with its case, must stand at the very end and includes the dot, so
    // these three names are refused although their contents are valid.
    EXPECT_EQ(IniFile::Load(Write("conf.INI", "[a]\nk=v\n")), nullptr);
    EXPECT_EQ(IniFile::Load(Write("conf.ini.bak", "[a]\nk=v\n")), nullptr);
    EXPECT_EQ(IniFile::Load(Write("confini", "[a]\nk=v\n")), nullptr);
    EXPECT_EQ(IniFile::Load((dir / "missing.ini").string()), nullptr);
    // The folder's name passes the suffix test, so this shows that Load answers null, not an
    // exception, when the path cannot be read as a file.
    fs::create_directories(dir / "folder.ini");
    EXPECT_EQ(IniFile::Load((dir / "folder.ini").string()), nullptr);
}

TEST_F(IniFiles, AnEmptyFileLoadsWithNoSections) {
    auto file = IniFile::Load(Write("empty.ini", ""));
    // An empty file is a success, not a failed read: the result is an object without sections, and
    // lookups in it give the fallback.
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Contents().empty());
    EXPECT_EQ(file->GetValue("a", "k", "d"), "d");
}
