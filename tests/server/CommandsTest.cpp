// The program's commands on a real database: a competition added with its prizes, and the
// clear refusals of bad arguments (exit status 2, nothing written).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "server/Commands.h"
#include "server/Database.h"

namespace {

// Each test gets its own folder with an SQLite file. The process id keeps parallel runs apart, and
// removing the folder gives the next test in the same process an empty database.
class CommandsTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Puts --db in front of the arguments and runs the command in this process. out_ and err_ hold
    // the output of the latest call only.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", db_});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = server::runCommand(args);
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return status;
    }
    // Opens the database anew, so it counts what was really stored. The table name is pasted into
    // the SQL, as names cannot be bound as parameters; pass constants only.
    int64_t count(const std::string& table) {
        auto db = server::Database::open(db_);
        return db->reading(
            [&](server::Tx& tx) { return tx.one("SELECT COUNT(*) FROM " + table)->integer(0); });
    }

    std::string folder_ = testing::TempDir() + "/commands-" + std::to_string(::getpid());
    // Built from folder_, which must therefore be declared first.
    std::string db_ = "sqlite:" + folder_ + "/server.sqlite";
    std::string out_, err_;
};

TEST_F(CommandsTest, ACompetitionIsAddedWithItsPrizes) {
    // The first prize has a comma inside its description: only the first four commas separate
    // fields, and the rest is kept whole.
    ASSERT_EQ(
        run({"competition", "add", "--track", "2", "--name", "Spring Cup", "--price", "30", "--hours", "48",
             "--prize", "1,3,500,500 coins,For the winner, of course", "--prize", "2,1,0,Skis,A pair"}),
        0)
        << err_;
    EXPECT_EQ(out_, "competition 1 added\n");
    auto db = server::Database::open(db_);
    db->reading([&](server::Tx& tx) {
        const auto c = tx.one("SELECT track_id, name, price, date_end - date_start FROM competitions");
        EXPECT_EQ(c->integer(0), 2);
        EXPECT_EQ(c->text(1), "Spring Cup");
        EXPECT_EQ(c->integer(2), 30);
        // 48 hours are 172800 seconds; comparing the difference avoids depending on the current
        // time.
        EXPECT_EQ(c->integer(3), 48 * 3600);
        const auto p = tx.one("SELECT description, type_name FROM prizes WHERE position = 1");
        EXPECT_EQ(p->text(0), "For the winner, of course");
        EXPECT_EQ(p->text(1), "coins");
    });
}

TEST_F(CommandsTest, BadArgumentsAreRefusedWithAReasonAndChangeNothing) {
    const std::vector<std::vector<std::string>> bad = {
        {"competition", "add", "--track", "99", "--name", "Cup"},
        {"competition", "add", "--track", "1"},
        {"competition", "add", "--track", "1", "--name", "Cup", "--prize", "1,2,5,Odd,type"},
        {"competition", "add", "--track", "1", "--name", "Cup", "--start", "100", "--end", "50"},
        {"competition", "remove"},
        {"--listen", "127.0.0.1:99999"},
        {"--listen", "127.0.0.1:0", "--password-cost", "cheap"},
        {"--listen"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 2) << args.front() << " " << args.back();
        EXPECT_NE(err_.find("frostvale-server: "), std::string::npos) << err_;
    }
    EXPECT_EQ(count("competitions"), 0);
    // Called directly because run() would add the --db that has to be absent here.
    EXPECT_EQ(server::runCommand({"seed"}), 2);  // no --db
    // Status 1 instead of 2: the command line is well formed, but the database it names cannot be
    // used.
    EXPECT_EQ(server::runCommand({"--db", "mysql:x", "seed"}), 1);
}

}  // namespace
