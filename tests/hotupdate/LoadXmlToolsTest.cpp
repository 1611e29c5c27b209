// The manifest reader's edge cases as one table, and the digest check the download step relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "hotupdate/HotFixManager.h"
#include "hotupdate/IMD5.h"
#include "hotupdate/LoadXmlTools.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

// Readable failure messages.
void PrintTo(const XmlClass& e, std::ostream* os) {
    *os << "{" << e.resMD5 << ", " << e.size << ", " << e.abMD5 << "}";
}

namespace {
// The fixture adds no members. `dir` and `Write`, which returns the path it wrote, come from
// TempDirTest. Static LoadXmlTools::resVersion is shared by the tests and outlives each of them.
class ManifestFiles : public TestSupport::TempDirTest {};

using Entries = std::vector<std::pair<std::string, XmlClass>>;

// Keeps the map's iteration order, so comparing the result checks the order of the entries as well
// as their values.
Entries ToVector(const XmlMap& map) {
    return Entries(map.begin(), map.end());
}

// The arguments go into the attributes as they are, without escaping. A caller that wants `&` or
// `<` in a value has to pass it escaped, as the `a&amp;b` case does. The default size and bundle
// digest are those of the expected value `a` in the table below, so Entry("Android", "a", "m1")
// should read back as exactly that value.
std::string Entry(const std::string& type, const std::string& name, const std::string& md5,
                  const std::string& size = "10", const std::string& ab = "AB") {
    return "<R ResourceType=\"" + type + "\" ResourceName=\"" + name + "\" ResourceMD5=\"" + md5 +
           "\" ResourceSize=\"" + size + "\" AssetBundleMD5=\"" + ab + "\"/>";
}
// Puts the entries below the root element for scripts, with an XML declaration in front. `Res`
// leaves the declaration out, so the table reads manifests of both forms.
std::string Lua(const std::string& body) {
    return "<?xml version=\"1.0\"?><LuaConfig>" + body + "</LuaConfig>";
}
std::string Res(const std::string& body) {
    return "<ResConfig>" + body + "</ResConfig>";
}
}  // namespace

