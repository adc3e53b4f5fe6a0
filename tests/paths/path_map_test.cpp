/*
 * Checks that PathMap turns stored Windows-style folder names into host paths, and that
 * read_path_map builds such a map from the [CAMINHOS] section of an INI file. A stored path
 * matches a table entry whatever its case or separator, and the longest entry wins. Relative paths
 * and relative targets resolve from the working folder. A path that matches no entry, or that
 * climbs out through its prefix with "..", throws UnmappedPath.
 */
#include "paths/path_map.hpp"

#include <gtest/gtest.h>

#include "config/ini_file.hpp"
#include "paths/paths_section.hpp"
#include "support/temp_dir.hpp"

namespace dero::paths {
namespace {

// Working folder passed to every to_host call; each expected path that begins "/srv/dero" is built
// from it.
const std::filesystem::path kWork = "/srv/dero";

// The second entry sits inside the first, so paths below Mobile test the longest-prefix rule. The
// entries mix case, separators and a trailing separator, which the cases below must still match.
PathMap table() {
    PathMap map;
    map.add("C:\\Imagens", "/mnt/imagens");
    map.add("c:/imagens/Mobile/", "/mnt/mobile");  // longer: wins below it
    map.add("D:\\", "/mnt/d");
    // A relative target joins the working folder, so "\\ARQUIVOS\Fotos\a.jpg" becomes
    // /srv/dero/fotos/a.jpg.
    map.add("\\\\arquivos\\fotos", "fotos");  // relative: from the working folder
    return map;
}

TEST(PathMap, MapsStoredFoldersToHostFolders) {
    struct Case {
        const char* stored;
        const char* host;
    };
    // A null host means to_host must throw UnmappedPath for that stored path.
    const Case cases[] = {
        {"C:\\Imagens", "/mnt/imagens"},
        {"C:\\Imagens\\", "/mnt/imagens"},
        {"c:\\IMAGENS\\Produtos\\P1.jpg", "/mnt/imagens/Produtos/P1.jpg"},
        {"C:/Imagens/Produtos", "/mnt/imagens/Produtos"},
        {"C:\\Imagens\\\\Produtos\\.\\x", "/mnt/imagens/Produtos/x"},
        // Whole components only; the longest prefix wins.
        {"C:\\ImagensAntigas\\x", nullptr},
        {"C:\\Imagens\\Mobile\\5", "/mnt/mobile/5"},
        {"C:\\Imagens\\Mobiles\\5", "/mnt/imagens/Mobiles/5"},
        // ".." never leaves through the prefix.
        {"C:\\Imagens\\Mobile\\..\\Logistica", "/mnt/imagens/Logistica"},
        {"C:\\Imagens\\..\\..\\Windows", nullptr},
        {"d:\\Apropriacoes\\Fotos\\", "/mnt/d/Apropriacoes/Fotos"},
        {"\\\\ARQUIVOS\\Fotos\\a.jpg", "/srv/dero/fotos/a.jpg"},
        {"//arquivos/fotos", "/srv/dero/fotos"},
        // Relative: from the working folder, either separator.
        {"Imagem_Mobile\\12", "/srv/dero/Imagem_Mobile/12"},
        {"Imagem_Mobile/12/", "/srv/dero/Imagem_Mobile/12"},
        {"", "/srv/dero"},
        {"..\\fora", "/srv/dero/../fora"},
        // Host paths stay; unmapped drives and shares have no place here.
        {"/var/lib/fotos", "/var/lib/fotos"},
        {"E:\\Imagens", nullptr},
        {"\\\\outro\\fotos", nullptr},
    };
    const PathMap map = table();
    for (const auto& c : cases) {
        // Names the stored path in any failure, since every case shares one loop.
        SCOPED_TRACE(c.stored);
        if (c.host) {
            EXPECT_EQ(map.to_host(c.stored, kWork), std::filesystem::path(c.host));
        } else {
            EXPECT_THROW(map.to_host(c.stored, kWork), UnmappedPath);
        }
    }
}

// Even with no entries, a relative path is split on backslashes and joined to the working folder,
// while a drive path has nothing to match and throws.
TEST(PathMap, AnEmptyTableStillSplitsBothSeparators) {
    const PathMap map;
    EXPECT_EQ(map.to_host("Relatorio\\Operador_1_Cotacao.pdf", kWork),
              std::filesystem::path("/srv/dero/Relatorio/Operador_1_Cotacao.pdf"));
    EXPECT_THROW(map.to_host("C:\\Imagens", kWork), UnmappedPath);
}

TEST(PathMap, TheConfigurationSectionFillsTheTableAndRefusesUnusableEntries) {
    test::TempDir dir;
    // CRLF line endings and a leading [CONEXAO] section. Only [CAMINHOS] entries fill the map, and
    // the relative target "mobile" resolves to /srv/dero/mobile.
    dir.write("Zozuzuz32.dll",
              "[CONEXAO]\r\nSERVER=x\r\n[CAMINHOS]\r\nC:\\Imagens=/mnt/imagens\r\n"
              "C:\\Imagens\\Mobile=mobile\r\n");
    const PathMap map = read_path_map(config::IniFile(dir / "Zozuzuz32.dll"));
    EXPECT_EQ(map.to_host("c:\\imagens\\mobile\\3", kWork),
              std::filesystem::path("/srv/dero/mobile/3"));
    EXPECT_EQ(map.to_host("C:\\Imagens\\Produtos", kWork),
              std::filesystem::path("/mnt/imagens/Produtos"));
    // A file that does not exist gives an empty map rather than an error.
    EXPECT_TRUE(read_path_map(config::IniFile(dir / "missing.ini")).empty());

    // Two entries the reader must refuse: one with an empty target, and one whose key is ".". The
    // message must name the section.
    for (const char* bad : {"[CAMINHOS]\r\nC:\\Imagens=\r\n", "[CAMINHOS]\r\n.=/x\r\n"}) {
        SCOPED_TRACE(bad);
        dir.write("bad.ini", bad);
        try {
            read_path_map(config::IniFile(dir / "bad.ini"));
            // Reached only when read_path_map returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("[CAMINHOS]"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace dero::paths
