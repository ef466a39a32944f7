// The command line in process: what it prints, where, and its exit status.
#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace ridgemap::cli {
namespace {

struct Ran {
    int status;
    std::string out, err;
};

Ran runWith(std::initializer_list<const char*> args, bool japanese = false) {
    std::vector<const char*> argv{"ridgemap"};
    argv.insert(argv.end(), args);
    std::ostringstream out, err;
    const int status = run(static_cast<int>(argv.size()), argv.data(), out, err, japanese);
    return {status, out.str(), err.str()};
}

TEST(Locate, PrintsWhatTheComputeCommandWrites) {
    const struct {
        std::vector<const char*> args;
        const char* printed;
    } cases[] = {
        {{"--scale", "25000", "--corner", "35.4500,136.3730", "--sides", "370,370,452,452",
          "--left", "226", "--bottom", "185"},
         "35.4730 136.4115\n"},
        {{"--scale", "25000", "--corner", "35.4500,136.3730", "--sides", "369.9,370.1,451.8,452.2",
          "--right", "252.0", "--top", "220.0"},
         "35.4702 136.4049\n"},
        {{"--scale", "50000", "--corner", "35.4000,136.3000", "--sides", "369.8,369.9,451.8,452.7",
          "--left", "300.0", "--bottom", "100.0"},
         "35.4242 136.3957\n"},
        // The corner as typed: the same texts the window's fields would hold.
        {{"--scale", "25000", "--corner", "35.45,136.373", "--sides", "370,370,452,452", "--left",
          "0", "--bottom", "0"},
         "35.4500 136.3730\n"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"ridgemap", "locate"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), out, err, false), kExitOk);
        EXPECT_EQ(out.str(), c.printed);
        EXPECT_EQ(err.str(), "");
    }
}

TEST(Locate, CannotComputeIsAFailureOnStandardError) {
    const Ran r = runWith({"locate", "--scale", "25000", "--corner", "35.45,136.37", "--sides",
                           "370,370,452,0", "--left", "1", "--bottom", "1"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ridgemap: 計算出来ませんでした\n");
}

// A usage error is one line on standard error and status 2; nothing is computed.
TEST(Usage, WrongArgumentsSayWhatIsWrongInOneLine) {
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{}, "a subcommand is needed"},
        {{"--bogus"}, "--bogus"},
        {{"frobnicate"}, "frobnicate"},
        {{"locate", "--scale", "20000", "--corner", "35.45,136.37", "--sides", "1,1,1,1",
          "--left", "1", "--bottom", "1"},
         "20000"},
        {{"locate", "--scale", "25000", "--corner", "35.45,x", "--sides", "1,1,1,1", "--left",
          "1", "--bottom", "1"},
         "not a number: x"},
        {{"locate", "--scale", "25000", "--corner", "35.45", "--sides", "1,1,1,1", "--left", "1",
          "--bottom", "1"},
         "--corner"},
        {{"locate", "--scale", "25000", "--corner", "35.45,136.37", "--sides", "1,1,1,1",
          "--left", "1", "--right", "1", "--bottom", "1"},
         "--left"},
        {{"locate", "--scale", "25000", "--corner", "35.45,136.37", "--sides", "1,1,1,1",
          "--left", "1"},
         "--top"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"ridgemap"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        const int status = run(static_cast<int>(argv.size()), argv.data(), out, err, false);
        SCOPED_TRACE(err.str());
        EXPECT_EQ(status, kExitUsage);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.says), std::string::npos);
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);  // one line
    }
}

TEST(Usage, HelpSpeaksTheLocalesLanguage) {
    const Ran english = runWith({"--help"}, false);
    EXPECT_EQ(english.status, kExitOk);
    EXPECT_NE(english.out.find("Usage: ridgemap"), std::string::npos);
    EXPECT_NE(english.out.find("locate"), std::string::npos);
    const Ran japanese = runWith({"--help"}, true);
    EXPECT_NE(japanese.out.find("使い方: ridgemap"), std::string::npos);
    EXPECT_NE(japanese.out.find("サブコマンド"), std::string::npos);
    EXPECT_EQ(japanese.out.find("Usage"), std::string::npos);
    const Ran sub = runWith({"locate", "--help"}, true);
    EXPECT_EQ(sub.status, kExitOk);
    EXPECT_NE(sub.out.find("--bottom"), std::string::npos);
    EXPECT_NE(sub.out.find("対象点の下辺からの距離"), std::string::npos);
    const Ran version = runWith({"--version"});
    EXPECT_EQ(version.status, kExitOk);
    EXPECT_EQ(version.out.rfind("ridgemap ", 0), 0u);
}

TEST(Usage, TheLocaleDecidesTheLanguage) {
    const struct {
        const char *all, *messages, *lang;
        bool japanese;
    } cases[] = {
        {"", "", "ja_JP.UTF-8", true},       {"", "", "en_US.UTF-8", false},
        {"C", "", "ja_JP.UTF-8", false},     {"", "ja_JP.eucJP", "C", true},
        {"ja_JP.UTF-8", "C", "C", true},     {"", "", "", false},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.all, 1);
        setenv("LC_MESSAGES", c.messages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(japaneseLocale(), c.japanese) << c.all << '|' << c.messages << '|' << c.lang;
    }
}

}  // namespace
}  // namespace ridgemap::cli
