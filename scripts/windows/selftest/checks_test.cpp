// Run under wine through ctest: the Win32 code page API against glibc's bytes, PROJ against the
// native cs2cs, and the static XML and command-line libraries linked into one Windows binary.
#include <expat.h>
#include <gtest/gtest.h>
#include <proj.h>
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace {

std::string hex(const std::string& bytes) {
    std::string out;
    char b[3];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// What a Windows codec of ours must do: no best-fit substitutes, and nothing that does not read
// back as it was written.
std::optional<std::string> encode932(const std::wstring& text) {
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()),
                                      nullptr, 0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return std::nullopt;
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), out.data(), n,
                        nullptr, &usedDefault);
    if (usedDefault) return std::nullopt;
    return out;
}

std::optional<std::wstring> decode932(const std::string& bytes) {
    const int n =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

TEST(Windows, IsTheTarget) {
    // LLP64: long stays 32 bits on Windows x64, unlike on Linux.
    EXPECT_EQ(sizeof(long), 4u);
    EXPECT_EQ(sizeof(void*), 8u);
}

TEST(Cp932, WritesTheBytesGlibcWrites) {
    ASSERT_STRNE(HOST_CP932_KENGAMINE, "");
    EXPECT_EQ(hex(encode932(L"剣ヶ峰").value_or("refused")), HOST_CP932_KENGAMINE);
    EXPECT_EQ(hex(encode932(L"\uFF5E").value_or("refused")), HOST_CP932_TILDE);
}

TEST(Cp932, ReadsBackWhatItWrote) {
    EXPECT_EQ(decode932("\x8C\x95\x83\x96\x95\xF4"), L"剣ヶ峰");
    EXPECT_EQ(decode932("\x81\x60"), L"\uFF5E");
}

TEST(Cp932, RefusesTheWaveDash) {
    // U+301C: the best fit would be 81 60, which reads back as U+FF5E.
    EXPECT_EQ(encode932(L"\u301C"), std::nullopt);
    EXPECT_EQ(encode932(L"A\u301CB"), std::nullopt);
}

TEST(Cp932, RefusesBytesThatAreNotCp932) {
    EXPECT_EQ(decode932("\x8C"), std::nullopt);      // a lead byte cut short
    EXPECT_EQ(decode932("\x81\x20"), std::nullopt);  // no character has this trail byte
}

TEST(Proj, TokyoToWgs84AsTheNativeCs2cs) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* op = proj_create_crs_to_crs(ctx, "EPSG:4301", "EPSG:4326", nullptr);
    ASSERT_NE(op, nullptr) << proj_context_errno_string(ctx, proj_context_errno(ctx));
    const PJ_COORD out = proj_trans(op, PJ_FWD, proj_coord(35.65, 139.74, 0, 0));
    char text[128];
    std::snprintf(text, sizeof text, "%.12f\t%.12f %.12f", out.v[0], out.v[1], out.v[2]);
    EXPECT_STREQ(text, HOST_CS2CS);
    proj_destroy(op);
    proj_context_destroy(ctx);
}

TEST(Xml, PugixmlAndExpatRead) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<wpt lat=\"35.65\"><name>剣ヶ峰</name></wpt>"));
    EXPECT_STREQ(doc.child("wpt").child_value("name"), "剣ヶ峰");

    XML_Parser p = XML_ParserCreate("UTF-8");
    int elements = 0;
    XML_SetUserData(p, &elements);
    XML_SetStartElementHandler(
        p, [](void* n, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(n); });
    const std::string xml = "<gpx><wpt/><wpt/></gpx>";
    EXPECT_EQ(XML_Parse(p, xml.data(), int(xml.size()), 1), XML_STATUS_OK);
    EXPECT_EQ(elements, 3);
    XML_ParserFree(p);
}

TEST(Cli, ParsesASubcommand) {
    CLI::App app;
    auto* check = app.add_subcommand("check");
    std::string file;
    check->add_option("file", file);
    const char* argv[] = {"ridgemap", "check", "KITA.MND"};
    app.parse(3, argv);
    EXPECT_EQ(file, "KITA.MND");
}

}  // namespace
