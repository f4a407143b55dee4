/*
 * Builds component classes at run time from a text catalogue, and infers stand-alone classes for
 * design objects whose class is unknown. The constructor fills the type and class tables from the
 * platform's native classes; Load then reads line by line, adding types, packages and classes that
 * later lines can refer to. PrepareDesign only reads those tables and returns its classes in a
 * separate object. Table lookups ignore case because names pass through Key(), and registered
 * classes are withdrawn from the global registry when the catalogue is destroyed.
 */
#include "headless/designer/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace headless {

namespace {

// Pascal names ignore case, so the tables are keyed in upper case: "TButton" and "tbutton" both
// become "TBUTTON".
std::string Key(std::string_view s) { return rtl::UpperCase(std::string(s)); }

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The casts matter: a negative char passed to isalpha or isalnum is undefined behaviour. An empty
// string is no identifier.
bool IsIdent(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The native classes a dynamic instance can be made of.
bool InstanceBase(const rtl::TClassInfo& c) {
    // Compared by address, so a descendant of one of these classes does not count.
    return &c == &rtl::TComponent::StaticClass() || &c == &vcl::TControl::StaticClass() ||
           &c == &vcl::TWinControl::StaticClass() || &c == &vcl::TCustomControl::StaticClass();
}

// The catalogue is compiled in as program text, so the included file has to consist of string
// literals.
const char* const StandardCatalogue =
#include "headless/designer/Standard.cat"
    ;

}  // namespace

std::string_view TComponentCatalogue::StandardText() { return StandardCatalogue; }

TComponentCatalogue& TComponentCatalogue::Standard() {
    // Kept for the whole run: components of its classes may live until the process ends.
    static TComponentCatalogue* standard = [] {
        auto* c = new TComponentCatalogue();
        c->Load(StandardText(), "Standard.cat");
        return c;
    }();
    return *standard;
}

TComponentCatalogue::TComponentCatalogue() {
    // These simple types are entered first so that catalogue lines can name them.
    for (const rtl::TTypeInfo* t : {&rtl::IntegerTypeInfo(), &rtl::CharTypeInfo(), &rtl::BooleanTypeInfo(),
                                    &rtl::FloatTypeInfo(), &rtl::StringTypeInfo(), &vcl::ColorTypeInfo()})
        types_[Key(t->Name)] = rtl::detail::Share(*t);
    // Stands for event types in general. InferClass fetches it with at(), so the entry must exist.
    types_["METHOD"] = std::make_shared<rtl::TTypeInfo>(rtl::MakeEventType<rtl::TNotifyEvent>("TNotifyEvent"));
    // The platform's types, so that the catalogue's properties share them.
    for (const char* name : {"TForm", "TMemo", "TButton", "TCheckBox", "TPanel", "TBevel", "TListView", "THotKey",
                             "TProgressBar", "TLabel", "TPageControl", "TToolBar", "TImage"})
        if (const rtl::TClassInfo* c = rtl::GetClass(name)) Harvest(*c);
    Harvest(vcl::TCustomControl::StaticClass());
    for (const rtl::TClassInfo* c :
         {&vcl::TBitmap::StaticClass(), &vcl::TBrush::StaticClass(), &vcl::TPen::StaticClass()})
        Harvest(*c);
}

TComponentCatalogue::~TComponentCatalogue() {
    // Done in the body, before the members are destroyed, so the registry lets go of the classes
    // while their class infos still exist.
    for (const rtl::TClassInfo* c : registered_) rtl::UnRegisterClass(*c);
}

// Makes a native class, its ancestors and the types of their properties known by name.
void TComponentCatalogue::Harvest(const rtl::TClassInfo& cls) {
    for (const rtl::TClassInfo* c = &cls; c; c = c->Parent) {
        // A known class ends the walk, since its ancestors were entered along with it. The first
        // entry for a name stays.
        if (byName_.count(Key(c->Name))) break;
        byName_[Key(c->Name)] = c;
    }
    // The Declared lists of the class and its ancestors are read as well, so the types of those
    // properties can also be named in the catalogue.
    std::vector<const rtl::TPropInfo*> props = rtl::GetPropList(cls);
    for (const rtl::TClassInfo* c = &cls; c; c = c->Parent)
        if (const rtl::TTypeData* d = rtl::GetTypeData(*c))
            for (const rtl::TPropInfo& p : d->Declared) props.push_back(&p);
    for (const rtl::TPropInfo* p : props) {
        if (p->Kind() == rtl::tkMethod) continue;
        // The first type seen under a name is kept, so later lookups of that name share one type
        // object.
        types_.try_emplace(Key(p->Type->Name), p->Type);
        // The element type is entered too, so a catalogue line can name the enumeration by itself.
        if (p->Kind() == rtl::tkSet && p->Type->CompType)
            types_.try_emplace(Key(p->Type->CompType->Name), rtl::detail::Share(*p->Type->CompType));
        if (p->Kind() == rtl::tkClass && p->Type->ClassType) Harvest(*p->Type->ClassType);
    }
}

std::shared_ptr<const rtl::TTypeInfo> TComponentCatalogue::Type(std::string_view name) const {
    if (auto t = types_.find(Key(name)); t != types_.end()) return t->second;
    // A class name also serves as a type, for properties that hold an object. This type object is
    // made on each call and not stored in the table.
    if (const rtl::TClassInfo* c = Find(name)) {
        auto type = std::make_shared<rtl::TTypeInfo>();
        type->Kind = rtl::tkClass;
        type->Name = c->Name;
        type->ClassType = c;
        return type;
    }
    return nullptr;
}

const rtl::TClassInfo* TComponentCatalogue::Find(std::string_view name) const {
    // The own table comes first because it also knows abstract classes, which are not in the
    // global registry.
    if (auto c = byName_.find(Key(name)); c != byName_.end()) return c->second;
    return rtl::GetClass(name);
}

std::string TComponentCatalogue::PackageOf(std::string_view className) const {
    auto p = packageOf_.find(Key(className));
    // Empty for a class in no package, such as an abstract one.
    return p == packageOf_.end() ? std::string() : p->second;
}

rtl::TDynamicClass& TComponentCatalogue::Make(const std::string& name, const rtl::TClassInfo& parent, bool registered) {
    // Each class sits behind its own pointer, so references to it stay valid when the vector
    // grows.
    classes_.push_back(std::make_unique<rtl::TDynamicClass>(name, parent));
    rtl::TDynamicClass& d = *classes_.back();
    // An unregistered class stays out of the name table here. For a copy of a native class this
    // matters: the name must go on finding the native one.
    if (registered) {
        byName_[Key(name)] = &d.ClassInfo();
        rtl::RegisterClass(d.ClassInfo());
        registered_.push_back(&d.ClassInfo());
    }
    return d;
}

// A parent a dynamic class can descend from: the class itself, or a dynamic copy of a
// concrete native class (with its native ancestors copied down to an instance base).
const rtl::TClassInfo& TComponentCatalogue::DynamicParent(const rtl::TClassInfo& parent) {
    // Returned as it is: an instance base, a class without published data or type data, or a class
    // this catalogue made itself.
    if (InstanceBase(parent) || !parent.Published || !rtl::GetTypeData(parent) ||
        classes_.end() !=
            std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) { return &c->ClassInfo() == &parent; }))
        return parent;
    // One copy per native class, so all its catalogue descendants share the same dynamic ancestor.
    if (auto c = copies_.find(&parent); c != copies_.end()) return *c->second;
    if (!parent.Parent || !parent.InheritsFrom(&rtl::TComponent::StaticClass()))
        throw rtl::Exception("Class " + parent.Name + " cannot be a component's ancestor");
    // Ancestors are copied first. For A under B under TWinControl, both with published data, the
    // recursion stops at TWinControl, then B is copied onto it and A onto the copy of B.
    const rtl::TClassInfo& base = DynamicParent(*parent.Parent);
    rtl::TDynamicClass& copy = Make(parent.Name, base, false);
    // A property without a default gets 0 in the copy. The Declared ones follow with the extra
    // flag set, which marks them apart from these.
    for (const rtl::TPropInfo& p : rtl::GetTypeData(parent)->Properties)
        copy.AddProperty(p.Name, p.Type, p.Default.value_or(0));
    for (const rtl::TPropInfo& p : rtl::GetTypeData(parent)->Declared)
        copy.AddProperty(p.Name, p.Type, p.Default.value_or(0), true);
    copies_[&parent] = &copy.ClassInfo();
    return copy.ClassInfo();
}

