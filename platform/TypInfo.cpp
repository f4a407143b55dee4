/*
 * Implements published properties, handlers and classes that are reached by name. Lookups walk a
 * class and its parents through GetTypeData and yield a TPropInfo. The typed functions check its
 * kind and then go through its type-erased Get and Set, and the text functions build on those.
 * MakeValueProp supplies accessors that keep the value in the object's own TPropertyBag, and
 * TDynamicClass assembles whole classes from such properties. The one piece of shared mutable
 * state here is the class registry, which is guarded by its mutex; tables and bags have no lock,
 * so they must be complete or confined to one thread.
 */
#include "TypInfo.h"

#include <algorithm>
#include <mutex>

#include "ActnList.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace rtl {

// Defining these virtual destructors out of line gives each exception class one home for its
// vtable on the common ABIs, instead of a copy in each unit that includes the header.
EPropertyError::~EPropertyError() = default;
EPropertyConvertError::~EPropertyConvertError() = default;
EClassNotFound::~EClassNotFound() = default;

// ---- types ---------------------------------------------------------------------------------

namespace {
TTypeInfo Simple(TTypeKind kind, const char* name) {
    TTypeInfo t;
    t.Kind = kind;
    t.Name = name;
    return t;
}
}  // namespace

// The basic types are function-local statics: built on first use, so static initialisers elsewhere
// may call them, and fixed in address, which Share and CompType rely on because they keep plain
// pointers.
const TTypeInfo& IntegerTypeInfo() {
    static const TTypeInfo t = Simple(tkInteger, "Integer");
    return t;
}
const TTypeInfo& CharTypeInfo() {
    static const TTypeInfo t = Simple(tkChar, "Char");
    return t;
}
const TTypeInfo& BooleanTypeInfo() {
    // The order matters: False is value 0 and True value 1, the numbers a bool turns into when
    // TPublisher's getter casts it to int64_t.
    static const TTypeInfo t = MakeEnumType("Boolean", {"False", "True"});
    return t;
}
const TTypeInfo& FloatTypeInfo() {
    static const TTypeInfo t = Simple(tkFloat, "Double");
    return t;
}
const TTypeInfo& StringTypeInfo() {
    static const TTypeInfo t = Simple(tkString, "string");
    return t;
}

// A name's position is its value, so the names must be given in order and without gaps, starting
// at 0.
TTypeInfo MakeEnumType(std::string name, std::initializer_list<const char*> names) {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.Name = std::move(name);
    for (const char* n : names) t.EnumNames.emplace_back(n);
    return t;
}

TTypeInfo MakeSetType(std::string name, const TTypeInfo& element) {
    TTypeInfo t;
    t.Kind = tkSet;
    t.Name = std::move(name);
    // The set keeps a pointer to its element type, so the element must outlive the set type; a
    // temporary would leave it dangling.
    t.CompType = &element;
    return t;
}

// The kind stays tkInteger, so the names are an addition: numbers outside the list remain valid
// values.
TTypeInfo MakeIdentType(std::string name, std::initializer_list<std::pair<const char*, int64_t>> idents) {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = std::move(name);
    for (const auto& [n, v] : idents) t.Idents.emplace_back(n, v);
    return t;
}

namespace detail {
// A faulty table is a programming error, so it raises std::logic_error rather than one of the
// property exceptions a caller may handle for bad input.
void BadPublish(const std::string& what) { throw std::logic_error("published table: " + what); }
void InvalidValue() { throw EPropertyConvertError("Invalid property value"); }
std::shared_ptr<const TTypeInfo> Share(const TTypeInfo& type) {
    // The aliasing constructor with an empty owner gives a shared_ptr that points at the type but
    // counts and frees nothing. The type must therefore outlive every property that holds the
    // pointer.
    return std::shared_ptr<const TTypeInfo>(std::shared_ptr<void>(), &type);
}
}  // namespace detail

// Later code dereferences Type without a test (PropType, Kind), so a property without one is
// refused while the table is being built.
void CheckPropertyKind(const TClassInfo& cls, const TPropInfo& p) {
    if (!p.Type || p.Type->Kind == tkUnknown) detail::BadPublish(cls.Name + "." + p.Name + " has no type");
    if (p.Type->Kind == tkSet && !p.Type->CompType)
        detail::BadPublish(cls.Name + "." + p.Name + " is a set without element type");
}

