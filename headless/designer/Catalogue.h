// The component catalogue: the IDE's standard component classes as data
// (headless/designer/Standard.cat, layout described there), turned into run-time
// classes when the IDE starts. A class the platform defines natively keeps its native
// class; the others become dynamic classes (rtl::TDynamicClass) with their published
// properties, registered by name so that form files can create them. A catalogue class
// whose parent is a concrete native class (TBitBtn from TButton) descends from a dynamic
// copy of that class and its native ancestors down to the nearest class a dynamic
// instance can be made of (TWinControl ...), so its ancestry by name and its properties
// are right; the copy is not registered and native TButton stays what "TButton" creates.
//
// Classes a user's form file names that neither the catalogue nor the platform knows are
// made from the design, one class for each object of such a class, so that every value
// is read by its own syntax (another form, or another object of the same form, may give
// the same property a value of another shape): the class's parent is TComponent, each
// plain property's kind is taken from the object's value (an integer: Integer, a number:
// Double, a string: string, True/False: Boolean, a set: a set of its elements, an
// identifier on "On..." : method, nil or an identifier naming a component of the form:
// an object reference, any other identifier: an enumeration holding that name). Nested
// properties, lists, collections and binary data stay in the design only. The classes
// are the design's (TDesignClasses), not registered by name, and live as long as the
// components made of them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/designer/Packages.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

namespace headless {

// The classes made for one design's objects of unknown classes.
class TDesignClasses {
public:
    TDesignClasses();
    TDesignClasses(TDesignClasses&&) noexcept;
    TDesignClasses& operator=(TDesignClasses&&) noexcept;
    ~TDesignClasses();
    // The class made for that object of the design, or nullptr.
    const rtl::TClassInfo* Find(const rtl::TDfmObject& obj) const;
    // Forgets which object had which class (the design may change after loading); the
    // classes stay for the components made of them.
    void ForgetObjects() { byObject_.clear(); }

private:
    friend class TComponentCatalogue;
    std::vector<std::unique_ptr<rtl::TDynamicClass>> classes_;
    std::map<const rtl::TDfmObject*, const rtl::TClassInfo*> byObject_;
};

class TComponentCatalogue {
public:
    TComponentCatalogue();
    ~TComponentCatalogue();  // unregisters its classes
    TComponentCatalogue(const TComponentCatalogue&) = delete;
    TComponentCatalogue& operator=(const TComponentCatalogue&) = delete;

    // The catalogue of the IDE's standard classes, loaded on first use and kept for the
    // whole run.
    static TComponentCatalogue& Standard();
    // The built-in catalogue text.
    static std::string_view StandardText();

    // Adds the classes of a catalogue text. Raises rtl::EParserError "<source>(<line>):
    // <what>" for a malformed line, an unknown type or parent.
    void Load(std::string_view text, const std::string& source);

    // A class of the catalogue (native or dynamic), or of the platform; nullptr otherwise.
    const rtl::TClassInfo* Find(std::string_view name) const;
    // The package that lists the class ("" for none).
    std::string PackageOf(std::string_view className) const;
    // The packages with their palette classes, in catalogue order.
    std::vector<TInstalledPackage> Packages() const { return packages_; }

    // Makes the classes of the design's objects whose classes are unknown (see above).
    TDesignClasses PrepareDesign(const rtl::TDfmObject& design) const;

private:
    std::shared_ptr<const rtl::TTypeInfo> Type(std::string_view name) const;
    void Harvest(const rtl::TClassInfo& cls);
    const rtl::TClassInfo& DynamicParent(const rtl::TClassInfo& parent);
    rtl::TDynamicClass& Make(const std::string& name, const rtl::TClassInfo& parent, bool registered);
    std::unique_ptr<rtl::TDynamicClass> InferClass(const rtl::TDfmObject& obj,
                                                   const std::vector<std::string>& names) const;

    std::vector<std::unique_ptr<rtl::TDynamicClass>> classes_;
    std::vector<const rtl::TClassInfo*> registered_;
    std::map<std::string, const rtl::TClassInfo*> byName_;                // upper-case name
    std::map<std::string, std::shared_ptr<const rtl::TTypeInfo>> types_;  // upper-case name
    std::map<const rtl::TClassInfo*, const rtl::TClassInfo*> copies_;     // native -> dynamic copy
    std::map<std::string, std::string> packageOf_;
    std::vector<TInstalledPackage> packages_;
};

}  // namespace headless
