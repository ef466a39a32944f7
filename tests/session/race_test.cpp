// The list window's save against the window's import, in two threads at once, again and again:
// whichever comes first, no imported record is lost and no command says it wrote when it did not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "../data/testfiles.hpp"
#include "data/error.hpp"
#include "data/pointfile.hpp"
#include "scripted_asker.hpp"
#include "session/exchange.hpp"
#include "session/pointlist.hpp"
#include "session/session.hpp"

namespace ridgemap::session {
namespace {

using Clock = std::chrono::steady_clock;

std::string bytesOf(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

template <class T>
T within(std::future<T>& f) {
    if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready) std::abort();  // hung
    return f.get();
}

TEST(SaveRace, TheListsSaveNeverWritesOverAnImport) {
    const data::testing::TempDir dir;  // gone at the end, however the test ends
    const std::string path = dir.path("KITA.MND");

    // Large enough that a save's read, compare and write take a moment an import can fall into.
    std::string original = "MeshSize=-1\r\n";
    for (int i = 0; i < 3000; ++i) {
        original +=
            data::layoutRecord({"P" + std::to_string(i), "35.4600", "136.3800", "100", "", "", ""})
                .bytes;
    }
    const auto plan = planImportFromBytes(
        "name,lat,lon,ele\r\nI1,35.76,136.63,1\r\nI2,35.77,136.64,2\r\nI3,35.78,136.65,3\r\n"
        "I4,35.79,136.66,4\r\nI5,35.80,136.67,5\r\n",
        ExchangeFormat::Csv, data::Datum::Jgd2000);
    ASSERT_TRUE(plan);
    std::string imported;
    for (const data::Record& r : chosenRecords(*plan)) imported += data::layoutRecord(r).bytes;
    ASSERT_EQ(chosenRecords(*plan).size(), 5u);

    write(path, original);
    Session session;
    ScriptedAsker asker;
    asker.paths = {path};
    ASSERT_FALSE(session.openDataFile(asker).message);
    const FieldTexts fields;

    // How long a save takes here, so the import's start is spread over all of it.
    auto timed = PointList::read(path);
    ASSERT_TRUE(timed);
    const auto before = Clock::now();
    ASSERT_TRUE(timed->save());
    const auto saving =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before).count();

    std::mt19937 random(1503);
    int saveFirst = 0, importFirst = 0, busy = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        write(path, original);
        auto list = PointList::read(path);
        ASSERT_TRUE(list);
        auto edit = list->proposeEdit(0, ListColumn::Name, "Q" + std::to_string(round));
        ASSERT_TRUE(edit.edit);
        list->apply(*edit.edit);
        const std::string edited = list->bytes();

        const long delay = std::uniform_int_distribution<long>(-2 * saving, 2 * saving)(random);
        testsystem::StartLine start(2);
        auto saved = std::async(std::launch::async, [&] {
            start.arriveAndWait();
            if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
            return list->save();
        });
        auto appended = std::async(std::launch::async, [&] {
            start.arriveAndWait();
            if (delay < 0) std::this_thread::sleep_for(std::chrono::microseconds(-delay));
            return session.importPoints(fields, *plan);
        });
        const data::Status save = within(saved);
        const Outcome import = within(appended);
        const bool importOk = !import.error;
        if (importOk) {
            EXPECT_EQ(import.message, msg::imported(5));
        } else {
            ASSERT_EQ(import.error->kind, data::ErrorKind::Busy) << import.error->description();
            EXPECT_EQ(import.message, msg::kDataFileBusy);
        }
        if (!save) {
            ASSERT_TRUE(save.error().kind == data::ErrorKind::Changed ||
                        save.error().kind == data::ErrorKind::Busy)
                << save.error().description();
        }

        const std::string now = bytesOf(path);
        if (save && importOk) {
            ++saveFirst;  // the import came after the save's rename and appended to its file
            EXPECT_TRUE(now == edited + imported);
        } else if (importOk) {
            ++importFirst;  // the save saw the import's records and wrote nothing
            EXPECT_EQ(save.error().kind, data::ErrorKind::Changed);
            EXPECT_TRUE(now == original + imported);
        } else {
            ++busy;
            EXPECT_TRUE(now == (save ? edited : original));
        }
    }
    std::cout << "[ race ] save then import " << saveFirst << ", import then save " << importFirst
              << ", busy " << busy << "\n";
    // Both orders came up, so the race was run and not one side always first.
    EXPECT_GT(saveFirst, 0);
    EXPECT_GT(importFirst, 0);
}

}  // namespace
}  // namespace ridgemap::session
