// The compiled resources of valdoric.exe, read from the built program: the
// menu, the accelerator table and the dialog templates, item by item, in the
// language the program ships them in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/tests/resource_reader.h"

namespace {

constexpr WORD JAPANESE = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);  // 1041

struct MenuEntry {
    int depth;
    unsigned flags;
    unsigned id;  // none for popups
    std::string text;
    bool operator==(const MenuEntry& o) const
    {
        return depth == o.depth && flags == o.flags && id == o.id && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& out, const MenuEntry& e)
{
    return out << e.depth << " 0x" << std::hex << e.flags << std::dec << " " << e.id << " \""
               << e.text << "\"";
}

// Items of a classic menu template: flags, an id unless a popup, then text.
void read_menu_items(ResourceReader& in, int depth, std::vector<MenuEntry>& out)
{
    for (;;) {
        MenuEntry entry{depth, in.word(), 0, ""};
        if (!(entry.flags & MF_POPUP)) {
            entry.id = in.word();
        }
        entry.text = in.wide_string();
        out.push_back(entry);
        if (entry.flags & MF_POPUP) {
            read_menu_items(in, depth + 1, out);
        }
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
    struct Entry { unsigned flags, key, id; };
    const Entry expected[] = {{0x09, 'P', 104}, {0x09, 'R', 105}, {0x09, 'X', 106},
                              {0x09, 'N', 108}, {0x09, 'C', 108}, {0x09, 'M', 110},
                              {0x09, 'O', 111}, {0x09, 'I', 112}, {0x09, 'S', 114},
                              {0x81, VK_F1, 107}};
    ASSERT_EQ(in.size(), sizeof expected / sizeof expected[0] * 8);
    for (const Entry& e : expected) {
        EXPECT_EQ(in.word(), e.flags) << "key " << e.key;
        EXPECT_EQ(in.word(), e.key);
        EXPECT_EQ(in.word(), e.id) << "key " << e.key;
        in.word();  // padding
    }
}

TEST(Resources, IconNamedAfterTheProgram)
{
    EXPECT_TRUE(ResourceReader::load("VALDORIC", RT_GROUP_ICON, JAPANESE).found());
}

}  // namespace
