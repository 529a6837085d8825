// The compiled resources of valdoric.exe, read from the built program: the
// menu, the accelerator table and the dialog templates, item by item, in the
// language the program ships them in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/tests/resource_reader.h"

namespace {

constexpr WORD JAPANESE = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);  // 1041

// One menu item as read from the template, flattened into a list: depth counts popup nesting, 0 on
// the menu bar and 1 inside a popup, so the whole menu can be checked in one EXPECT_EQ.
struct MenuEntry {
    int depth;
    unsigned flags;
    unsigned id;  // none for popups
    std::string text;
    // All four fields must match, so any change fails the test: a flag, an id, or the text,
    // including trailing spaces.
    bool operator==(const MenuEntry& o) const
    {
        return depth == o.depth && flags == o.flags && id == o.id && text == o.text;
    }
};

// Lets gtest print mismatching entries readably; the flags are shown in hexadecimal, and the
// stream is set back to decimal before the id.
std::ostream& operator<<(std::ostream& out, const MenuEntry& e)
{
    return out << e.depth << " 0x" << std::hex << e.flags << std::dec << " " << e.id << " \""
               << e.text << "\"";
}

// Items of a classic menu template: flags, an id unless a popup, then text.
void read_menu_items(ResourceReader& in, int depth, std::vector<MenuEntry>& out)
{
    // The loop stops only at an item whose flags hold MF_END, so each level of the template must
    // end with one.
    for (;;) {
        // Popups carry no id word, so the id is read only for other items; a separator comes back
        // as flags 0, id 0 and empty text.
        MenuEntry entry{depth, in.word(), 0, ""};
        if (!(entry.flags & MF_POPUP)) {
            entry.id = in.word();
        }
        entry.text = in.wide_string();
        out.push_back(entry);
        // A popup's own items follow its text directly, so they are read one level deeper before
        // this level's next item.
        if (entry.flags & MF_POPUP) {
            read_menu_items(in, depth + 1, out);
        }
        // This is checked after the recursion, so an MF_END on a popup closes the level that holds
        // the popup; for example "&Help" ends the menu bar.
        if (entry.flags & MF_END) {
            return;
        }
    }
}

TEST(Resources, MenuAsListed)
{
    ResourceReader in = ResourceReader::load("VALDORIC_MENU", RT_MENU, JAPANESE);
    ASSERT_TRUE(in.found());
    EXPECT_EQ(in.word(), 0);  // version
    EXPECT_EQ(in.word(), 0);  // header size
    std::vector<MenuEntry> items;
    read_menu_items(in, 0, items);
    const unsigned P = MF_POPUP, E = MF_END;
    // Entries are in file order, each popup's children right after it; "&Scale" is a top-level
    // command with id 114, "&Help" carries MF_HELP with MF_END, and id 110 appears in two popups.
    EXPECT_EQ(items, (std::vector<MenuEntry>{
                         {0, P, 0, "&File"},
                         {1, 0, 104, "&Print"},
                         {1, 0, 105, "p&Rinter setup"},
                         {1, 0, 0, ""},
                         {1, E, 106, "e&Xit"},
                         {0, P, 0, "&No intervention"},
                         {1, 0, 108, "&Calculate"},
                         {1, E, 110, "&Main parameters"},
                         {0, P, 0, "&Intervention"},
                         {1, 0, 111, "&One-time    "},
                         {1, 0, 112, "&Intermittent"},
                         {1, E, 110, "&Main parameters"},
                         {0, 0, 114, "&Scale"},
                         {0, MF_HELP | E, 107, "&Help"},
                     }));
}

TEST(Resources, AcceleratorsAsListed)
{
    ResourceReader in = ResourceReader::load("VALDORIC_ACC", RT_ACCELERATOR, JAPANESE);
    ASSERT_TRUE(in.found());
    // One accelerator as stored: a flags word, a key word and a command id word.
    struct Entry { unsigned flags, key, id; };
    const Entry expected[] = {{0x09, 'P', 104}, {0x09, 'R', 105}, {0x09, 'X', 106},
                              {0x09, 'N', 108}, {0x09, 'C', 108}, {0x09, 'M', 110},
                              {0x09, 'O', 111}, {0x09, 'I', 112}, {0x09, 'S', 114},
                              {0x81, VK_F1, 107}};
    // Each entry takes four words, 8 bytes, the last being padding; 10 entries make 80 bytes, so
    // an added or dropped entry fails here before any entry is compared.
    ASSERT_EQ(in.size(), sizeof expected / sizeof expected[0] * 8);
    for (const Entry& e : expected) {
        // 'N' and 'C' are both expected to give command 108.
        EXPECT_EQ(in.word(), e.flags) << "key " << e.key;
        EXPECT_EQ(in.word(), e.key);
        EXPECT_EQ(in.word(), e.id) << "key " << e.key;
        in.word();  // padding
    }
}

