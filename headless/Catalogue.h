// The component catalogue: the IDE's standard component classes as data
// (headless/catalogue/Standard.cat, layout described there), turned into run-time
// classes when the IDE starts. A class the platform defines natively keeps its native
// class; the others become dynamic classes (rtl::TDynamicClass) with their published
// properties, registered by name so that form files can create them. A catalogue class
// whose parent is a concrete native class (TBitBtn from TButton) descends from a dynamic
// copy of that class and its native ancestors down to the nearest class a dynamic
// instance can be made of (TWinControl ...), so its ancestry by name and its properties
// are right; the copy is not registered and native TButton stays what "TButton" creates.
//
// Classes a user's form file names that neither the catalogue nor the platform knows are
// made from the design: their parent is TComponent, each plain property's kind is taken
// from its value (an integer: Integer, a number: Double, a string: string, True/False:
// Boolean, a set: a set of its elements, an identifier on "On..." : method, an identifier
// naming a component of the form: an object reference, any other identifier: an
// enumeration holding that name). Nested properties, lists, collections and binary data
// stay in the design only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/Packages.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

namespace headless {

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
    // Whether the catalogue or the platform declares the class (not made from a design).
    bool Declares(std::string_view name) const;
    // The package that lists the class ("" for none).
    std::string PackageOf(std::string_view className) const;
    // The packages with their palette classes, in catalogue order.
    std::vector<TInstalledPackage> Packages() const { return packages_; }

    // Makes every class the design names known (see above) and registers the made ones.
    void PrepareDesign(const rtl::TDfmObject& design);

private:
    std::shared_ptr<const rtl::TTypeInfo> Type(std::string_view name) const;
    void Harvest(const rtl::TClassInfo& cls);
    const rtl::TClassInfo& DynamicParent(const rtl::TClassInfo& parent);
    rtl::TDynamicClass& Make(const std::string& name, const rtl::TClassInfo& parent, bool registered);
    void InferClass(const rtl::TDfmObject& obj, const std::vector<std::string>& names);

    std::vector<std::unique_ptr<rtl::TDynamicClass>> classes_;
    std::vector<const rtl::TClassInfo*> registered_;
    std::map<std::string, const rtl::TClassInfo*> byName_;         // upper-case name
    std::map<std::string, std::shared_ptr<const rtl::TTypeInfo>> types_;  // upper-case name
    std::map<const rtl::TClassInfo*, const rtl::TClassInfo*> copies_;     // native -> dynamic copy
    std::map<std::string, std::string> packageOf_;
    std::map<std::string, rtl::TDynamicClass*> inferred_;
    std::vector<TInstalledPackage> packages_;
};

}  // namespace headless
