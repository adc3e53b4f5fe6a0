/*
 * Tests IniFile, which reads and writes the configuration's INI files. Lookup of sections and keys
 * ignores case, and the first copy wins. Values are trimmed and their quotes stripped. Writes
 * happen in place and keep comments, blank lines and order, and sections can be erased.
 * Windows-1252 or UTF-8 is detected on read and kept on write. Names and values that would not
 * read back are refused. Writes are atomic and keep permissions, or raise IniError and leave the
 * file alone.
 */
#include "config/ini_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.hpp"

namespace dero::config {
namespace {

using Names = std::vector<std::string>;

class IniFileTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return dir / "test.ini"; }
    test::TempDir dir;
};

TEST_F(IniFileTest, ReadsWithTheProfileRules) {
    dir.write("test.ini",
              "key=outside any section\r\n"
              "; a comment\r\n"
              "[First]\r\n"
              "  Name = spaced value  \r\n"
              "quoted=\"  kept blanks \"\r\n"
              "single='x'\r\n"
              "empty=\r\n"
              "name=duplicate key\r\n"
              "# another comment=not a key\r\n"
              "[ second ]\n"
              "a=1\n"
              "[FIRST]\r\n"
              "later=duplicate section\r\n");
    IniFile ini(file());
    // The key before any section is ignored, "[ second ]" is trimmed, and the later [FIRST] is a
    // copy of First, so only two sections are listed.
    EXPECT_EQ(ini.sections(), (Names{"First", "second"}));
    // The duplicate "name" key is dropped and the "#" line is a comment, leaving four keys.
    EXPECT_EQ(ini.keys("first"), (Names{"Name", "quoted", "single", "empty"}));
    EXPECT_EQ(ini.keys("SECOND"), (Names{"a"}));
    EXPECT_EQ(ini.keys("missing"), Names{});
    EXPECT_EQ(ini.read("FIRST", "NAME"), "spaced value");
    // Enclosing double or single quotes are removed and the blanks inside them kept, while
    // unquoted values are trimmed.
    EXPECT_EQ(ini.read("First", "quoted"), "  kept blanks ");
    EXPECT_EQ(ini.read("First", "single"), "x");
    // An empty value still exists, so the default is not returned.
    EXPECT_EQ(ini.read("First", "empty", "default"), "");
    // later lives only in the second [FIRST] copy, which lookups ignore.
    EXPECT_EQ(ini.read("First", "later", "default"), "default");
    EXPECT_EQ(ini.read("none", "key", "default"), "default");
    EXPECT_EQ(ini.read("First", "missing"), "");
    EXPECT_TRUE(ini.has_key("first", "EMPTY"));
    EXPECT_FALSE(ini.has_key("first", "# another comment"));
    EXPECT_TRUE(ini.has_section("Second"));
}

TEST_F(IniFileTest, WritesKeepCommentsAndOrder) {
    dir.write("test.ini",
              "; header comment\r\n"
              "[One]\r\n"
              "a=1\r\n"
              "; about b\r\n"
              "b=2\r\n"
              "\r\n"
              "[Two]\r\n"
              "c=3\r\n");
    IniFile ini(file());
    ini.write("one", "B", "20");   // replaced in place, stored spelling kept
    ini.write("One", "new", "x");  // added after the section's last key
    ini.write("Three", "d", "4");  // new section at the end
    // The new key goes right after b, before the blank line that closes the section's text. The
    // file keeps CRLF endings.
    EXPECT_EQ(dir.read("test.ini"),
              "; header comment\r\n"
              "[One]\r\n"
              "a=1\r\n"
              "; about b\r\n"
              "b=20\r\n"
              "new=x\r\n"
              "\r\n"
              "[Two]\r\n"
              "c=3\r\n"
              "[Three]\r\n"
              "d=4\r\n");
    // Erasing drops the header, the keys, the comment inside the section and its trailing blank
    // line. An absent section changes nothing.
    ini.erase_section("ONE");
    ini.erase_section("absent");
    EXPECT_EQ(dir.read("test.ini"),
              "; header comment\r\n"
              "[Two]\r\n"
              "c=3\r\n"
              "[Three]\r\n"
              "d=4\r\n");
    EXPECT_EQ(IniFile(file()).sections(), (Names{"Two", "Three"}));
}

TEST_F(IniFileTest, ErasingASectionRemovesEveryCopy) {
    dir.write("test.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n");
    IniFile ini(file());
    // [a] matches [A] when case is ignored, so both copies go.
    ini.erase_section("A");
    EXPECT_EQ(dir.read("test.ini"), "[B]\r\ny=2\r\n");
}