TEST(Resources, IconNamedAfterTheProgram)
{
    // Only that an icon group is found under this name is checked here; its images are checked in
    // IconHoldsThreeSizes.
    EXPECT_TRUE(ResourceReader::load("VALDORIC", RT_GROUP_ICON, JAPANESE).found());
}

// One control of a dialog template; predefined classes are turned into names by class_name_of, so
// expectations can spell them out.
struct DialogItem {
    unsigned id;
    std::string class_name;
    unsigned long style;
    int x, y, cx, cy;
    std::string text;
    bool operator==(const DialogItem& o) const
    {
        return id == o.id && class_name == o.class_name && style == o.style && x == o.x &&
               y == o.y && cx == o.cx && cy == o.cy && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& out, const DialogItem& i)
{
    return out << i.id << " " << i.class_name << " 0x" << std::hex << i.style << std::dec << " "
               << i.x << "," << i.y << "," << i.cx << "," << i.cy << " \"" << i.text << "\"";
}

struct DialogTemplate {
    unsigned long style;
    unsigned long extended_style;
    int x, y, cx, cy;
    std::string menu, window_class, caption;
    std::vector<DialogItem> items;
};

// The predefined control classes are stored as ordinals.
std::string class_name_of(const std::string& name_or_ordinal)
{
    // For example "#130" gives "STATIC"; any other ordinal, such as "#131", or any string is
    // returned as read.
    if (name_or_ordinal == "#128") return "BUTTON";
    if (name_or_ordinal == "#129") return "EDIT";
    if (name_or_ordinal == "#130") return "STATIC";
    return name_or_ordinal;
}

// Reads a classic dialog template in file order: the header (style, extended style, item count,
// position and size, menu, class, caption), then each item.
DialogTemplate read_dialog(const char* name)
{
    ResourceReader in = ResourceReader::load(name, RT_DIALOG, JAPANESE);
    DialogTemplate dialog{};
    // A missing dialog records a non-fatal failure and yields a zeroed template, so the caller's
    // comparisons still run and report each field.
    if (!in.found()) {
        ADD_FAILURE() << name << " not found in language 1041";
        return dialog;
    }
    dialog.style = in.dword();
    dialog.extended_style = in.dword();
    // The count only decides how many items the loop reads; a wrong count shows up as a different
    // item list.
    const unsigned count = in.word();
    // Coordinates are read as signed 16-bit values, so a negative position keeps its sign.
    dialog.x = in.signed_word();
    dialog.y = in.signed_word();
    dialog.cx = in.signed_word();
    dialog.cy = in.signed_word();
    dialog.menu = in.name_or_ordinal();
    dialog.window_class = in.name_or_ordinal();
    dialog.caption = in.wide_string();
    for (unsigned n = 0; n < count; ++n) {
        // Each item starts at a multiple of four bytes from the resource's start; the caption or
        // the previous item may end two bytes short of one.
        in.align_dword();
        DialogItem item{};
        item.style = in.dword();
        // Read only to stay in step; it is not compared.
        in.dword();  // extended style
        item.x = in.signed_word();
        item.y = in.signed_word();
        item.cx = in.signed_word();
        item.cy = in.signed_word();
        item.id = in.word();
        item.class_name = class_name_of(in.name_or_ordinal());
        // The text is a name or ordinal field as well, so an ordinal text would come back as
        // "#number".
        item.text = in.name_or_ordinal();
        // The size in bytes of extra creation data, skipped a word at a time: 4 bytes take two
        // reads, 0 takes none.
        const unsigned extra = in.word();
        for (unsigned b = 0; b < extra; b += 2) {
            in.word();
        }
        dialog.items.push_back(item);
    }
    return dialog;
}

// Exact style values every label, edit and button must carry.
constexpr unsigned long LABEL = 0x50020002, EDIT = 0x50810000;
constexpr unsigned long DEFAULT_BUTTON = 0x50010001, BUTTON = 0x50010000;

// Labels all carry id 65535 and height 10; only text, position and width vary.
DialogItem label(const char* text, int x, int y, int cx)
{
    return {65535, "STATIC", LABEL, x, y, cx, 10, text};
}

// Edits have empty text and height 10.
DialogItem edit(unsigned id, int x, int y, int cx)
{
    return {id, "EDIT", EDIT, x, y, cx, 10, ""};
}

// The three buttons each dialog ends with, in the order OK, Cancel, Help, with ids 1, 2 and 9 (the
// values of IDOK, IDCANCEL and IDHELP); only OK is the default button, and all are 14 high.
std::vector<DialogItem> buttons(int x_ok, int x_cancel, int x_help, int y, int cx)
{
    return {{1, "BUTTON", DEFAULT_BUTTON, x_ok, y, cx, 14, "OK"},
            {2, "BUTTON", BUTTON, x_cancel, y, cx, 14, "Cancel"},
            {9, "BUTTON", BUTTON, x_help, y, cx, 14, "Help"}};
}

// One row of the parameterised test: the resource name, which also names the test, and what the
// template should hold.
struct ExpectedDialog {
    const char* name;
    const char* caption;
    int x, y, cx, cy;
    std::vector<DialogItem> items;
};

// Takes the first list by value and appends the second; order matters, since the whole vector is
// compared.
std::vector<DialogItem> joined(std::vector<DialogItem> a, const std::vector<DialogItem>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DialogTemplates : public testing::TestWithParam<ExpectedDialog> {};

TEST_P(DialogTemplates, AsListed)
{
    const ExpectedDialog& expected = GetParam();
    const DialogTemplate dialog = read_dialog(expected.name);
    // The same window style, and no extended style, is expected of all four dialogs.
    EXPECT_EQ(dialog.style, 0x90C80080ul);
    EXPECT_EQ(dialog.extended_style, 0ul);
    EXPECT_EQ(dialog.caption, expected.caption);
    // Empty strings mean the header names neither a menu nor a window class.
    EXPECT_EQ(dialog.menu, "");
    EXPECT_EQ(dialog.window_class, "");
    // Packed into vectors so that one failure prints all four numbers together.
    EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}),
              (std::vector<int>{expected.x, expected.y, expected.cx, expected.cy}));
    EXPECT_EQ(dialog.items, expected.items);
}

