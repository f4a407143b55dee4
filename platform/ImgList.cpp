/*
 * Manages a list of icons that callers reach by index, and describes the list's properties for
 * form designs. AddIcon and GetIcon copy in opposite directions, so no caller ever holds a pointer
 * into the list. GetIcon and Delete pass through CheckIndex before they touch the vector, and a
 * change of size goes through Clear. Two static tables at the end publish the properties, the
 * derived class adding to the base's Height and Width.
 */
#include "ImgList.h"
#include "TypInfo.h"

#include "Controls.h"

namespace vcl {

// Writing the current width returns early and keeps the images. Going from 16 to 32 drops them
// all, so indexes that AddIcon returned earlier no longer hold.
void TCustomImageList::SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    Clear();
}

void TCustomImageList::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Clear();
}

// Valid indexes run from 0 to Count() - 1, so an empty list rejects every index.
void TCustomImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
}

// The copy is complete before it enters the vector, so an exception from Assign leaves the list as
// it was. The first icon gets index 0.
int TCustomImageList::AddIcon(const TIcon* icon) {
    if (!icon || icon->Empty()) throw EInvalidOperation("Invalid image");
    auto copy = std::make_unique<TIcon>();
    copy->Assign(*icon);
    images_.push_back(std::move(copy));
    return Count() - 1;
}

void TCustomImageList::GetIcon(int index, TIcon& icon) const {
    CheckIndex(index);
    icon.Assign(*images_[static_cast<size_t>(index)]);
}

void TCustomImageList::Delete(int index) {
    CheckIndex(index);
    images_.erase(images_.begin() + index);
}

// ---- published properties ----------------------------------------------------------------

const rtl::TTypeData* TCustomImageList::PublishedData(const rtl::TClassInfo& cls) {
    using C = TCustomImageList;
    // Built on the first call and reused after that. The two 16s repeat the initial values of
    // height_ and width_ and must change with them.
    static const rtl::TTypeData data = rtl::TPublisher<C>(cls)
                                           .Declare("Height", rtl::IntegerTypeInfo(), &C::Height, &C::SetHeight, 16)
                                           .Declare("Width", rtl::IntegerTypeInfo(), &C::Width, &C::SetWidth, 16)
                                           .Build();
    return &data;
}

const rtl::TTypeData* TImageList::PublishedData(const rtl::TClassInfo& cls) {
    // The defaults below are positions in these name lists, counted from zero: 2 is dsNormal.
    static const rtl::TTypeInfo drawingType =
        rtl::MakeEnumType("TDrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
    static const rtl::TTypeInfo imageType = rtl::MakeEnumType("TImageType", {"itImage", "itMask"});
    static const rtl::TTypeData data = rtl::TPublisher<TImageList>(cls)
                                           .Value("AllocBy", rtl::IntegerTypeInfo(), 4)
                                           .Value("BkColor", ColorTypeInfo(), clNone)
                                           .Value("BlendColor", ColorTypeInfo(), clNone)
                                           .Value("DrawingStyle", drawingType, 2)
                                           .Republish({"Height"})
                                           .Value("ImageType", imageType, 0)
                                           .Value("Masked", rtl::BooleanTypeInfo(), 1)
                                           .Value("ShareImages", rtl::BooleanTypeInfo(), 0)
                                           .Republish({"Width"})
                                           .ValueEvent<rtl::TNotifyEvent>("OnChange", "TNotifyEvent")
                                           .Creatable()
                                           .Build();
    return &data;
}

}  // namespace vcl
