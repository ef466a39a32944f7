// Saving the list over a file that changed since it was read, once the user has chosen to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/pointfile.hpp"
#include "session/pointlist.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

class SaveOver : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testsystem::makeScratchFolder("ridgemap-over");
        file = (dir / "KITA.MND").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The file read, its first row's elevation changed in the list.
    PointList edited() {
        write(file, kOriginal);
        auto read = PointList::read(file);
        EXPECT_TRUE(read.ok());
        PointList list = std::move(read).value();
        EditProposal p = list.proposeEdit(0, ListColumn::Elevation, "981");
        EXPECT_TRUE(p.edit);
        if (p.edit) list.apply(*p.edit);
        return list;
    }

    const std::string kOriginal =
        "MeshSize=-1\r\n" +
        data::layoutRecord({"A", "35.4730", "136.4115", "980", "", "", ""}).bytes;
    std::filesystem::path dir;
    std::string file;
};

TEST_F(SaveOver, WritesTheListOverAnotherChangeAndSavesAsUsualAfter) {
    PointList list = edited();
    write(file, "MeshSize=-1\r\n");
    const data::Status refused = list.save();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, data::ErrorKind::Changed);
    EXPECT_EQ(bytesOf(file), "MeshSize=-1\r\n");

    ASSERT_TRUE(list.saveOver());
    EXPECT_EQ(bytesOf(file), list.bytes());
    EXPECT_NE(list.bytes().find("981"), std::string::npos);
    // The file now holds what the list wrote: the next save needs no question.
    EditProposal p = list.proposeEdit(0, ListColumn::Elevation, "982");
    ASSERT_TRUE(p.edit);
    list.apply(*p.edit);
    ASSERT_TRUE(list.save());
    EXPECT_EQ(bytesOf(file), list.bytes());
}

TEST_F(SaveOver, WritesAFileThatIsGoneAnew) {
    PointList list = edited();
    std::filesystem::remove(file);
    ASSERT_TRUE(list.saveOver());
    EXPECT_EQ(bytesOf(file), list.bytes());
}

// A failed write (a file marked read-only, refused even for root) keeps the list's own idea of the
// file: a later save still finds the change.
TEST_F(SaveOver, AFailedWriteLeavesTheFileAndTheListAsTheyWere) {
    PointList list = edited();
    write(file, "MeshSize=-1\r\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const data::Status failed = list.saveOver();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, data::ErrorKind::Permission);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const data::Status again = list.save();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, data::ErrorKind::Changed);
}

}  // namespace
}  // namespace ridgemap::session
