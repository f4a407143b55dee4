// FHRTTILib: published properties of live objects reached by name. Small operations on
// top of the platform's run-time type information, for the dialogs that look at their
// controls by property and for the form-designer experts that read and write the
// properties of components on a form. Property and class names are compared without
// regard to letter case. Nothing here catches an error: each caller decides.
#pragma once

#include <string>
#include <string_view>

#include "platform/System.h"

namespace fh {

// True when the object's class has a published property of that name, of any kind;
// false for no object. Never raises.
bool PropertyExists(const rtl::TObject* obj, std::string_view propName);

// The property's value as a Boolean: its enumeration value name, upper-cased, "TRUE" or
// "FALSE". Raises the platform's EPropertyError for a name the class does not have, and
// rtl::Exception "the object's <name> property is not a Boolean property" (in Chinese,
// code page 936) for any other property.
bool GetBooleanProperty(rtl::TObject* obj, std::string_view propName);

// True when the object's class or one of its ancestors bears that name; false for no
// object.
bool InheritsFromClassName(const rtl::TObject* obj, std::string_view className);

// Follows a property path such as "Font.Name": every name but the last is an
// object-valued property. On success (true) `obj` is the object that owns the last name
// and `path` is that name alone; a path without "." leaves both as they are. False when
// a property on the way is unassigned (`obj` is then nil). A name on the way that is not
// a property of its object raises EPropertyError, one that is not object-valued
// EPropertyConvertError "Invalid property value".
bool ResolvePropertyPath(rtl::TObject*& obj, std::string& path);

// The property's value as text: an enumeration its value name, a set "[a,b]", numbers
// as numbers, strings as they are, a component by its name. EPropertyError for an
// unknown name.
std::string GetPropertyText(rtl::TObject* obj, std::string_view propName);
// Writes the property from text in the form GetPropertyText gives (an enumeration, a set,
// a number, a string); text that does not convert to the property's type, and any text
// for an object or handler property, raises EPropertyConvertError (EConvertError for a
// number that is none); an unknown name raises EPropertyError.
void SetPropertyText(rtl::TObject* obj, std::string_view propName, std::string_view text);

}  // namespace fh
