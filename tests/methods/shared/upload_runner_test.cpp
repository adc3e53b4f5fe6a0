/*
 * Tests run_upload, which runs an upload method in order as setup, check and body, with the body
 * inside a transaction and its picture writes recorded in a FileLedger so they can be undone along
 * with the database. RecordingDriver opens sessions that write into one shared Ledger, holding
 * statements as pending until commit and refusing a set number of begin attempts as busy.
 * Environment builds a ServerModule whose connections use that driver, a log file with a fixed
 * clock and a pictures folder holding old.jpg; each case checks the result, begin count, committed
 * statements, log lines and the folder contents. Further tests cover the picture name rules of
 * PictureWriter and FileLedger roll-back, including roll-back to a mark.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "log/log_file.hpp"
#include "methods/shared/picture_writer.hpp"
#include "methods/shared/upload_runner.hpp"
#include "server/session/server_module.hpp"
#include "support/module_log.hpp"
#include "support/temp_dir.hpp"

namespace dero::methods::shared {
namespace {

using ::testing::ElementsAreArray;

// A database that keeps the statements of a transaction aside until it
// commits, and can answer "busy" to the first attempts to begin one.
struct Ledger {
    // Statements run outside a transaction, plus those moved here by commit, in order.
    std::vector<std::string> committed;
    // Statements run inside the open transaction; rollback drops them.
    std::vector<std::string> pending;
    bool open = false;
    // Counts every begin attempt, including the ones refused as busy.
    int begins = 0;
    int busy_begins = 0;  // begin() attempts still to be refused as busy
};

// Session whose statements and transaction state all live in the shared Ledger; queries and
// procedure calls return empty results.
class RecordingSession : public db::Session {
  public:
    explicit RecordingSession(Ledger& d) : d_(d) {}
    db::ResultSet query(std::string_view, const db::Binds&) override { return {}; }
    db::ResultSet query_read_only(std::string_view, const db::Binds&,
                                  const db::ReadOnlyLimits&) override {
        return {};
    }
    std::int64_t execute(std::string_view sql, const db::Binds&) override {
        // The failing statement throws before anything is recorded, so it never reaches pending.
        if (sql == "FAIL")
            throw db::DatabaseError("ORA-00060: deadlock detected while waiting for resource", 60);
        (d_.open ? d_.pending : d_.committed).emplace_back(sql);
        return 1;
    }
    db::ProcedureDescription describe_procedure(std::string_view) override { return {}; }
    std::vector<db::Value> call_procedure(const db::ProcedureDescription&,
                                          const std::vector<db::Value>&) override {
        return {};
    }
    // The attempt is counted before the busy check: with busy_begins 2 the third attempt opens the
    // transaction and begins ends at 3.
    void begin() override {
        ++d_.begins;
        if (d_.busy_begins > 0) {
            --d_.busy_begins;
            // Thrown before open is set, so a refused begin leaves no transaction behind.
            throw db::DatabaseError("database is locked", 5);
        }
        d_.open = true;
    }
    void commit() override {
        // Pending statements are appended in the order they ran.
        d_.committed.insert(d_.committed.end(), d_.pending.begin(), d_.pending.end());
        d_.pending.clear();
        d_.open = false;
    }
    void rollback() override {
        d_.pending.clear();
        d_.open = false;
    }
    bool in_transaction() const override { return d_.open; }

  private:
    Ledger& d_;
};

class RecordingDriver : public db::Driver {
  public:
    explicit RecordingDriver(Ledger& d) : d_(d) {}
    // Every session shares the same Ledger, so statements from any connection the module opens
    // land in one record.
    std::unique_ptr<db::Session> open(const db::ConnectParams&) override {
        return std::make_unique<RecordingSession>(d_);
    }

  private:
    Ledger& d_;
};

// The call's context in these tests: the statements its body runs and the
// pictures it writes, in order.
struct Call {
    // Run in order by the body through the module's connection.
    std::vector<std::string> statements;
    std::vector<std::pair<std::string, std::string>> pictures;  // name, content
};

constexpr auto kDashes = "----------------------------";

// One session of a module on that database, its log, and a folder of
// pictures holding old.jpg.
struct Environment {
    // The clock is fixed so log_lines can find the file written for that same day; log_file_ uses
    // logs_, which is declared before it.
    Environment() : log_file_(logs_.path(), [] { return DateTime::date(2026, 12, 12); }) {
        // Each connection the module opens runs on a RecordingDriver over db_.
        context_.open_connection = [this](const db::ConnectParams& p) {
            return std::make_unique<db::Connection>(std::make_shared<RecordingDriver>(db_), p);
        };
        context_.log_file = &log_file_;
        context_.working_folder = logs_.path();
        module_ = std::make_unique<server::session::ServerModule>(context_);
        // The folder must exist before old.jpg is written into it and before any body writes
        // pictures.
        std::filesystem::create_directories(pictures_folder());
        // A picture that the calls may replace.
        std::ofstream(pictures_folder() / "old.jpg") << "old";
    }

    std::filesystem::path pictures_folder() const { return logs_ / "pictures"; }

    // Reads in binary so the content compares exactly.
    std::string picture(const std::string& name) const {
        std::ifstream in(pictures_folder() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(pictures_folder()))
            names.push_back(entry.path().filename().string());
        // Sorted so the comparison does not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> log_lines() const {
        return test::module_log_lines(log_file_.path_for(DateTime::date(2026, 12, 12)));
    }

    // Members are built in declaration order: the temporary folder, then the ledger and log file,
    // then the context and the module that use them.
    test::TempDir logs_;
    Ledger db_;
    log::LogFile log_file_;
    server::session::ModuleContext context_;
    std::unique_ptr<server::session::ServerModule> module_;
};

TEST(UploadRunner, EndsEveryWayAsTheConventionSays) {
    struct Case {
        const char* name;
        std::function<std::optional<Call>()> setup;
        std::function<void(Call&)> check = {};  // may be empty
        // The body still runs its statements and pictures first, so a refusal must undo them.
        bool body_commits = true;               // false: the body refuses (commit = false)
        int busy_begins = 0;
        // Expected:
        bool aborted = false;
        bool result = false;
        int begins = 0;
        std::vector<std::string> committed = {};
        std::vector<std::string> log = {};  // after the reception line; each a line's start
        bool pictures_kept = false;         // new.jpg and old.jpg rewritten
    };
    // Builds a setup that returns the same statements and pictures each time; by default it adds
    // new.jpg and replaces old.jpg.
    const auto call = [](std::vector<std::string> statements,
                         std::vector<std::pair<std::string, std::string>> pictures = {
                             {"new.jpg", "new"}, {"old.jpg", "replaced"}}) {
        return [=]() -> std::optional<Call> { return Call{statements, pictures}; };
    };
    // Traced endings: a null document returns false without a begin or any log line; a setup throw
    // aborts, logged with the method name and no dashes; a check throw returns false before any
    // begin; a failing statement undoes INSERT 1 and stops INSERT 3; three busy begins give up
    // after three attempts.
    const Case cases[] = {
        {.name = "commit",
         .setup = call({"INSERT 1", "INSERT 2"}),
         .result = true,
         .begins = 1,
         .committed = {"INSERT 1", "INSERT 2"},
         .log = {"Commit - Teste", "Processo Finalizado.", kDashes},
         .pictures_kept = true},
        {.name = "JSON null",
         .setup = [] { return std::optional<Call>(); },
         .result = false,
         .begins = 0},
        {.name = "body refuses",
         .setup = call({"INSERT 1"}),
         .body_commits = false,
         .result = false,
         .begins = 1,
         .log = {"Processo Finalizado.", kDashes}},
        {.name = "read error",
         .setup = []() -> std::optional<Call> { throw std::runtime_error("JSON inválido"); },
         .aborted = true,
         .log = {"SincronizarTeste - Erro:JSON inválido"}},
        {.name = "conversion error",
         .setup = call({"INSERT 1"}),
         .check =
             [](Call&) {
                 // Thrown by the check step, after setup and before any transaction begins.
                 throw std::invalid_argument("'12a' is not a valid floating point value");
             },
         .result = false,
         .begins = 0,
         .log = {"Erro: '12a' is not a valid floating point value", kDashes}},
        {.name = "database error midway",
         .setup = call({"INSERT 1", "FAIL", "INSERT 3"}),
         .result = false,
         .begins = 1,
         .log = {"Erro: ORA-00060: deadlock detected while waiting for resource", kDashes}},
        {.name = "busy database retried",
         .setup = call({"INSERT 1"}),
         .busy_begins = 2,
         .result = true,
         .begins = 3,
         .committed = {"INSERT 1"},
         .log = {"Commit - Teste", "Processo Finalizado.", kDashes},
         .pictures_kept = true},
        {.name = "busy database given up",
         .setup = call({"INSERT 1"}),
         .busy_begins = 3,
         .result = false,
         .begins = 3,
         .log = {"Erro: database is locked", kDashes}},
        {.name = "file write failing after two files",
         .setup =
             call({"INSERT 1"}, {{"new.jpg", "new"}, {"old.jpg", "replaced"}, {"folder", "x"}}),
         .result = false,
         .begins = 1,
         .log = {"Erro: Não foi possível gravar a imagem folder: Is a directory", kDashes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own ledger, log and pictures folder, so no case sees another's
        // results.
        Environment fresh;  // each case on its own database, log and folder
        // A directory named folder sits in every case, so the write to folder fails and
        // folder_names always lists it.
        std::filesystem::create_directory(fresh.pictures_folder() / "folder");
        // Set before running so the first begin attempts are already refused.
        fresh.db_.busy_begins = c.busy_begins;
        auto run = [&] {
            return run_upload<Call>(*fresh.module_,
                                    {.method = "SincronizarTeste",
                                     .reception_line = "Criando variáveis para receber teste",
                                     .setup = c.setup,
                                     .check = c.check,
                                     .body = [&](Call& call, FileLedger& files) {
                                         // Built on the runner's ledger, so every picture it
                                         // writes is undone when the call does not commit.
                                         PictureWriter pictures(fresh.pictures_folder(), files);
                                         for (const auto& sql : call.statements)
                                             fresh.module_->connection().execute(sql);
                                         for (const auto& [name, content] : call.pictures)
                                             pictures.write(name, content);
                                         // The commit flag and the result both follow
                                         // body_commits.
                                         return UploadEnd{.commit = c.body_commits,
                                                          .commit_line = "Commit - Teste",
                                                          .result = c.body_commits};
                                     }});
        };
        // An aborted call throws Error with kind Aborted instead of returning.
        if (c.aborted) {
            try {
                run();
                ADD_FAILURE() << "not aborted";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::Aborted);
            }
        } else {
            EXPECT_EQ(run(), c.result);
        }
        EXPECT_EQ(fresh.db_.begins, c.begins);
        // No case leaves a transaction open, whichever way it ends.
        EXPECT_FALSE(fresh.db_.open);
        EXPECT_THAT(fresh.db_.committed, ElementsAreArray(c.committed));
        auto lines = fresh.log_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Criando variáveis para receber teste");
        // The reception line is checked and dropped, so c.log starts with what follows it.
        lines.erase(lines.begin());
        ASSERT_EQ(lines.size(), c.log.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_THAT(lines[i], ::testing::StartsWith(c.log[i]));
        // Nothing but the pictures themselves is left in the folder.
        if (c.pictures_kept) {
            EXPECT_EQ(fresh.picture("new.jpg"), "new");
            EXPECT_EQ(fresh.picture("old.jpg"), "replaced");
            EXPECT_THAT(fresh.folder_names(), ElementsAreArray({"folder", "new.jpg", "old.jpg"}));
        } else {
            // Every call that does not commit leaves old.jpg with its first content and no
            // new.jpg.
            EXPECT_EQ(fresh.picture("old.jpg"), "old");
            EXPECT_THAT(fresh.folder_names(), ElementsAreArray({"folder", "old.jpg"}));
        }
    }
}

TEST(PictureName, OnlyAPlainFileNameIsWritten) {
    test::TempDir root;
    root.write("pictures/keep.jpg", "keep");
    root.write("outside.jpg", "outside");
    std::filesystem::create_symlink(root / "outside.jpg", root / "pictures/link.jpg");
    // Empty, dot and dot-dot names, separators of either kind, an embedded NUL, a newline, DEL,
    // and an existing link to a file outside the folder.
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string("a/b.jpg"),
          std::string("../x.jpg"), std::string("a\\b.jpg"), std::string("a\0b.jpg", 7),
          std::string("a\nb.jpg"), std::string("a\x7f.jpg"), std::string("link.jpg")}) {
        // A fresh ledger per name, so its emptiness shows a refused name recorded nothing.
        FileLedger files;
        PictureWriter pictures(root / "pictures", files);
        try {
            pictures.write(name, "x");
            ADD_FAILURE() << "written: " << name;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadArgument) << name;
        }
        EXPECT_TRUE(files.empty()) << name;
    }
    // Neither the link's target nor the file already in the folder was overwritten.
    EXPECT_EQ(root.read("outside.jpg"), "outside");
    EXPECT_EQ(root.read("pictures/keep.jpg"), "keep");
    // Accented names and names with spaces and dots are plain file names.
    for (const std::string name : {"foto ção.jpg", "a..b.jpg", ".jpg"})
        EXPECT_NO_THROW(check_picture_name(name)) << name;
}

// Writing one name twice still restores the content from before the first write, and a file
// created and then rewritten is removed.
TEST(PictureWriter, SameNameTwiceInOneCallRollsBackToTheOriginal) {
    test::TempDir root;
    root.write("pictures/a.jpg", "original");
    FileLedger files;
    PictureWriter pictures(root / "pictures", files);
    pictures.write("a.jpg", "first");
    pictures.write("a.jpg", "second");
    pictures.write("b.jpg", "new");
    pictures.write("b.jpg", "newer");
    EXPECT_EQ(root.read("pictures/a.jpg"), "second");
    files.roll_back();
    EXPECT_EQ(root.read("pictures/a.jpg"), "original");
    EXPECT_FALSE(std::filesystem::exists(root / "pictures/b.jpg"));
    // Only a.jpg is left in the folder after the roll-back.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "pictures"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileLedger, RollingBackToAMarkUndoesOnlyWhatCameAfterIt) {
    test::TempDir root;
    root.write("pictures/a.jpg", "original");
    FileLedger files;
    PictureWriter pictures(root / "pictures", files);
    pictures.write("kept.jpg", "kept");
    // Writes before the mark stay recorded but are not undone by roll_back_to.
    const auto mark = files.mark();
    pictures.write("a.jpg", "replaced");
    pictures.write("b.jpg", "new");
    files.roll_back_to(mark);
    EXPECT_EQ(root.read("pictures/a.jpg"), "original");
    EXPECT_FALSE(std::filesystem::exists(root / "pictures/b.jpg"));
    EXPECT_EQ(root.read("pictures/kept.jpg"), "kept");
    // What is left still follows the call.
    files.roll_back();
    EXPECT_FALSE(std::filesystem::exists(root / "pictures/kept.jpg"));
}

}  // namespace
}  // namespace dero::methods::shared
