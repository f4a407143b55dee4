#include "experts/forms/FHRTTILib.h"

#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace fh {

namespace {

// "对象的%s属性不是布尔属性": the object's %s property is not a Boolean property.
constexpr const char* SNotBooleanProperty =
    "\xb6\xd4\xcf\xf3\xb5\xc4%s\xca\xf4\xd0\xd4\xb2\xbb\xca\xc7\xb2\xbc\xb6\xfb\xca\xf4\xd0\xd4";

}  // namespace

bool PropertyExists(const rtl::TObject* obj, std::string_view propName) {
    return rtl::GetPropInfo(obj, propName) != nullptr;
}

bool GetBooleanProperty(rtl::TObject* obj, std::string_view propName) {
    const rtl::TPropInfo& prop = rtl::FindPropInfo(obj, propName);
    // Only an enumeration has value names; the number or text of any other kind is no
    // Boolean, whatever it reads.
    if (prop.Kind() == rtl::tkEnumeration) {
        const std::string value = rtl::UpperCase(rtl::GetEnumName(prop.PropType(), rtl::GetOrdProp(obj, prop)));
        if (value == "FALSE") return false;
        if (value == "TRUE") return true;
    }
    throw rtl::Exception(rtl::Format(SNotBooleanProperty, {std::string(propName)}));
}

bool InheritsFromClassName(const rtl::TObject* obj, std::string_view className) {
    return obj != nullptr && obj->InheritsFrom(className);
}

bool ResolvePropertyPath(rtl::TObject*& obj, std::string& path) {
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.')) {
        const rtl::TPropInfo& head = rtl::FindPropInfo(obj, std::string_view(path).substr(0, dot));
        // A head that holds no object leads to no object: its value is not read as one.
        rtl::TObject* next = head.Kind() == rtl::tkClass ? rtl::GetObjectProp(obj, head) : nullptr;
        path.erase(0, dot + 1);
        obj = next;
        if (!obj) return false;
    }
    return true;
}

std::string GetPropertyText(rtl::TObject* obj, std::string_view propName) {
    return rtl::GetPropText(obj, rtl::FindPropInfo(obj, propName));
}

void SetPropertyText(rtl::TObject* obj, std::string_view propName, std::string_view text) {
    rtl::SetPropText(obj, rtl::FindPropInfo(obj, propName), text);
}

}  // namespace fh