TEST_F(IniFileTest, MissingFileIsEmptyAndCreatedByTheFirstWrite) {
    IniFile ini(file());
    EXPECT_TRUE(ini.sections().empty());
    // With nothing pending, flush creates no file.
    ini.flush();  // nothing to write
    EXPECT_FALSE(std::filesystem::exists(file()));
    ini.write("S", "k", "v");
    // The first write creates the file with CRLF line endings.
    EXPECT_EQ(dir.read("test.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(IniFileTest, Windows1252OnDiskUtf8Inside) {
    dir.write("test.ini", "[Se\xE7\xE3o]\r\nUsu\xE1rio=Jos\xE9 \x80\r\n");
    IniFile ini(file());
    // The file's bytes are Windows-1252, and names and values come back as UTF-8.
    EXPECT_EQ(ini.sections(), Names{"Seção"});
    EXPECT_EQ(ini.read("SEÇÃO", "USUÁRIO"), "José €");  // case folding of accented letters
    ini.write("Seção", "outro", "ação ☃");              // no code for the snowman
    // The snowman is stored as a question mark, while the existing lines keep their original
    // bytes.
    EXPECT_EQ(dir.read("test.ini"),
              "[Se\xE7\xE3o]\r\nUsu\xE1rio=Jos\xE9 \x80\r\noutro=a\xE7\xE3o ?\r\n");
}

TEST_F(IniFileTest, AUtf8FileIsReadAndRewrittenAsUtf8) {
    struct Case {
        const char* what;
        std::string on_disk;
        std::string after_write;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // An LF-only UTF-8 file is rewritten with CRLF throughout but stays UTF-8, and a byte-order
    // mark is kept at the start.
    const Case cases[] = {
        {"saved by a Linux editor",
         "[Se\xC3\xA7\xC3\xA3o]\nUsu\xC3\xA1rio=Jos\xC3\xA9 \xE2\x82\xAC\n",
         "[Se\xC3\xA7\xC3\xA3o]\r\nUsu\xC3\xA1rio=Jos\xC3\xA9 \xE2\x82\xAC\r\n"
         "outro=a\xC3\xA7\xC3\xA3o \xE2\x98\x83\r\n"},
        {"with a byte-order mark",
         bom + "[Se\xC3\xA7\xC3\xA3o]\r\nUsu\xC3\xA1rio=Jos\xC3\xA9 \xE2\x82\xAC\r\n",
         bom + "[Se\xC3\xA7\xC3\xA3o]\r\nUsu\xC3\xA1rio=Jos\xC3\xA9 \xE2\x82\xAC\r\n"
               "outro=a\xC3\xA7\xC3\xA3o \xE2\x98\x83\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("test.ini", c.on_disk);
        IniFile ini(file());
        EXPECT_EQ(ini.sections(), Names{"Seção"});
        EXPECT_EQ(ini.read("SEÇÃO", "USUÁRIO"), "José €");
        ini.write("Seção", "outro", "ação ☃");  // UTF-8 has a code for everything
        EXPECT_EQ(dir.read("test.ini"), c.after_write);
    }
    // Windows-1252 that happens to hold no valid UTF-8 stays Windows-1252 even
    // when part of it would decode ("\xC3\xA9" alone is "é" in UTF-8).
    dir.write("test.ini", "[S]\r\na=\xC3\xA9\r\nb=\xE9\r\n");
    IniFile ini(file());
    // The \xE9 in b is not valid UTF-8, so the whole file is read as Windows-1252 and a's two
    // bytes become two characters.
    EXPECT_EQ(ini.read("S", "a"), "Ã©");
    EXPECT_EQ(ini.read("S", "b"), "é");
}

TEST_F(IniFileTest, RefusesWhatWouldNotReadBack) {
    IniFile ini(file());
    // Refused in turn: a line break in a value, '=' in a key, ']' in a section, a key starting
    // with ';' or a blank, and an empty section. None of them creates the file.
    EXPECT_THROW(ini.write("S", "k", "two\r\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.write("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.write("S]", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.write("S", ";k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.write("", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.write("S", " k", "v"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(IniFileTest, WritesAreAtomicAndKeepPermissions) {
    dir.write("test.ini", "[S]\r\nk=old\r\n");
    ::chmod(file().c_str(), 0600);
    IniFile ini(file());
    ini.write("S", "k", "new");
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The rewritten file keeps the old file's mode, 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // A single entry shows no temporary or backup file is left beside the replaced file.
    EXPECT_EQ(entries, 1);
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheFileAlone) {
    // The file's folder is a regular file: nothing can be written below it,
    // not even by root.
    dir.write("blocker", "x");
    IniFile ini(dir / "blocker/test.ini");
    EXPECT_THROW(ini.write("S", "k", "v"), IniError);
    // A failed write stays pending, so a later flush tries again and raises again.
    EXPECT_THROW(ini.flush(), IniError);  // the change is still pending
    EXPECT_EQ(dir.read("blocker"), "x");
}

}  // namespace
}  // namespace dero::config
