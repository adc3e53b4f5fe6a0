/*
 * Tests small shared helpers: FormataFone's phone layout, which counts characters rather than
 * bytes; ReverseString and EchoString on multi-byte text; DecodeFile's base64 decoding with
 * failure on bad input; and RemoveArquivo, which deletes the files directly in a folder but acts
 * only on folders inside the working folder, including stored paths translated through a PathMap.
 */
#include <gtest/gtest.h>

#include "methods/shared/small_routines.hpp"
#include "support/temp_dir.hpp"

namespace dero::methods::shared {
namespace {

TEST(FormataFone, FormatsByCharacters) {
    struct Case {
        const char* fone;
        const char* area;
        const char* expected;
    };
    // Expected layouts: ten characters split as area, four, dash and the rest, so "11933334444"
    // gives "(11) 9333-34444"; eight characters take the area argument; a given "(11)" keeps its
    // digits and gains a space; "12345" and the empty string come back unchanged.
    const Case cases[] = {
        {"1133334444", "99", "(11) 3333-4444"},
        {"11933334444", "99", "(11) 9333-34444"},
        {"33334444", "11", "(11) 3333-4444"},
        {"(11)3333-4444", "99", "(11) 3333-4444"},
        {"()3333-4444", "21", "(21) 3333-4444"},
        {"(11)33334444", "99", "(11) 33334444"},
        {"(11)3333-", "99", "(11) 3333"},
        {"12345", "11", "12345"},
        {"", "11", ""},
        {"3333-4444", "11", "3333-4444"},  // 9 characters, no "("
        // Characters, not bytes: ç and é are one character each.
        {"çé334444", "11", "(11) çé33-4444"},
        {"(ç)é-x", "11", "(ç) é-x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormataFone(c.fone, c.area), c.expected) << c.fone << " / " << c.area;
}

// The expected results show whole UTF-8 sequences moved as units, from two-byte ç through
// four-byte emoji.
TEST(ReverseString, ReversesCharactersNotBytes) {
    EXPECT_EQ(ReverseString("abc"), "cba");
    EXPECT_EQ(ReverseString(""), "");
    EXPECT_EQ(ReverseString("ação"), "oãça");
    EXPECT_EQ(ReverseString("a€😀b"), "b😀€a");
    // A stray byte stays a character of its own.
    EXPECT_EQ(ReverseString(std::string("a\xff"
                                        "b")),
              std::string("b\xff"
                          "a"));
    // Multi-byte text passes through EchoString unchanged.
    EXPECT_EQ(EchoString("ação"), "ação");
}

TEST(DecodeFile, DecodesStandardBase64) {
    EXPECT_EQ(DecodeFile("TWFu"), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    // The trailing CR LF after the padding is ignored.
    EXPECT_EQ(DecodeFile("TWE=\r\n"), (std::vector<std::uint8_t>{'M', 'a'}));
    EXPECT_EQ(DecodeFile("TQ=="), (std::vector<std::uint8_t>{'M'}));
    // Empty input decodes to an empty byte vector rather than a failure.
    EXPECT_EQ(DecodeFile(""), std::vector<std::uint8_t>{});
    // "/" is taken from the standard alphabet, so this decodes to the single byte 0xFF.
    EXPECT_EQ(DecodeFile("/w=="), (std::vector<std::uint8_t>{0xFF}));
    // A character outside the alphabet makes the result empty.
    EXPECT_FALSE(DecodeFile("TW*u"));
    // Data after the padding also fails.
    EXPECT_FALSE(DecodeFile("TQ==TQ"));
}

TEST(RemoveArquivo, EmptiesOnlyFoldersInsideTheWorkingFolder) {
    test::TempDir root;
    const auto work = root / "work";
    root.write("work/Imagem_Mobile/1/a.jpg", "a");
    root.write("work/Imagem_Mobile/1/b.jpg", "b");
    root.write("work/Imagem_Mobile/1/sub/c.jpg", "c");
    root.write("outside/keep.txt", "k");
    // A link inside the emptied folder that points to a file outside it.
    std::filesystem::create_symlink(root / "outside/keep.txt", work / "Imagem_Mobile/1/link");

    RemoveArquivo(work, (work / "Imagem_Mobile/1").string());
    EXPECT_FALSE(std::filesystem::exists(work / "Imagem_Mobile/1/a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(work / "Imagem_Mobile/1/b.jpg"));
    // The link itself is deleted while its target survives, as the check on keep.txt below shows.
    EXPECT_FALSE(std::filesystem::is_symlink(work / "Imagem_Mobile/1/link"));
    // Files in subfolders stay; only the folder's own entries are removed.
    EXPECT_TRUE(std::filesystem::exists(work / "Imagem_Mobile/1/sub/c.jpg"));
    EXPECT_TRUE(std::filesystem::exists(root / "outside/keep.txt"));

    // Paths that leave the working folder do nothing.
    for (auto path : {(root / "outside").string(), std::string("../outside"),
                      (work / "../outside").string(), std::string("/")}) {
        RemoveArquivo(work, path);
        EXPECT_TRUE(std::filesystem::exists(root / "outside/keep.txt")) << path;
    }
    // Missing and empty folders are fine.
    EXPECT_NO_THROW(RemoveArquivo(work, "Imagem_Mobile/none"));
    std::filesystem::create_directories(work / "empty");
    EXPECT_NO_THROW(RemoveArquivo(work, "empty"));
}

TEST(RemoveArquivo, TakesTheFolderAsTheSuiteStoresIt) {
    test::TempDir root;
    const auto work = root / "work";
    for (const char* file : {"work/Imagem_Mobile/1/a.jpg", "work/Imagem_Mobile/2/a.jpg",
                             "work/Imagem_Mobile/3/a.jpg", "work/Imagem_Mobile/4/a.jpg"})
        root.write(file, "x");
    // Maps the stored prefix C:\DERO to the working folder on this host.
    paths::PathMap map;
    map.add(R"(C:\DERO)", work);

    // A relative path with backslashes is taken under the working folder.
    RemoveArquivo(work, R"(Imagem_Mobile\1)", map);
    // The prefix matches with a different letter case.
    RemoveArquivo(work, R"(c:\dero\Imagem_Mobile\2)", map);
    RemoveArquivo(work, R"(D:\DERO\Imagem_Mobile\3)", map);  // not on this host
    // The ".." steps climb out and come back into work, so the folder is still emptied, with no
    // map given.
    RemoveArquivo(work, R"(Imagem_Mobile\..\..\work\Imagem_Mobile\4)");
    EXPECT_FALSE(std::filesystem::exists(work / "Imagem_Mobile/1/a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(work / "Imagem_Mobile/2/a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(work / "Imagem_Mobile/3/a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(work / "Imagem_Mobile/4/a.jpg"));
}

}  // namespace
}  // namespace dero::methods::shared
