// Icons from the add-in's resources, malformed icon files, and image lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Classes.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/ImgList.h"
#include "platform/Resources.h"

using namespace vcl;

namespace {

// Loads icons from the program's resources and from byte strings built here, then checks what
// image lists and tool bars do with them. IconFile produces a minimal valid icon file, which the
// malformed-file cases damage one field at a time. The list tests give their icons different
// widths, so that reading back a width shows which icon sits at an index. Deleting or clearing the
// source objects afterwards shows who keeps a copy and who keeps only a pointer.
std::string IconResource(const std::string& name) {
    rtl::TResourceStream stream(rtl::HInstance(), name, "IMG");
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

TEST(IconTest, EveryMenuIconLoadsFromTheAddinResources) {
    // The names are spelled in mixed case on purpose, and the type appears as both "img" and
    // "IMG": the lookup must ignore case in both.
    for (const char* name : {"IDI_QUOTED", "idi_prefix", "IDI_Correct", "IDI_RUN", "IDI_Comment"}) {
        ASSERT_NE(rtl::FindResource(rtl::HInstance(), name, "img"), nullptr) << name;
        rtl::TResourceStream stream(rtl::HInstance(), name, "IMG");
        TIcon icon;
        icon.LoadFromStream(stream);
        EXPECT_FALSE(icon.Empty()) << name;
        EXPECT_EQ(icon.Width(), 16) << name;
        EXPECT_EQ(icon.Height(), 16) << name;
        EXPECT_EQ(icon.Data().size(), static_cast<size_t>(stream.Size())) << name;
    }
    // Each a picture of its own.
    EXPECT_NE(IconResource("IDI_QUOTED"), IconResource("IDI_RUN"));
    EXPECT_NE(IconResource("IDI_PREFIX"), IconResource("IDI_CORRECT"));
}

// A well-formed one-image icon file of `imageBytes` bytes of image data.
std::string IconFile(int width, int height, uint32_t imageBytes) {
    std::string d;
    auto u16 = [&](unsigned v) { d += char(v & 0xFF), d += char(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // A 6-byte header (reserved 0, type 1, one image) is followed by a 16-byte directory entry, so
    // the image data starts at 6 + 16 = 22, the offset written last. In the finished file the
    // image size is at byte 14 and the offset at byte 18, which is where the malformed cases
    // patch.
    u16(0), u16(1), u16(1);
    d += char(width), d += char(height), d += char(0), d += char(0);
    u16(1), u16(32), u32(imageBytes), u32(22);
    d.append(imageBytes, '\x7F');
    return d;
}

TEST(IconTest, MalformedFilesRaiseAndLeaveTheIconAsItWas) {
    std::string good = IconFile(16, 16, 40);
    auto patch = [&](size_t at, std::string bytes) {
        std::string d = good;
        d.replace(at, bytes.size(), bytes);
        return d;
    };
    struct Case {
        const char* what;
        std::string data;
    };
    // The patches carry explicit lengths because a zero byte would otherwise end the literal. In
    // the last case the offset 0xFFFFFFFF plus the size 40 wraps to 39 in 32 bits, which lies
    // inside the 62-byte file, so a bounds check that adds in 32 bits would accept it.
    const Case cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 5)},
        {"reserved not 0", patch(0, std::string("\x01\x00", 2))},
        {"a cursor file (type 2)", patch(2, std::string("\x02\x00", 2))},
        {"no images", patch(4, std::string("\x00\x00", 2))},
        {"directory cut off", good.substr(0, 20)},
        {"more images than directory", patch(4, std::string("\x02\x00", 2))},
        {"image past the end", good.substr(0, good.size() - 1)},
        {"image inside the directory", patch(18, std::string("\x10\x00\x00\x00", 4))},
        {"image of no bytes", patch(14, std::string("\x00\x00\x00\x00", 4))},
        {"offset overflow", patch(18, std::string("\xFF\xFF\xFF\xFF", 4))},
    };
    for (const Case& c : cases) {
        TIcon icon;
        // Each case starts with a 32-pixel icon already loaded, so a load that clears or
        // half-fills the icon before it fails shows up in the checks below.
        icon.LoadFromData(IconFile(32, 32, 8));
        try {
            icon.LoadFromData(c.data);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Icon image is not valid") << c.what;
        }
        EXPECT_EQ(icon.Width(), 32) << c.what;
        EXPECT_FALSE(icon.Empty()) << c.what;
    }
    TIcon big;
    big.LoadFromData(IconFile(0, 0, 4));  // 0 stands for 256
    EXPECT_EQ(big.Width(), 256);
}

TEST(ImageListTest, IconsGetConsecutiveIndexesAndAreCopied) {
    TImageList list(nullptr);
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    TIcon a, b;
    a.LoadFromData(IconFile(16, 16, 8));
    b.LoadFromData(IconFile(32, 32, 8));
    EXPECT_EQ(list.AddIcon(&a), 0);
    EXPECT_EQ(list.AddIcon(&b), 1);
    EXPECT_EQ(list.AddIcon(&a), 2);
    a.Clear();  // the list keeps its own copy
    TIcon out;
    list.GetIcon(2, out);
    EXPECT_EQ(out.Width(), 16);

    // The list held a, b, a. Taking out index 0 moves the rest down, so index 0 is now b,
    // recognised by its width of 32.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    list.GetIcon(0, out);
    EXPECT_EQ(out.Width(), 32);

    TIcon empty;
    EXPECT_THROW(list.AddIcon(&empty), EInvalidOperation);
    EXPECT_THROW(list.AddIcon(nullptr), EInvalidOperation);
    EXPECT_THROW(list.Delete(2), EInvalidOperation);
    EXPECT_THROW(list.GetIcon(-1, out), EInvalidOperation);
    EXPECT_EQ(list.Count(), 2);

    list.SetWidth(24);  // a new size empties the list
    EXPECT_EQ(list.Count(), 0);
}

TEST(ToolBarTest, ButtonsAreTheToolButtonsAmongItsControls) {
    TToolBar bar(nullptr);
    auto* images = new TImageList(nullptr);
    bar.SetImages(images);
    auto* b1 = new TToolButton(&bar);
    b1->SetParent(&bar);
    // A plain control between the two buttons makes b2 the third control but the second button, so
    // counting controls instead of buttons would give the wrong index.
    auto* other = new TControl(&bar);
    other->SetParent(&bar);
    auto* b2 = new TToolButton(&bar);
    b2->SetParent(&bar);
    b2->SetImageIndex(3);
    EXPECT_EQ(bar.ButtonCount(), 2);
    EXPECT_EQ(bar.Buttons(1), b2);
    EXPECT_EQ(b2->Index(), 1);
    EXPECT_EQ(b1->ImageIndex(), -1);
    EXPECT_THROW(bar.Buttons(2), rtl::EListError);
    delete images;
    EXPECT_EQ(bar.Images(), nullptr);
}

}  // namespace
