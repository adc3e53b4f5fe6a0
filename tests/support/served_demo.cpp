/*
 * A test fixture that builds a demo folder with the dero-mobile binary and serves it on two free
 * ports. It then waits until the module log shows the database check ended. Failures are recorded
 * with ADD_FAILURE rather than thrown, so the test continues and reports them. raw_log joins every
 * file of the folder's LOG directory.
 */
#include "support/served_demo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/run_binary.hpp"

namespace dero::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both ports are chosen before the demo is made, so they are known when the folder is served.
ServedDemo::ServedDemo() : http_(free_port()), tcp_(free_port()) {
    const auto made =
        run_dero({"demo", "--no-serve", "--dir", dir_.path().string(), "--scale", "20"});
    if (made.exit_code != 0) {
        ADD_FAILURE() << "demo folder not made: " << made.err;
        return;
    }
    server_ = serve_folder(dir_.path(), "sqlite:demo.db", http_, tcp_);
    // Stops here if any earlier step of this test recorded a failure.
    if (::testing::Test::HasFailure())
        return;
    // The transports listen before the database check ends.
    for (int i = 0; i < 1000; ++i) {
        const auto lines = log_texts(dir_.path());
        if (std::find(lines.begin(), lines.end(), "Conexão realizada com sucesso") != lines.end())
            return;
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the database check did not end; stderr: " << server_->err();
}

ServedDemo::~ServedDemo() = default;

std::string ServedDemo::raw_log() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing LOG directory sets ec and gives an empty result instead of throwing.
    for (const auto& f : fs::directory_iterator(dir_ / "LOG", ec))
        files.push_back(f.path());
    // Sorted by path so the files are always joined in the same order.
    std::sort(files.begin(), files.end());
    std::string out;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out += bytes.str();
    }
    return out;
}

}  // namespace dero::test
