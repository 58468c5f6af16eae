// Downloads as the URL object runs them, against a loopback server: which
// addresses may be fetched, bodies kept or written only on 200, headers of
// every answer, redirections followed up to ten or reported, and failures
// that end without an answer.
#include "platform/url/url_transfer.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using zov_test::http_test_server;

// Binary mode compares the bytes exactly as stored. A file that can't be opened reads as an empty
// string, so a missing file also fails a comparison with the expected text.
std::string read(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class url_transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        // mkdtemp writes the chosen letters over the six X's in place, so the name has to be a
        // writable array and not a pointer to a literal. The fatal assertions here keep the test
        // body from running without a server or a folder.
        char name[] = "/tmp/zov-url-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }
    // Without a file name, filename_out stays empty and the body comes back in the result. With
    // one, the path lies in the test's own folder, which TearDown removes with all it holds.
    url_result get(const std::string &path, const std::string &file = "", bool follow = false)
    {
        url_request r;
        r.url = server.url(path);
        r.filename_out = file.empty() ? "" : (folder / file).string();
        r.follow = follow;
        return url_transfer_run(r);
    }

    http_test_server server;
    fs::path folder;
};

TEST(url_transfer_addresses, only_https_and_loopback_http_may_be_fetched)
{
    const struct {
        const char *url;
        bool allowed;
    } rows[] = {
        {"https://example.org/p.zovpack", true},
        {"HTTPS://example.org/p.zovpack", true},
        {"http://127.0.0.1:8080/p.zovpack", true},
        {"http://localhost/p.zovpack", true},
        {"http://[::1]:80/p", true},
        {"http://example.org/p.zovpack", false},
        {"http://127.0.0.2/p", false},
        {"http://localhost.example.org/p", false},
        {"ftp://127.0.0.1/p", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(url_transfer_allowed(r.url), r.allowed) << r.url;
}

TEST_F(url_transfer, a_body_is_kept_or_written_and_only_a_200_leaves_a_file)
{
    server.set("/a.txt", {200, "hello", {{"X-Test", "1"}}});
    url_result kept = get("/a.txt");
    EXPECT_TRUE(kept.answered);
    EXPECT_EQ(kept.status, 200);
    EXPECT_EQ(kept.body, "hello");
    EXPECT_EQ(kept.content_length, 5);
    EXPECT_NE(kept.header.find("X-Test: 1"), std::string::npos);
    EXPECT_TRUE(kept.filename_out.empty());

    url_result written = get("/a.txt", "a.txt");
    EXPECT_EQ(written.status, 200);
    EXPECT_EQ(written.filename_out, (folder / "a.txt").string());
    EXPECT_EQ(read(folder / "a.txt"), "hello");
    // The body goes to one place: once written to the file, it is not kept in memory as well.
    EXPECT_TRUE(written.body.empty());

    // The server has nothing at this path, and its 404 is still an answer. So answered is true
    // while filename_out is emptied, and neither the target nor a ".part" file is left behind.
    url_result missing = get("/nothing", "n.txt");
    EXPECT_TRUE(missing.answered);
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.filename_out.empty());
    EXPECT_FALSE(fs::exists(folder / "n.txt"));
    EXPECT_FALSE(fs::exists(folder / "n.txt.part"));
}

TEST_F(url_transfer, redirections_are_followed_when_asked_and_reported_otherwise)
{
    server.redirect("/start.zovpack", server.url("/files/Final-1.0.zovpack"));
    server.set("/files/Final-1.0.zovpack", {200, "archive", {}});
    url_result followed = get("/start.zovpack", "start.zovpack", true);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(read(folder / "start.zovpack"), "archive");
    // Both answers' headers, the redirection's first.
    const size_t location = followed.header.find("Location: " + server.url("/files/Final-1.0.zovpack"));
    ASSERT_NE(location, std::string::npos);
    EXPECT_LT(location, followed.header.rfind("HTTP/1.1 200"));
    EXPECT_TRUE(followed.redirect_url.empty());

    // The same address without following: the 302 itself is the result, its target is handed back
    // in redirect_url, and no file appears because the status isn't 200.
    url_result reported = get("/start.zovpack", "s.zovpack", false);
    EXPECT_EQ(reported.status, 302);
    EXPECT_EQ(reported.redirect_url, server.url("/files/Final-1.0.zovpack"));
    EXPECT_FALSE(fs::exists(folder / "s.zovpack"));
}

TEST_F(url_transfer, a_redirection_loop_or_a_refused_target_ends_without_an_answer)
{
    server.redirect("/loop", server.url("/loop"));
    url_result loop = get("/loop", "loop.bin", true);
    EXPECT_FALSE(loop.answered);
    EXPECT_EQ(loop.error, "too many redirections");
    // The first request counts among the ten. The fixture makes a new server for each test, so no
    // earlier requests are in this list.
    EXPECT_EQ(server.requests().size(), 10u);
    EXPECT_FALSE(fs::exists(folder / "loop.bin"));

    // Each target is held to the same address rule as the first request, so a loopback server
    // can't lead the transfer to plain http elsewhere.
    server.redirect("/away", "http://example.org/p.zovpack");
    url_result away = get("/away", "away.bin", true);
    EXPECT_FALSE(away.answered);
    EXPECT_NE(away.error.find("refused address"), std::string::npos);

    url_request plain;
    plain.url = "http://example.org/p.zovpack";
    EXPECT_FALSE(url_transfer_run(plain).answered);
    // This address is an allowed one, and an unknown path would still be answered with a 404, so
    // the missing answer comes from the method.
    plain.url = server.url("/a");
    plain.method = "post";
    EXPECT_FALSE(url_transfer_run(plain).answered);
}

TEST(url_transfer_failures, a_refused_connection_ends_the_transfer_without_an_answer)
{
    url_request r;
    r.url = "http://127.0.0.1:1/x"; // nothing listens on port 1
    const url_result result = url_transfer_run(r);
    EXPECT_FALSE(result.answered);
    EXPECT_FALSE(result.error.empty());
}

} // namespace