// Reads one declaration per line: "enum", "set", "package", "class" and "abstract" start in the
// first column, and indented lines describe properties of the class above them. A name must be
// declared before a line uses it, since there is one pass.
void TComponentCatalogue::Load(std::string_view text, const std::string& source) {
    int lineNo = 0;
    rtl::TDynamicClass* current = nullptr;
    bool skipping = false;  // the properties of a native class: the native class has them
    TInstalledPackage* package = nullptr;
    // Always throws, so the code after a failed check can rely on the condition it tested.
    auto fail = [&](const std::string& what) { throw rtl::EParserError(source, lineNo, what); };
    size_t pos = 0;
    // With "<=" a text ending in a newline yields one more, empty line, which is skipped. For
    // "a\nb" the positions are 0, 2 and then 4, which ends the loop past size 3.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Cut before the words are split, so a "#" cannot be part of a value.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        // There is at least one word, so the line has a first character to look at.
        const bool indented = line[0] == ' ' || line[0] == '\t';
        try {
            if (indented) {
                // Lines below a native class are passed over without being checked.
                if (skipping) continue;
                if (!current) fail("property outside a class");
                // The default after "=" (words from `from` on) of a property of that type.
                auto parseDefault = [&](const rtl::TTypeInfo& type, size_t from) {
                    // The words are joined without blanks: "[akLeft," and "akTop]" become
                    // "[akLeft,akTop]".
                    std::string v;
                    for (size_t i = from; i < w.size(); ++i) v += w[i];
                    int64_t def = 0;
                    switch (type.Kind) {
                        case rtl::tkEnumeration:
                            def = rtl::GetEnumValue(type, v);
                            if (def < 0) fail("unknown value " + v + " of " + type.Name);
                            break;
                        case rtl::tkSet: def = rtl::StringToSet(type, v); break;
                        case rtl::tkInteger:
                        case rtl::tkChar:
                            // A named constant of the type is tried first, then a plain number.
                            if (!rtl::IdentToInt(type, v, def)) def = rtl::StrToInt(v);
                            break;
                        default: fail("no default for a property of type " + type.Name);
                    }
                    return def;
                };
                auto inherited = [&](const std::string& name) {
                    // A word that is no identifier is treated like an unknown property and gives
                    // the same message.
                    const rtl::TPropInfo* p = IsIdent(name) ? current->Inherited(name) : nullptr;
                    if (!p) fail("no inherited property " + name);
                    return p;
                };
                // Makes inherited properties published by name; each is looked up first, so an
                // error names the word at fault.
                if (w[0] == "publish") {
                    if (w.size() < 2) fail("property names expected");
                    for (size_t i = 1; i < w.size(); ++i) {
                        inherited(w[i]);
                        current->Republish(w[i]);
                    }
                    continue;
                }
                // "Name = value" gives an inherited property a new default. No type is written, so
                // the inherited property's own type decides how the value is read, starting at
                // word 2.
                if (w.size() >= 3 && w[1] == "=") {
                    current->Republish(w[0], parseDefault(inherited(w[0])->PropType(), 2));
                    continue;
                }
                if (w.size() < 2 || !IsIdent(w[0])) fail("property expected");
                auto type = Type(w[1]);
                if (!type) fail("unknown type " + w[1]);
                int64_t def = 0;
                // In "Count Integer = 5" the default starts at word 3 and is 5; "Count Integer"
                // alone gives 0. Other shapes are refused.
                if (w.size() >= 4 && w[2] == "=")
                    def = parseDefault(*type, 3);
                else if (w.size() != 2)
                    fail("'= default' expected");
                current->AddProperty(w[0], type, def);
            } else if (w[0] == "enum" && w.size() >= 3) {
                auto t = std::make_shared<rtl::TTypeInfo>();
                t->Kind = rtl::tkEnumeration;
                t->Name = w[1];
                // The values count from 0 in the order written, so in "enum TSide sLeft sRight"
                // sRight is 1.
                t->EnumNames.assign(w.begin() + 2, w.end());
                types_[Key(w[1])] = t;
            } else if (w[0] == "set" && w.size() == 3) {
                auto element = Type(w[2]);
                if (!element || element->Kind != rtl::tkEnumeration) fail("enumeration expected: " + w[2]);
                // The element type lives as long as the catalogue's type table keeps it.
                types_[Key(w[1])] = std::make_shared<rtl::TTypeInfo>(rtl::MakeSetType(w[1], *element));
            } else if (w[0] == "package" && w.size() == 2) {
                // The pointer is taken again after each push_back, because growth may move the
                // earlier packages.
                packages_.push_back({w[1], {}});
                package = &packages_.back();
            } else if ((w[0] == "class" || w[0] == "abstract") && w.size() == 3) {
                if (!IsIdent(w[1])) fail("class name expected");
                // A "class" must belong to a package and gets registered. An "abstract" one needs
                // no package and serves as a parent for others.
                if (w[0] == "class") {
                    if (!package) fail("class outside a package");
                    package->Components.push_back(w[1]);
                    packageOf_[Key(w[1])] = package->FileName;
                }
                // The previous class ends here; property lines now belong to the class on this
                // line.
                current = nullptr;
                skipping = false;
                if (const rtl::TClassInfo* known = Find(w[1])) {
                    // A known class is an error only when this catalogue made it. A native one is
                    // accepted, and the parent written on the line is then not looked at.
                    if (classes_.end() != std::find_if(classes_.begin(), classes_.end(),
                                                       [&](const auto& c) { return &c->ClassInfo() == known; }))
                        fail("class " + w[1] + " declared twice");
                    Harvest(*known);  // the platform's own class keeps its native properties
                    skipping = true;
                } else {
                    const rtl::TClassInfo* parent = Find(w[2]);
                    if (!parent) fail("unknown parent class " + w[2]);
                    current = &Make(w[1], DynamicParent(*parent), w[0] == "class");
                    // Make() enters only registered classes, so this is what lets later lines find
                    // an abstract one as a parent.
                    byName_[Key(w[1])] = &current->ClassInfo();
                }
            } else {
                fail("unknown line: " + w[0]);
            }
        } catch (const rtl::EParserError&) {
            // Already carries source and line, so it passes through and is not wrapped again by
            // the handler below.
            throw;
        } catch (const rtl::Exception& e) {
            // Errors from the library calls above, such as a malformed number, are given the
            // source and line here.
            fail(e.Message());
        }
    }
}