// Each row gives the content of the file, the kind asked for, and what must come back through both
// outputs of GetXmlInfo: the returned map and the static resVersion.
TEST_F(ManifestFiles, ReadsEntriesOfTheAcceptedPlatformInFirstAppearanceOrder) {
    struct Case {
        const char* what;
        // "<folder>" is a marker for the loop and never reaches a file. Other text is written as
        // it stands, so "" makes an empty file, which differs from no file.
        std::optional<std::string> file;  // nothing: no file at the path
        XmlType type;
        Entries expected;
        std::optional<std::string> resVersion;  // nothing: left as it was
    };
    const XmlClass a("m1", "10", "AB");
    // In the duplicate row, `a` arrives as old/1/X, then `b`, then `a` again as m1/10/AB. The
    // expected list is `a` with m1/10/AB followed by `b`: the values are the later ones, the
    // position is the earlier one.
    const Case cases[] = {
        {"no file", std::nullopt, XmlType::Lua, {}, std::nullopt},
        {"a folder at the path", "<folder>", XmlType::Lua, {}, std::nullopt},
        {"empty file", "", XmlType::Lua, {}, std::nullopt},
        {"resource manifest read as scripts",
         Res(Entry("Android", "a.ab", "m1")),
         XmlType::Lua,
         {},
         std::nullopt},
        {"script manifest read as resources",
         Lua(Entry("Android", "a", "m1")),
         XmlType::Res,
         {},
         std::nullopt},
        {"an unknown kind selects no element",
         Lua(Entry("Android", "a", "m1")),
         static_cast<XmlType>(3),
         {},
         std::nullopt},
        {"an HTML error page",
         "<html><body><h1>404 Not Found</h1><hr></body></html>",
         XmlType::Lua,
         {},
         std::nullopt},
        {"not well-formed", "<LuaConfig>" + Entry("Android", "a", "m1"), XmlType::Lua, {}, std::nullopt},
        {"the element is found only as the document element",
         "<Other>" + Lua(Entry("Android", "a", "m1")) + "</Other>",
         XmlType::Lua,
         {},
         std::nullopt},
        {"other platforms and letter cases are ignored",
         Lua(Entry("iOS", "i", "m") + Entry("android", "l", "m") + Entry("Android ", "s", "m") +
             Entry("Android", "a", "m1")),
         XmlType::Lua,
         {{"a", a}},
         std::nullopt},
        {"no ResourceType at all is ignored",
         Lua("<R ResourceName=\"a\" ResourceMD5=\"m1\"/>"),
         XmlType::Lua,
         {},
         std::nullopt},
        {"the version entry is kept apart",
         Lua(Entry("Android", "Data/ResVersion", "10002") + Entry("Android", "a", "m1")),
         XmlType::Lua,
         {{"a", a}},
         "10002"},
        {"any name containing resversion in any case is a version entry",
         Res(Entry("Android", "x/RESVERSION.txt", "7") + Entry("Android", "a", "m1")),
         XmlType::Res,
         {{"a", a}},
         "7"},
        {"the last version entry wins",
         Res(Entry("Android", "Data/ResVersion", "1") + Entry("Android", "Data/ResVersion", "2")),
         XmlType::Res,
         {},
         "2"},
        {"a version entry of another platform is ignored",
         Res(Entry("iOS", "Data/ResVersion", "9")),
         XmlType::Res,
         {},
         std::nullopt},
        {"a later duplicate replaces the values at the first position",
         Lua(Entry("Android", "a", "old", "1", "X") + Entry("Android", "b", "m2") +
             Entry("Android", "a", "m1", "10", "AB")),
         XmlType::Lua,
         {{"a", a}, {"b", XmlClass("m2", "10", "AB")}},
         std::nullopt},
        {"missing attributes read as empty",
         Lua("<R ResourceType=\"Android\" ResourceName=\"a\" ResourceMD5=\"m1\" AssetBundleMD5=\"AB\"/>"
             "<R ResourceType=\"Android\" ResourceName=\"b\"/>"),
         XmlType::Lua,
         {{"a", XmlClass("m1", "", "AB")}, {"b", XmlClass()}},
         std::nullopt},
        {"an entry without a name names no file",
         Lua(Entry("Android", "", "m1") + Entry("Android", "a", "m1")),
         XmlType::Lua,
         {{"a", a}},
         std::nullopt},
        {"names are case-sensitive and taken as written",
         Lua(Entry("Android", "lua/A", "m1") + Entry("Android", "lua/a", "m1") +
             Entry("Android", " x ", "m1")),
         XmlType::Lua,
         {{"lua/A", a}, {"lua/a", a}, {" x ", a}},
         std::nullopt},
        {"element names, text, comments and nested elements are not examined",
         Lua("<!-- c --><Whatever ResourceType=\"Android\" ResourceName=\"a\" ResourceMD5=\"m1\" "
             "ResourceSize=\"10\" AssetBundleMD5=\"AB\">text<inner/></Whatever>stray text"),
         XmlType::Lua,
         {{"a", a}},
         std::nullopt},
        {"escaped attribute values are read unescaped",
         Lua(Entry("Android", "a&amp;b", "&lt;m&gt;", "10", "AB")),
         XmlType::Lua,
         {{"a&b", XmlClass("<m>", "10", "AB")}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = (dir / "Config.xml").string();
        // All rows use the same path, so what the previous row left has to go first. remove_all
        // handles a file, a folder and a path with nothing at it.
        fs::remove_all(path);
        if (c.file && *c.file == "<folder>")
            fs::create_directories(path);
        else if (c.file)
            Write("Config.xml", *c.file);
        // A marker no row expects from a manifest. Without this reset, a row that must leave the
        // version alone would see the value of an earlier row, such as "2".
        LoadXmlTools::resVersion = "before";
        XmlMap map = LoadXmlTools::GetXmlInfo(path, c.type);
        EXPECT_EQ(ToVector(map), c.expected);
        // ToVector only uses the iterators, so empty() needs a check of its own.
        EXPECT_EQ(map.empty(), c.expected.empty());
        // A row without a version expects the marker to have survived, which shows that nothing
        // was assigned, not even an empty string.
        EXPECT_EQ(LoadXmlTools::resVersion, c.resVersion.value_or("before"));
    }
}

// Lookup compares the whole name with its case: `lua/init.lua.bytes` is found,
// `lua/Init.lua.bytes` gives a null pointer.
TEST_F(ManifestFiles, FindsEntriesByExactName) {
    XmlMap map = LoadXmlTools::GetXmlInfo(
        Write("LuaConfig.xml", Lua(Entry("Android", "lua/init.lua.bytes", "m1", "5", "AB"))), XmlType::Lua);
    // Fatal on purpose, because the next line dereferences the result.
    ASSERT_NE(map.Find("lua/init.lua.bytes"), nullptr);
    EXPECT_EQ(map.Find("lua/init.lua.bytes")->size, "5");
    EXPECT_EQ(map.Find("lua/Init.lua.bytes"), nullptr);
    EXPECT_TRUE(map.Contains("lua/init.lua.bytes"));
}

// Each content is hashed twice, from a file and from memory, and both must give the expected text.
TEST_F(ManifestFiles, DigestsAreUpperCaseHexOfTheWholeFile) {
    struct Case {
        std::string content;
        std::string md5;
    };
    // The row with control bytes passes its length of 4, since a string built from the bare
    // literal would end at the leading zero byte. Its expected digest comes from GetMD5 itself, so
    // it proves that file and memory agree and that no byte is lost or translated. The other rows
    // compare with fixed digests.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {std::string("\0\r\n\xff", 4), IMD5::GetMD5(std::string("\0\r\n\xff", 4))},
        // Past one read piece: the digest covers every byte.
        {std::string(200000, 'a'), "561B1994F6BAACD6E5EAF4BAAA12849F"},
    };
    for (const Case& c : cases) {
        std::string path = Write("f.bin", c.content);
        EXPECT_EQ(IMD5::GetFileMD5(path), c.md5);
        EXPECT_EQ(IMD5::GetMD5(c.content), c.md5);
    }
    // Failure to read is reported as an empty string, for a missing file and for a folder alike.
    // An empty file is no failure and has the digest in the first row.
    EXPECT_EQ(IMD5::GetFileMD5((dir / "missing").string()), "");
    EXPECT_EQ(IMD5::GetFileMD5(dir.string()), "");
}

TEST_F(ManifestFiles, CheckFilePassesOnlyTheExactUpperCaseDigest) {
    std::string path = Write("b.ab", "abc");
    // The entry's first digest is "x" and the check still passes, so the file is compared with the
    // third value, abMD5, and not with resMD5.
    EXPECT_TRUE(HotFixManager::CheckFile(path, XmlClass("x", "3", "900150983CD24FB0D6963F7D28E17F72")));
    // The same digest in lower case fails, so entries must carry the upper-case form that
    // GetFileMD5 produces.
    EXPECT_FALSE(HotFixManager::CheckFile(path, XmlClass("x", "3", "900150983cd24fb0d6963f7d28e17f72")));
    // One digit short, 31 instead of 32: a matching beginning is not enough.
    EXPECT_FALSE(HotFixManager::CheckFile(path, XmlClass("x", "3", "900150983CD24FB0D6963F7D28E17F7")));
    EXPECT_FALSE(HotFixManager::CheckFile(path, XmlClass("x", "3", "")));
    // A file that cannot be read never passes, not even against an entry without a digest.
    EXPECT_FALSE(HotFixManager::CheckFile((dir / "missing.ab").string(), XmlClass("x", "3", "")));
}
