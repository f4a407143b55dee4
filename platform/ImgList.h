// ImgList: image lists of icons.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

namespace vcl {

// A list of images of one size (16 x 16 by default), reached by index. Adding an icon
// stores a copy; the caller keeps its icon. Changing the size empties the list, as the
// system's image lists do.
class TCustomImageList : public rtl::TComponent {
    FH_PUBLISHED(TCustomImageList, rtl::TComponent)
public:
    explicit TCustomImageList(rtl::TComponent* owner) : rtl::TComponent(owner) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width);
    void SetHeight(int height);
    int Count() const { return static_cast<int>(images_.size()); }

    // Appends a copy of the icon and answers its index. Raises EInvalidOperation
    // "Invalid image" for no icon or an empty one.
    int AddIcon(const TIcon* icon);
    // Copies image `index` into `icon`.
    void GetIcon(int index, TIcon& icon) const;
    // Removes image `index`; the images after it move down by one.
    void Delete(int index);
    void Clear() { images_.clear(); }

private:
    void CheckIndex(int index) const;  // EInvalidOperation "Invalid ImageList Index"

    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<TIcon>> images_;
};

class TImageList : public TCustomImageList {
    FH_PUBLISHED(TImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;
};

}  // namespace vcl