void SortProperties(std::vector<TPropInfo>& props, const std::vector<std::string>& first) {
    // Names in `first` rank by position, other properties share the next rank and events the one
    // after. With first = {Left, Top}, Left is 0, Top 1, Caption 2 and OnClick 3.
    auto rank = [&](const TPropInfo& p) {
        for (size_t i = 0; i < first.size(); ++i)
            if (SameText(first[i], p.Name)) return static_cast<int>(i);
        return static_cast<int>(first.size()) + (p.Kind() == tkMethod ? 1 : 0);
    };
    std::stable_sort(props.begin(), props.end(), [&](const TPropInfo& a, const TPropInfo& b) {
        int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        // Names are compared only within the two trailing ranks. Entries sharing a listed rank
        // count as equal, and the stable sort keeps them in their existing order.
        return ra >= static_cast<int>(first.size()) && CompareText(a.Name, b.Name) < 0;
    });
}

// Unlike GetPropInfo, this also searches the Declared lists. The search begins at `cls` itself, so
// a caller that is republishing passes the parent. The result is a reference into the ancestor's
// table, to be copied before it is changed.
const TPropInfo& FindDeclaredProp(const TClassInfo& cls, std::string_view name) {
    for (const TClassInfo* c = &cls; c; c = c->Parent) {
        const TTypeData* d = GetTypeData(*c);
        if (!d) continue;
        for (const auto* list : {&d->Properties, &d->Declared})
            for (const TPropInfo& p : *list)
                if (SameText(p.Name, name)) return p;
    }
    detail::BadPublish("no property " + std::string(name) + " above " + cls.Name);
}

// The class is passed to its own Published function, which lets one function serve many classes,
// as TDynamicClass::Published does.
const TTypeData* GetTypeData(const TClassInfo& cls) { return cls.Published ? cls.Published(cls) : nullptr; }

// ---- lookup --------------------------------------------------------------------------------

std::vector<const TPropInfo*> GetPropList(const TClassInfo& cls) {
    std::vector<const TClassInfo*> chain;
    // The chain is gathered from the class upwards and then walked in reverse, so that ancestors
    // are handled first and a descendant can replace what they put in the list.
    for (const TClassInfo* c = &cls; c; c = c->Parent) chain.push_back(c);
    std::vector<const TPropInfo*> list;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TTypeData* d = GetTypeData(**it);
        if (!d) continue;
        for (const TPropInfo& p : d->Properties) {
            auto same =
                std::find_if(list.begin(), list.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
            // Replacing the pointer keeps the ancestor's position. If the parent publishes Left,
            // Top and the child publishes Top, Width, the list is Left, Top (the child's), Width.
            if (same != list.end())
                *same = &p;
            else
                list.push_back(&p);
        }
    }
    return list;
}

std::vector<const TPropInfo*> GetPropList(const TObject* obj) {
    return obj ? GetPropList(obj->ClassType()) : std::vector<const TPropInfo*>{};
}

// Searching from the class upwards makes the nearest publication win, in agreement with the
// replacement in GetPropList. Members that are merely declared are not found here.
const TPropInfo* GetPropInfo(const TClassInfo& cls, std::string_view name) {
    for (const TClassInfo* c = &cls; c; c = c->Parent) {
        const TTypeData* d = GetTypeData(*c);
        if (!d) continue;
        for (const TPropInfo& p : d->Properties)
            if (SameText(p.Name, name)) return &p;
    }
    return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
    return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}

bool IsPublishedProp(const TObject* obj, std::string_view name) { return GetPropInfo(obj, name) != nullptr; }

// A null object has no properties, so it ends in the same exception as an unknown name. The
// name-based overloads below depend on this check.
const TPropInfo& FindPropInfo(const TObject* obj, std::string_view name) {
    const TPropInfo* p = GetPropInfo(obj, name);
    if (!p) throw EPropertyError("Unknown property: '" + std::string(name) + "'");
    return *p;
}

// ---- typed access --------------------------------------------------------------------------