// ---- classes from a user's design ------------------------------------------------------

TDesignClasses::TDesignClasses() = default;
// A move leaves earlier Find() results valid, because the class infos live behind pointers that
// merely change owner.
TDesignClasses::TDesignClasses(TDesignClasses&&) noexcept = default;
TDesignClasses& TDesignClasses::operator=(TDesignClasses&&) noexcept = default;
TDesignClasses::~TDesignClasses() = default;

const rtl::TClassInfo* TDesignClasses::Find(const rtl::TDfmObject& obj) const {
    // Looked up by the object's address, so the design passed to PrepareDesign must stay alive and
    // in place while this is used.
    auto c = byObject_.find(&obj);
    return c == byObject_.end() ? nullptr : c->second;
}

namespace {
void CollectNames(const rtl::TDfmObject& o, std::vector<std::string>& names) {
    names.push_back(Key(o.Name));
    for (const auto& c : o.Children) CollectNames(c, names);
}
}  // namespace

TDesignClasses TComponentCatalogue::PrepareDesign(const rtl::TDfmObject& design) const {
    TDesignClasses made;
    std::vector<std::string> names;
    // All names are gathered before any class is inferred, because a property may refer to a
    // component that comes later in the design.
    CollectNames(design, names);
    std::vector<const rtl::TDfmObject*> todo;
    // The walk starts at the children: the root gets no class here.
    for (const auto& c : design.Children) todo.push_back(&c);
    while (!todo.empty()) {
        const rtl::TDfmObject* o = todo.back();
        todo.pop_back();
        // Inherited objects, classes the catalogue knows and names that are no identifiers are
        // left out. Two objects of the same unknown class each get their own, as their properties
        // may differ.
        if (o->Kind != rtl::okInherited && !Find(o->ClassName) && IsIdent(o->ClassName)) {
            made.classes_.push_back(InferClass(*o, names));
            made.byObject_[o] = &made.classes_.back()->ClassInfo();
        }
        for (const auto& c : o->Children) todo.push_back(&c);
    }
    return made;
}