// Each dialog's items are listed in template order: labels, then edits, then the three buttons.
// The last argument turns each resource name into the test's name; the names hold only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    AllFour, DialogTemplates,
    testing::Values(
        ExpectedDialog{"CNG_PARA0", "Change Parameter0", 20, 20, 250, 90,
                       joined({label("R_0 ", 10, 10, 35), label("Latent day ", 85, 10, 40),
                               label("Infectious ", 165, 10, 40), label("T_max ", 10, 30, 35),
                               label("S(0) ", 10, 50, 20), label("E(0) ", 70, 50, 20),
                               label("I(0) ", 130, 50, 20), label("R(0) ", 190, 50, 20),
                               edit(205, 45, 10, 35), edit(206, 125, 10, 35),
                               edit(207, 205, 10, 35), edit(208, 45, 30, 45),
                               {210, "STATIC", 0x50020001, 30, 50, 30, 10, ""},
                               edit(211, 90, 50, 30), edit(212, 150, 50, 30),
                               edit(213, 210, 50, 30)},
                              buttons(10, 95, 180, 70, 60))},
        ExpectedDialog{"CNG_PARA1", "One-time intervention", 20, 20, 250, 90,
                       joined({label("Redct1 ", 10, 10, 40), label("t_srt1 ", 90, 10, 40),
                               label("t_stp1 ", 170, 10, 40), label("Redct2 ", 10, 30, 40),
                               label("t_srt2 ", 90, 30, 40), label("t_stp2 ", 170, 30, 40),
                               label("Redct3 ", 10, 50, 40), label("t_srt3 ", 90, 50, 40),
                               label("t_stp3 ", 170, 50, 40), edit(220, 50, 10, 40),
                               edit(221, 130, 10, 40), edit(222, 210, 10, 40),
                               edit(223, 50, 30, 40), edit(224, 130, 30, 40),
                               edit(225, 210, 30, 40), edit(226, 50, 50, 40),
                               edit(227, 130, 50, 40), edit(228, 210, 50, 40)},
                              buttons(10, 95, 180, 70, 60))},
        ExpectedDialog{"CNG_PARA2", "One-time intervention", 20, 20, 220, 90,
                       joined({label("Reduction ", 10, 10, 50),
                               label("On_threshold ", 10, 40, 50),
                               label("Off_threshold ", 120, 40, 50), edit(231, 60, 10, 40),
                               edit(232, 60, 40, 40), edit(233, 170, 40, 40)},
                              buttons(12, 72, 132, 70, 50))},
        ExpectedDialog{"CNG_SCALE", "Change Scale of Axis", 6, 15, 194, 83,
                       joined({label("xmin", 15, 12, 30), label("xmax", 100, 12, 30),
                               label("ymin", 15, 36, 30), label("ymax", 100, 36, 30),
                               edit(201, 40, 12, 50), edit(202, 125, 12, 50),
                               edit(203, 40, 36, 50), edit(204, 125, 36, 50)},
                              buttons(12, 72, 132, 55, 50))}),
    [](const testing::TestParamInfo<ExpectedDialog>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The icon group: images drawn for 16, 32 and 48 pixels.
TEST(Resources, IconHoldsThreeSizes)
{
    ResourceReader in = ResourceReader::load("Valdoric", RT_GROUP_ICON, JAPANESE);
    ASSERT_TRUE(in.found());
    EXPECT_EQ(in.word(), 0u);  // reserved
    EXPECT_EQ(in.word(), 1u);  // icons
    // The number of images in the group; each is described by one 14-byte entry, read in the loop
    // below.
    const unsigned count = in.word();
    std::vector<unsigned> sizes;
    for (unsigned n = 0; n < count; ++n) {
        // Width and height are one byte each, read together as a little-endian word, width in the
        // low byte. A 32 × 32 image reads 0x2020, and both halves give 32.
        const unsigned width_and_height = in.word();
        EXPECT_EQ(width_and_height & 0xFF, width_and_height >> 8) << "square";
        sizes.push_back(width_and_height & 0xFF);
        in.word();   // colours, reserved
        in.word();   // planes
        in.word();   // bits per pixel
        in.dword();  // bytes
        in.word();   // image id
    }
    // The images must come in this order as well as in these sizes.
    EXPECT_EQ(sizes, (std::vector<unsigned>{16, 32, 48}));
}

// The version record, read back through the version API from the built
// program beside this test.
std::string version_value(const std::vector<char>& info, const char* name)
{
    char* value = nullptr;
    UINT length = 0;
    // Only the string table under the translation key 040904B0 is searched; a value stored under
    // another key reads as missing.
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
        // A sentinel string lets callers compare results directly, with no separate success check.
        return "(missing)";
    }
    // The length counts the terminating NUL, which is dropped here; a length of 0 gives an empty
    // string.
    return std::string(value, length > 0 ? length - 1 : 0);
}