namespace {

bool IsOrdinal(TTypeKind k) { return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkSet; }

void CheckKind(const TPropInfo& p, bool ok) {
    if (!ok) throw EPropertyConvertError("Invalid property value");
}

template <class T>
T Read(TObject* obj, const TPropInfo& p) {
    if (!obj) throw EPropertyError("Unknown property: '" + p.Name + "'");
    TPropValue v = p.Get(*obj);
    // The getter must deliver exactly the alternative asked for; nothing is converted between,
    // say, int64_t and double.
    if (auto* t = std::get_if<T>(&v)) return *t;
    throw EPropertyConvertError("Invalid property value");
}

void Write(TObject* obj, const TPropInfo& p, TPropValue v) {
    if (!obj) throw EPropertyError("Unknown property: '" + p.Name + "'");
    if (!p.Set) throw EPropertyError("Property is read-only: '" + p.Name + "'");
    // Setters built by TPublisher unpack the variant with std::get. A mismatch there is
    // translated, so callers meet a single exception type for values that do not fit; other
    // exceptions from the setter pass through.
    try {
        p.Set(*obj, v);
    } catch (const std::bad_variant_access&) {
        throw EPropertyConvertError("Invalid property value");
    }
}

}  // namespace

int64_t GetOrdProp(TObject* obj, const TPropInfo& prop) {
    CheckKind(prop, IsOrdinal(prop.Kind()));
    return Read<int64_t>(obj, prop);
}
int64_t GetOrdProp(TObject* obj, std::string_view name) { return GetOrdProp(obj, FindPropInfo(obj, name)); }

void SetOrdProp(TObject* obj, const TPropInfo& prop, int64_t value) {
    CheckKind(prop, IsOrdinal(prop.Kind()));
    // Only enumerations are range-checked: Boolean has two names, so 0 and 1 pass while 2 and -1
    // are refused. Integers, characters and set bits go to the setter as they are.
    if (prop.Kind() == tkEnumeration && (value < 0 || value >= static_cast<int64_t>(prop.PropType().EnumNames.size())))
        throw EPropertyConvertError("Invalid property value");
    Write(obj, prop, value);
}
void SetOrdProp(TObject* obj, std::string_view name, int64_t value) { SetOrdProp(obj, FindPropInfo(obj, name), value); }

std::string GetStrProp(TObject* obj, const TPropInfo& prop) {
    CheckKind(prop, prop.Kind() == tkString);
    return Read<std::string>(obj, prop);
}
std::string GetStrProp(TObject* obj, std::string_view name) { return GetStrProp(obj, FindPropInfo(obj, name)); }

void SetStrProp(TObject* obj, const TPropInfo& prop, const std::string& value) {
    CheckKind(prop, prop.Kind() == tkString);
    Write(obj, prop, value);
}
void SetStrProp(TObject* obj, std::string_view name, const std::string& value) {
    SetStrProp(obj, FindPropInfo(obj, name), value);
}

double GetFloatProp(TObject* obj, const TPropInfo& prop) {
    CheckKind(prop, prop.Kind() == tkFloat);
    return Read<double>(obj, prop);
}
double GetFloatProp(TObject* obj, std::string_view name) { return GetFloatProp(obj, FindPropInfo(obj, name)); }

void SetFloatProp(TObject* obj, const TPropInfo& prop, double value) {
    CheckKind(prop, prop.Kind() == tkFloat);
    Write(obj, prop, value);
}
void SetFloatProp(TObject* obj, std::string_view name, double value) {
    SetFloatProp(obj, FindPropInfo(obj, name), value);
}

TObject* GetObjectProp(TObject* obj, const TPropInfo& prop) {
    CheckKind(prop, prop.Kind() == tkClass);
    return Read<TObject*>(obj, prop);
}
TObject* GetObjectProp(TObject* obj, std::string_view name) { return GetObjectProp(obj, FindPropInfo(obj, name)); }

void SetObjectProp(TObject* obj, const TPropInfo& prop, TObject* value) {
    CheckKind(prop, prop.Kind() == tkClass);
    const TClassInfo* cls = prop.PropType().ClassType;
    // nullptr is accepted as "no object", and a type that names no class takes any object at this
    // point.
    if (value && cls && !value->ClassType().InheritsFrom(cls)) throw EPropertyConvertError("Invalid property value");
    Write(obj, prop, value);
}
void SetObjectProp(TObject* obj, std::string_view name, TObject* value) {
    SetObjectProp(obj, FindPropInfo(obj, name), value);
}

TMethod GetMethodProp(TObject* obj, const TPropInfo& prop) {
    CheckKind(prop, prop.Kind() == tkMethod);
    return Read<TMethod>(obj, prop);
}
TMethod GetMethodProp(TObject* obj, std::string_view name) { return GetMethodProp(obj, FindPropInfo(obj, name)); }