std::unique_ptr<rtl::TDynamicClass> TComponentCatalogue::InferClass(const rtl::TDfmObject& obj,
                                                                    const std::vector<std::string>& names) const {
    auto cls = std::make_unique<rtl::TDynamicClass>(obj.ClassName, rtl::TComponent::StaticClass());
    for (const rtl::TDfmProperty& p : obj.Properties) {
        // Dotted names such as "Font.Name" are no identifiers and are skipped, as are properties
        // TComponent already has and repeated names.
        if (!IsIdent(p.Name) || rtl::GetPropInfo(cls->ClassInfo(), p.Name)) continue;
        const rtl::TDfmValue& v = p.Val();
        std::shared_ptr<const rtl::TTypeInfo> type;
        switch (v.Kind) {
            case rtl::TDfmValue::vkInteger: type = rtl::detail::Share(rtl::IntegerTypeInfo()); break;
            case rtl::TDfmValue::vkFloat: type = rtl::detail::Share(rtl::FloatTypeInfo()); break;
            case rtl::TDfmValue::vkString:
            case rtl::TDfmValue::vkWideString:
            case rtl::TDfmValue::vkUtf8String: type = rtl::detail::Share(rtl::StringTypeInfo()); break;
            case rtl::TDfmValue::vkSet: {
                // The set type keeps its element type alive.
                auto both = std::make_shared<std::pair<rtl::TTypeInfo, rtl::TTypeInfo>>();
                both->first.Kind = rtl::tkEnumeration;
                both->first.Name = "T" + p.Name + "Element";
                // Only the elements present in the design are known: "Anchors = [akLeft, akTop]"
                // gives TAnchorsElement with two values and the set TAnchors.
                both->first.EnumNames = v.Elements;
                both->second = rtl::MakeSetType("T" + p.Name, both->first);
                // This pointer leads to the set type but shares ownership of the pair, so the
                // element type beside it lives just as long.
                type = std::shared_ptr<const rtl::TTypeInfo>(both, &both->second);
                break;
            }
            case rtl::TDfmValue::vkIdent:
                // The order decides: True and False come first, then "On" names as events, then
                // nil or a component's name as a reference. "OnClick = Button1" is thus an event
                // even when a component is called Button1.
                if (rtl::SameText(v.Text, "True") || rtl::SameText(v.Text, "False"))
                    type = rtl::detail::Share(rtl::BooleanTypeInfo());
                else if (p.Name.size() > 2 && rtl::SameText(p.Name.substr(0, 2), "On"))
                    type = types_.at("METHOD");
                else if (rtl::SameText(v.Text, "nil") ||
                         std::find(names.begin(), names.end(), Key(v.Text)) != names.end())
                    type = Type("TComponent");
                else {
                    // What remains is taken as an enumeration with the one value seen: "Align =
                    // alClient" gives TAlign, where alClient is 0.
                    auto e = std::make_shared<rtl::TTypeInfo>();
                    e->Kind = rtl::tkEnumeration;
                    e->Name = "T" + p.Name;
                    e->EnumNames = {v.Text};
                    type = e;
                }
                break;
            default: continue;  // lists, collections, binary data: kept in the design
        }
        cls->AddProperty(p.Name, type, 0);
    }
    return cls;
}

}  // namespace headless