TEST(Resources, VersionInformationCarriesTheProjectVersion)
{
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string program(module);
    // The program is looked for in this test's own folder. With no separator in the path,
    // find_last_of gives npos, npos + 1 wraps to 0, and the bare file name is used.
    program = program.substr(0, program.find_last_of("\\/") + 1) + "valdoric.exe";
    // A size of 0 means no version record could be read; the path is printed with the failure.
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), nullptr);
    ASSERT_GT(size, 0u) << program;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string expected = VALDORIC_VERSION;
    char numbers[64];
    // Only three parts are compared: major and minor from the high dword, the third from the high
    // word of the low dword; the fourth part is never checked.
    std::snprintf(numbers, sizeof numbers, "%u.%u.%u", unsigned{HIWORD(fixed->dwFileVersionMS)},
                  unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)});
    EXPECT_EQ(numbers, expected);
    // Only the high dwords of product and file version have to match.
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(version_value(info, "ProductName"), "Valdoric");
    EXPECT_EQ(version_value(info, "ProductVersion"), expected);
    EXPECT_EQ(version_value(info, "FileVersion"), expected);
    EXPECT_NE(version_value(info, "FileDescription"), "(missing)");
    EXPECT_NE(version_value(info, "LegalCopyright").find("the Valdoric authors"), std::string::npos);
}

}  // namespace