void SetMethodProp(TObject* obj, const TPropInfo& prop, const TMethod& value) {
    CheckKind(prop, prop.Kind() == tkMethod);
    Write(obj, prop, value);
}
void SetMethodProp(TObject* obj, std::string_view name, const TMethod& value) {
    SetMethodProp(obj, FindPropInfo(obj, name), value);
}

// The signatures are compared here because a TMethod holds bare pointers: the event's setter casts
// Code back to its own trampoline type without being able to check it.
void BindMethodProp(TObject* obj, const TPropInfo& prop, TObject* instance, std::string_view methodName) {
    CheckKind(prop, prop.Kind() == tkMethod);
    const TMethodInfo* m = instance ? FindMethodInfo(instance->ClassType(), methodName) : nullptr;
    if (!m) throw EPropertyError("Method '" + std::string(methodName) + "' not found");
    if (!prop.PropType().Signature || *m->Signature != *prop.PropType().Signature)
        throw EPropertyConvertError("Method '" + m->Name + "' does not fit " + prop.Name);
    // Instance converts the object pointer to the class that declares the method, the address its
    // trampoline expects. Data may therefore differ from the TObject address.
    SetMethodProp(obj, prop, TMethod{m->Code, m->Instance(instance)});
}

// ---- enumerations and sets -----------------------------------------------------------------

std::string GetEnumName(const TTypeInfo& type, int64_t value) {
    if (value < 0 || value >= static_cast<int64_t>(type.EnumNames.size())) return {};
    return type.EnumNames[static_cast<size_t>(value)];
}

int64_t GetEnumValue(const TTypeInfo& type, std::string_view name) {
    for (size_t i = 0; i < type.EnumNames.size(); ++i)
        if (SameText(type.EnumNames[i], name)) return static_cast<int64_t>(i);
    return -1;
}

std::string SetToString(const TTypeInfo& setType, int64_t value, bool brackets) {
    std::string s;
    const TTypeInfo* e = setType.CompType;
    // The limit of 64 keeps the shift within the width of int64_t. For elements a, b, c the value
    // 5 (bits 0 and 2) gives "a,c"; set bits without a name are left out.
    for (size_t i = 0; e && i < e->EnumNames.size() && i < 64; ++i)
        if (value & (int64_t{1} << i)) {
            if (!s.empty()) s += ',';
            s += e->EnumNames[i];
        }
    return brackets ? "[" + s + "]" : s;
}

// Splits at commas and sets one bit per name: with elements a, b, c, "[a, c]" gives 1 | 4 = 5.
// Repeated names set the same bit again, and empty text or "[]" gives 0.
int64_t StringToSet(const TTypeInfo& setType, std::string_view text) {
    std::string t = Trim(text);
    if (!t.empty() && t.front() == '[') t.erase(0, 1);
    if (!t.empty() && t.back() == ']') t.pop_back();
    int64_t value = 0;
    size_t at = 0;
    // The position may equal the length, so empty text and text ending in a comma still get one
    // last pass, with an empty name.
    while (at <= t.size()) {
        size_t comma = t.find(',', at);
        std::string name =
            Trim(std::string_view(t).substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!name.empty()) {
            // A set without an element type knows no names, so -1 sends any element to the
            // exception below.
            int64_t v = setType.CompType ? GetEnumValue(*setType.CompType, name) : -1;
            if (v < 0 || v >= 64) throw EPropertyConvertError("Invalid property element: " + name);
            // An empty name is an error only when a comma follows it: "a,,b" and ",a" raise, while
            // a trailing comma as in "a," is accepted.
            value |= int64_t{1} << v;
        } else if (comma != std::string::npos) {
            throw EPropertyConvertError("Invalid property element: ");
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return value;
}

// The first entry wins when several names share a value. `ident` is left untouched when false is
// returned.
bool IntToIdent(const TTypeInfo& type, int64_t value, std::string& ident) {
    for (const auto& [n, v] : type.Idents)
        if (v == value) {
            ident = n;
            return true;
        }
    return false;
}

bool IdentToInt(const TTypeInfo& type, std::string_view ident, int64_t& value) {
    for (const auto& [n, v] : type.Idents)
        if (SameText(n, ident)) {
            value = v;
            return true;
        }
    return false;
}

// ---- text ------------------------------------------------------------------------------------

std::string GetPropText(TObject* obj, const TPropInfo& prop) {
    switch (prop.Kind()) {
        case tkInteger: return IntToStr(GetOrdProp(obj, prop));
        // The cast reverses the widening to int64_t, so the result always holds exactly one
        // character, even for the value 0.
        case tkChar: return std::string(1, static_cast<char>(GetOrdProp(obj, prop)));
        case tkEnumeration: return GetEnumName(prop.PropType(), GetOrdProp(obj, prop));
        case tkSet: return SetToString(prop.PropType(), GetOrdProp(obj, prop), true);
        case tkFloat: return FloatToShortestStr(GetFloatProp(obj, prop));
        case tkString: return GetStrProp(obj, prop);
        case tkClass: {
            // An empty reference and an object that is not a component both read as "", since only
            // components have a name here.
            auto* c = dynamic_cast<TComponent*>(GetObjectProp(obj, prop));
            return c ? c->Name() : std::string();
        }
        case tkMethod: {
            // A handler is named by the published method of the component or an owner.
            const void* code = GetMethodProp(obj, prop).Code;
            if (!code) return {};
            // The search begins at the object's own class and climbs through its owners, so a
            // button on a form finds a handler that the form's class publishes. Only the
            // trampoline is matched, not the instance the handler runs on.
            for (auto* c = dynamic_cast<TComponent*>(obj); c; c = c->Owner())
                if (std::string n = MethodName(c->ClassType(), code); !n.empty()) return n;
            return {};
        }
        default: throw EPropertyConvertError("Invalid property value");
    }
}

void SetPropText(TObject* obj, const TPropInfo& prop, std::string_view text) {
    switch (prop.Kind()) {
        case tkInteger: {
            int64_t v = 0;
            // Named constants are tried first; text that matches none must be a number for
            // StrToInt. This also makes the digits written by GetPropText readable again.
            if (IdentToInt(prop.PropType(), Trim(text), v))
                SetOrdProp(obj, prop, v);
            else
                SetOrdProp(obj, prop, StrToInt(text));
            return;
        }
        case tkChar:
            // The text is not trimmed, because a blank is itself a valid character; strings are
            // passed on untrimmed for the same reason.
            if (text.size() != 1) throw EPropertyConvertError("Invalid property value");
            // Going through unsigned char keeps the ordinal non-negative: byte 0xE9 becomes 233,
            // where a signed char would give -23.
            SetOrdProp(obj, prop, static_cast<unsigned char>(text[0]));
            return;
        case tkEnumeration: {
            int64_t v = GetEnumValue(prop.PropType(), Trim(text));
            if (v < 0) throw EPropertyConvertError("Invalid property value");
            SetOrdProp(obj, prop, v);
            return;
        }
        case tkSet: SetOrdProp(obj, prop, StringToSet(prop.PropType(), text)); return;
        case tkFloat: SetFloatProp(obj, prop, StrToFloat(text)); return;
        case tkString: SetStrProp(obj, prop, std::string(text)); return;
        // Object references and handlers end up here, as a bare name does not say which instance
        // is meant. They are set with SetObjectProp and BindMethodProp.
        default: throw EPropertyConvertError("Invalid property value");
    }
}

// ---- published methods ---------------------------------------------------------------------

const TMethodInfo* FindMethodInfo(const TClassInfo& cls, std::string_view name) {
    for (const TClassInfo* c = &cls; c; c = c->Parent) {
        const TTypeData* d = GetTypeData(*c);
        if (!d) continue;
        for (const TMethodInfo& m : d->Methods)
            if (SameText(m.Name, name)) return &m;
    }
    return nullptr;
}

TMethod MethodAddress(TObject* obj, std::string_view name) {
    const TMethodInfo* m = obj ? FindMethodInfo(obj->ClassType(), name) : nullptr;
    return m ? TMethod{m->Code, m->Instance(obj)} : TMethod{};
}

// The reverse of FindMethodInfo, matching on the trampoline's address. If two names share one
// trampoline, the first found from the class upwards is returned.
std::string MethodName(const TClassInfo& cls, const void* code) {
    if (!code) return {};
    for (const TClassInfo* c = &cls; c; c = c->Parent) {
        const TTypeData* d = GetTypeData(*c);
        if (!d) continue;
        for (const TMethodInfo& m : d->Methods)
            if (m.Code == code) return m.Name;
    }
    return {};
}

// ---- classes created by name -----------------------------------------------------------------

namespace {

// Lock guards Classes. The entries are plain pointers that the registry does not own, so a class
// must stay alive for as long as it is listed.
struct TClassRegistry {
    std::mutex Lock;
    std::vector<const TClassInfo*> Classes;
};

// The platform's own component classes, known from the start.
std::vector<const TClassInfo*> PlatformClasses() {
    using namespace vcl;
    return {&TMainMenu::StaticClass(),    &TPopupMenu::StaticClass(),   &TMenuItem::StaticClass(),
            &TActionList::StaticClass(),  &TAction::StaticClass(),      &TTimer::StaticClass(),
            &TImageList::StaticClass(),   &TEdit::StaticClass(),        &TMemo::StaticClass(),
            &TLabel::StaticClass(),       &TButton::StaticClass(),      &TCheckBox::StaticClass(),
            &TRadioButton::StaticClass(), &TGroupBox::StaticClass(),    &TComboBox::StaticClass(),
            &TListBox::StaticClass(),     &TPanel::StaticClass(),       &TBevel::StaticClass(),
            &TImage::StaticClass(),       &TRadioGroup::StaticClass(),  &TPageControl::StaticClass(),
            &TTabSheet::StaticClass(),    &TProgressBar::StaticClass(), &THotKey::StaticClass(),
            &TListView::StaticClass(),    &TToolBar::StaticClass(),     &TToolButton::StaticClass(),
            &TOpenDialog::StaticClass(),  &TSaveDialog::StaticClass(),  &TForm::StaticClass()};
}

// The static is initialised once, on the first call and safely across threads, so classes can
// register during static initialisation. The list is filled before anyone else can see the
// registry and so needs no lock.
TClassRegistry& Registry() {
    static TClassRegistry* r = [] {
        auto* reg = new TClassRegistry();  // outlives every library's shut-down
        reg->Classes = PlatformClasses();
        return reg;
    }();
    return *r;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) {
    TClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // The loop variable is a reference to the pointer, so a class with the same name is replaced
    // within the list and the name does not appear twice.
    for (const TClassInfo*& c : r.Classes)
        if (SameText(c->Name, cls.Name)) {
            c = &cls;  // the later registration of a name wins
            return;
        }
    r.Classes.push_back(&cls);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
    // Each call takes the lock by itself, since std::mutex is not recursive. Another thread may
    // thus see part of the list registered.
    for (const TClassInfo* c : classes) RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& cls) {
    TClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // Entries are matched by address, not by name: if another class has since taken over the name,
    // that newer entry stays. Removing a class that is not listed does nothing.
    r.Classes.erase(std::remove(r.Classes.begin(), r.Classes.end(), &cls), r.Classes.end());
}

// The lock covers the search, not the use of the result; the caller must make sure the class is
// not destroyed while it holds the pointer.
const TClassInfo* GetClass(std::string_view name) {
    TClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    for (const TClassInfo* c : r.Classes)
        if (SameText(c->Name, name)) return c;
    return nullptr;
}

const TClassInfo& FindClass(std::string_view name) {
    const TClassInfo* c = GetClass(name);
    if (!c) throw EClassNotFound("Class " + std::string(name) + " not found");
    return *c;
}

TObject* CreateInstance(const TClassInfo& cls, TComponent* owner) {
    const TTypeData* d = GetTypeData(cls);
    // Only the class's own factory counts. An inherited one would create an instance of the
    // ancestor, so a descendant without a factory is refused.
    if (!d || !d->Create) throw EClassNotFound("Class " + cls.Name + " not found");
    return d->Create(owner);
}

// ---- values kept as data -----------------------------------------------------------------

TPropertyBag::TPropertyBag() = default;
TPropertyBag::~TPropertyBag() = default;

// Looking up an unknown key inserts an empty entry. References into a std::map survive later
// insertions, which the getter in MakeValueProp relies on while it creates a part.
std::optional<TPropValue>& TPropertyBag::Value(const void* key) { return values_[key]; }

// Pointers are only compared, not followed, so this works while the component is being destroyed.
// The entry stays in place and reads as nullptr afterwards.
void TPropertyBag::Forget(const TComponent* component) {
    for (auto& [key, v] : values_)
        if (TObject** o = v ? std::get_if<TObject*>(&*v) : nullptr; o && *o == component) *o = nullptr;
}

// Handing the pointer back lets the caller store it as the property's value in the same
// expression. The part must not be deleted elsewhere.
TObject* TPropertyBag::Own(TObject* part) {
    parts_.emplace_back(part);
    return part;
}

std::shared_ptr<const TTypeInfo> ClassTypeInfo(const TClassInfo& cls) {
    auto type = std::make_shared<TTypeInfo>();
    type->Kind = tkClass;
    type->Name = cls.Name;
    type->ClassType = &cls;
    return type;
}

// Builds accessors that work on the object's bag: the kind fixes the starting value, the class of
// an object type decides between part and reference, and the key ties Get and Set to the same
// entry.
TPropInfo MakeValueProp(std::string name, std::shared_ptr<const TTypeInfo> type, int64_t defaultValue,
                        std::shared_ptr<const char> key) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Type = std::move(type);
    // The same checks as CheckPropertyKind, repeated because no class is known here to name in the
    // message.
    if (!p.Type || p.Type->Kind == tkUnknown) detail::BadPublish(p.Name + " has no type");
    if (p.Type->Kind == tkSet && !p.Type->CompType) detail::BadPublish(p.Name + " is a set without element type");
    const TTypeKind kind = p.Type->Kind;
    TPropValue initial;
    switch (kind) {
        case tkFloat: initial = 0.0; break;
        case tkString: initial = std::string(); break;
        case tkClass: initial = static_cast<TObject*>(nullptr); break;
        case tkMethod: initial = TMethod{}; break;
        default:
            initial = defaultValue;
            // Only ordinal kinds get a Default; the other kinds leave it empty, which marks them
            // as always stored.
            p.Default = defaultValue;
            break;
    }
    const TClassInfo* partClass = nullptr;
    // This is decided once, when the property is built, so the value class must already offer its
    // factory by then. Components remain references even if they have one, because their lifetime
    // is not the bag's affair.
    if (kind == tkClass && p.Type->ClassType) {
        const TTypeData* d = GetTypeData(*p.Type->ClassType);
        if (d && d->Create && !p.Type->ClassType->InheritsFrom(&TComponent::StaticClass()))
            partClass = p.Type->ClassType;
    }
    // The key of the value in each object's bag; copies of the property (a descendant
    // publishing it) share it.
    if (!key) key = std::make_shared<const char>();
    // The key is an address; the character behind it is not read. Both accessors capture the
    // shared pointer, so the address cannot be reused for another property while a copy of this
    // one exists.
    p.ValueKey = key;
    auto bag = [](TObject& o) -> TPropertyBag& {
        auto* persistent = dynamic_cast<TPersistent*>(&o);
        // Only descendants of TPersistent have a bag, so other objects are refused.
        if (!persistent) detail::InvalidValue();
        return persistent->PropertyBag();
    };
    p.Get = [key, bag, initial, partClass](TObject& o) -> TPropValue {
        TPropertyBag& b = bag(o);
        std::optional<TPropValue>& v = b.Value(key.get());
        // The first read stores the starting value, and from then on the bag answers. With a
        // default of 3, the first read stores and returns 3; after 7 is written, reads give 7. A
        // part is created without an owner because the bag owns it.
        if (!v) v = partClass ? TPropValue(b.Own(CreateInstance(*partClass, nullptr))) : initial;
        return *v;
    };
    // A part is not replaced: it is changed through its own properties.
    if (!partClass)
        p.Set = [key, bag, kind](TObject& o, const TPropValue& v) {
            TPropertyBag& b = bag(o);
            if (kind == tkClass) {
                auto* component = dynamic_cast<TComponent*>(&o);
                auto* target = dynamic_cast<TComponent*>(std::get<TObject*>(v));
                // Asks the target to announce its destruction to this component, so that the
                // reference can be cleared instead of dangling. This needs components on both
                // sides.
                if (component && target) target->FreeNotification(component);
            }
            // The value is stored as it comes, so it must hold the alternative that belongs to the
            // kind. The typed functions ensure this by checking the kind before they write.
            b.Value(key.get()) = v;
        };
    return p;
}

// ---- dynamic classes ---------------------------------------------------------------------------

namespace {

template <class Base>
class TDynamicInstance final : public Base {
public:
    // Base is constructed before class_ is set, and during that time ClassType() still answers the
    // native class. The TDynamicClass is held by reference and must outlive its instances.
    TDynamicInstance(const TDynamicClass& cls, TComponent* owner) : Base(owner), class_(cls) {}
    ~TDynamicInstance() override = default;
    const TClassInfo& ClassType() const override { return class_.ClassInfo(); }

private:
    const TDynamicClass& class_;
};

}  // namespace

TDynamicClass::TDynamicClass(std::string name, const TClassInfo& parent) {
    info_.Name = std::move(name);
    info_.Parent = &parent;
    info_.Published = &TDynamicClass::Published;
    // Published finds its way back to the tables through this pointer, and the factory below
    // captures `this` too. Both are tied to the object's address, which is why the class cannot be
    // copied.
    info_.Owner = this;
    data_.Create = [this](TComponent* owner) { return Create(owner); };
}

TDynamicClass::~TDynamicClass() = default;

const TTypeData* TDynamicClass::Published(const TClassInfo& self) {
    // The downcast is valid because this function is installed only in a TInfo, by the
    // constructor.
    return &static_cast<const TInfo&>(self).Owner->data_;
}

// The type is shared without ownership, so it must be one that lasts, such as those returned by
// IntegerTypeInfo.
void TDynamicClass::AddProperty(const std::string& name, const TTypeInfo& type, int64_t defaultValue) {
    AddProperty(name, detail::Share(type), defaultValue);
}

void TDynamicClass::AddProperty(const std::string& name, std::shared_ptr<const TTypeInfo> type, int64_t defaultValue,
                                bool declared) {
    // Checking a probe first puts the class name into the error message. Appending can move the
    // properties already in the vector, so pointers from GetPropInfo or GetPropList must not be
    // kept across additions.
    TPropInfo probe;
    probe.Name = name;
    probe.Type = type;
    CheckPropertyKind(info_, probe);
    (declared ? data_.Declared : data_.Properties).push_back(MakeValueProp(name, std::move(type), defaultValue));
}

// The same search as FindDeclaredProp, but it starts at the parent and answers nullptr instead of
// raising.
const TPropInfo* TDynamicClass::Inherited(std::string_view name) const {
    for (const TClassInfo* c = info_.Parent; c; c = c->Parent) {
        const TTypeData* d = GetTypeData(*c);
        if (!d) continue;
        for (const auto* list : {&d->Properties, &d->Declared})
            for (const TPropInfo& p : *list)
                if (SameText(p.Name, name)) return &p;
    }
    return nullptr;
}

void TDynamicClass::Republish(const std::string& name, std::optional<int64_t> defaultValue) {
    // This is a copy, so the changes below leave the ancestor's table alone.
    TPropInfo p = FindDeclaredProp(*info_.Parent, name);
    if (defaultValue) {
        if (p.ValueKey) {
            auto stored = p.Stored;
            // The starting value is baked into the getter, so a value property is rebuilt to begin
            // at the new default. Reusing the key keeps it on the same bag entry, and Stored is
            // carried over because rebuilding would drop it.
            p = MakeValueProp(p.Name, p.Type, *defaultValue, p.ValueKey);
            p.Stored = stored;
        }
        // For a property with native accessors only the stored default changes; the object's
        // actual initial value is up to its class.
        p.Default = defaultValue;
    }
    data_.Properties.push_back(std::move(p));
}

TObject* TDynamicClass::Create(TComponent* owner) const {
    using namespace vcl;
    // The tests run from the most derived class to the least. A custom control is also a
    // TComponent, so the reverse order would create a plain component for each of them.
    if (info_.InheritsFrom(&TCustomControl::StaticClass())) return new TDynamicInstance<TCustomControl>(*this, owner);
    if (info_.InheritsFrom(&TWinControl::StaticClass())) return new TDynamicInstance<TWinControl>(*this, owner);
    if (info_.InheritsFrom(&TControl::StaticClass())) return new TDynamicInstance<TControl>(*this, owner);
    if (info_.InheritsFrom(&TComponent::StaticClass())) return new TDynamicInstance<TComponent>(*this, owner);
    // Reached when the parent chain does not lead to TComponent: there is then no native object to
    // build on.
    throw EClassNotFound("Class " + info_.Name + " not found");
}

}  // namespace rtl
