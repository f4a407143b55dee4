// TypInfo: run-time type information for published properties and handlers.
//
// A class publishes its own members in a table (TTypeData, built once with TPublisher
// from the class's PublishedData, see FH_PUBLISHED); its published properties are its
// ancestors' followed by its own, and a property published again by a descendant
// replaces the ancestor's in place. Properties are reached by name without regard to
// letter case and read and written through type-erased accessors, so the same
// services serve native classes and classes known only from data (TDynamicClass),
// whose property values live in the instance itself. Published methods are handlers
// registered by name with a trampoline each, which the form reader binds to events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "Classes.h"
#include "Events.h"
#include "SysUtils.h"
#include "System.h"

namespace rtl {

// "Unknown property: '<name>'", "Property is read-only: '<name>'".
class EPropertyError : public Exception {
public:
    using Exception::Exception;
    ~EPropertyError() override;
};
// A value that does not fit the property: "Invalid property value",
// "Invalid property element: <name>".
class EPropertyConvertError : public Exception {
public:
    using Exception::Exception;
    ~EPropertyConvertError() override;
};
// "Class <name> not found"
class EClassNotFound : public EStreamError {
public:
    using EStreamError::EStreamError;
    ~EClassNotFound() override;
};

enum TTypeKind { tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod };

// The type of a published property.
struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    std::string Name;
    std::vector<std::string> EnumNames;         // tkEnumeration: the value names, value i first at i
    const TTypeInfo* CompType = nullptr;        // tkSet: the element enumeration
    const TClassInfo* ClassType = nullptr;      // tkClass
    const std::type_info* Signature = nullptr;  // tkMethod: the event type
    // tkInteger: named constants a design may write for a value (clBtnFace, crDefault).
    std::vector<std::pair<std::string, int64_t>> Idents;
};

const TTypeInfo& IntegerTypeInfo();  // "Integer"
const TTypeInfo& CharTypeInfo();     // "Char"
const TTypeInfo& BooleanTypeInfo();  // "Boolean": False, True
const TTypeInfo& FloatTypeInfo();    // "Double"
const TTypeInfo& StringTypeInfo();   // "string"
TTypeInfo MakeEnumType(std::string name, std::initializer_list<const char*> names);
// A set of `element`; its value holds bit i for the element of value i.
TTypeInfo MakeSetType(std::string name, const TTypeInfo& element);
// An integer type whose values a design may name (TColor, TCursor).
TTypeInfo MakeIdentType(std::string name, std::initializer_list<std::pair<const char*, int64_t>> idents);
// The type of an event: Event<...>.
template <class E>
TTypeInfo MakeEventType(std::string name = "TMethod") {
    TTypeInfo t;
    t.Kind = tkMethod;
    t.Name = std::move(name);
    t.Signature = &typeid(E);
    return t;
}

// A handler as stored: the trampoline and the instance it runs on.
struct TMethod {
    void* Code = nullptr;
    void* Data = nullptr;
    explicit operator bool() const { return Code != nullptr; }
    friend bool operator==(const TMethod&, const TMethod&) = default;
};

// A property's value as an accessor hands it over: ordinals (integers, characters,
// enumerations, sets) as int64_t, floats as double, strings, objects, handlers.
using TPropValue = std::variant<int64_t, double, std::string, TObject*, TMethod>;

struct TPropInfo {
    std::string Name;
    std::shared_ptr<const TTypeInfo> Type;
    std::function<TPropValue(TObject&)> Get;
    std::function<void(TObject&, const TPropValue&)> Set;  // empty: read-only
    // Ordinals: the value a design need not store; without one, the value is always stored.
    std::optional<int64_t> Default;
    // Whether a design stores the value at all (empty: it does).
    std::function<bool(TObject&)> Stored;
    // A value property's key in the object's property bag (MakeValueProp); empty for others.
    std::shared_ptr<const char> ValueKey;

    const TTypeInfo& PropType() const { return *Type; }
    TTypeKind Kind() const { return Type->Kind; }
    bool Writable() const { return static_cast<bool>(Set); }
};

struct TMethodInfo {
    std::string Name;
    const std::type_info* Signature = nullptr;   // the event type it fits
    void* Code = nullptr;                        // the trampoline
    void* (*Instance)(TObject* self) = nullptr;  // the instance pointer the trampoline takes
};

// The published members a class adds.
struct TTypeData {
    std::vector<TPropInfo> Properties;  // published, in declaration order
    // Declared but not published: descendants publish them by name (TPublisher::Republish).
    std::vector<TPropInfo> Declared;
    std::vector<TMethodInfo> Methods;
    // Creates an instance for the form reader; empty for classes not created by name.
    std::function<TObject*(TComponent* owner)> Create;
};

// The class's own members (nullptr for none).
const TTypeData* GetTypeData(const TClassInfo& cls);

// ---- property lookup and access --------------------------------------------------------

// The published properties of the class: the ancestors' first, each class's in its order.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& cls);
std::vector<const TPropInfo*> GetPropList(const TObject* obj);
// The published property of that name (letter case ignored), or nullptr.
const TPropInfo* GetPropInfo(const TClassInfo& cls, std::string_view name);
const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name);
bool IsPublishedProp(const TObject* obj, std::string_view name);
// The property or EPropertyError "Unknown property: '<name>'".
const TPropInfo& FindPropInfo(const TObject* obj, std::string_view name);

// Typed access. Each raises EPropertyError for an unknown name, EPropertyConvertError
// "Invalid property value" when the property is not of the kind asked for, and
// EPropertyError "Property is read-only: '<name>'" when writing a property without a
// setter.
int64_t GetOrdProp(TObject* obj, const TPropInfo& prop);
int64_t GetOrdProp(TObject* obj, std::string_view name);
void SetOrdProp(TObject* obj, const TPropInfo& prop, int64_t value);
void SetOrdProp(TObject* obj, std::string_view name, int64_t value);
std::string GetStrProp(TObject* obj, const TPropInfo& prop);
std::string GetStrProp(TObject* obj, std::string_view name);
void SetStrProp(TObject* obj, const TPropInfo& prop, const std::string& value);
void SetStrProp(TObject* obj, std::string_view name, const std::string& value);
double GetFloatProp(TObject* obj, const TPropInfo& prop);
double GetFloatProp(TObject* obj, std::string_view name);
void SetFloatProp(TObject* obj, const TPropInfo& prop, double value);
void SetFloatProp(TObject* obj, std::string_view name, double value);
TObject* GetObjectProp(TObject* obj, const TPropInfo& prop);
TObject* GetObjectProp(TObject* obj, std::string_view name);
// A value that is not of the property's class raises EPropertyConvertError.
void SetObjectProp(TObject* obj, const TPropInfo& prop, TObject* value);
void SetObjectProp(TObject* obj, std::string_view name, TObject* value);
TMethod GetMethodProp(TObject* obj, const TPropInfo& prop);
TMethod GetMethodProp(TObject* obj, std::string_view name);
// The caller vouches that the handler fits the event (BindMethodProp checks it).
void SetMethodProp(TObject* obj, const TPropInfo& prop, const TMethod& value);
void SetMethodProp(TObject* obj, std::string_view name, const TMethod& value);
// Binds the published method `methodName` of `instance` to the event property: raises
// EPropertyError "Method '<name>' not found" when the instance's class has no such
// method and EPropertyConvertError "Method '<name>' does not fit <event>" when its
// signature is not the event's.
void BindMethodProp(TObject* obj, const TPropInfo& prop, TObject* instance, std::string_view methodName);

// ---- enumerations and sets -----------------------------------------------------------------

// The value name, or "" outside the enumeration.
std::string GetEnumName(const TTypeInfo& type, int64_t value);
// The value of the name (letter case ignored), -1 when it is none.
int64_t GetEnumValue(const TTypeInfo& type, std::string_view name);
// "fsBold,fsItalic", with brackets "[fsBold,fsItalic]".
std::string SetToString(const TTypeInfo& setType, int64_t value, bool brackets = false);
// The inverse, brackets and blanks allowed; an unknown element raises
// EPropertyConvertError "Invalid property element: <name>".
int64_t StringToSet(const TTypeInfo& setType, std::string_view text);
// The name of an integer value (clBtnFace) when its type has one; false otherwise.
bool IntToIdent(const TTypeInfo& type, int64_t value, std::string& ident);
bool IdentToInt(const TTypeInfo& type, std::string_view ident, int64_t& value);

// Properties as text, one form per kind used for reading and writing alike: integers
// (and named constants, read), characters as themselves, enumerations as their value
// name, floats as the shortest text that reads back as the same value, strings, sets as "[a,b]", objects as their
// component name ("" for none), handlers as the published method's name of the
// handler's instance (written: Set raises for handlers).
std::string GetPropText(TObject* obj, const TPropInfo& prop);
void SetPropText(TObject* obj, const TPropInfo& prop, std::string_view text);

// ---- published methods ---------------------------------------------------------------------

const TMethodInfo* FindMethodInfo(const TClassInfo& cls, std::string_view name);
// The handler of `obj`'s published method of that name ({} when there is none).
TMethod MethodAddress(TObject* obj, std::string_view name);
// The name of the published method with that trampoline in the class or its ancestors, or "".
std::string MethodName(const TClassInfo& cls, const void* code);

// ---- classes created by name -----------------------------------------------------------------

// Makes the class known to FindClass and GetClass (classes whose type data have a factory).
// The platform's component classes are known from the start. Classes of a library must
// be unregistered before the library goes.
void RegisterClass(const TClassInfo& cls);
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
void UnRegisterClass(const TClassInfo& cls);
// The class of that name (letter case ignored), or nullptr.
const TClassInfo* GetClass(std::string_view name);
// The class or EClassNotFound "Class <name> not found".
const TClassInfo& FindClass(std::string_view name);
// Creates an instance of a class that has a factory: EClassNotFound otherwise.
TObject* CreateInstance(const TClassInfo& cls, TComponent* owner);

// ---- building the tables -----------------------------------------------------------------------

namespace detail {
template <class T>
struct MemberFunction;
template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...)> {
    using Class = C;
    using Signature = R(A...);
};
template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...) const> {
    using Class = C;
    using Signature = R(A...);
};
template <class T>
struct IsEvent : std::false_type {};
template <class Sig>
struct IsEvent<Event<Sig>> : std::true_type {};

[[noreturn]] void BadPublish(const std::string& what);
[[noreturn]] void InvalidValue();
template <class T>
T* CastObject(TObject* value) {
    if (!value) return nullptr;
    if (auto* t = dynamic_cast<T*>(value)) return t;
    InvalidValue();
}
std::shared_ptr<const TTypeInfo> Share(const TTypeInfo& type);  // a static type, not owned
}  // namespace detail

// A property whose value the object keeps as plain data in its property bag
// (TPropertyBag, below), for a value
// a design carries that the class does not act on (or a class known only from data).
// Ordinal kinds start at `defaultValue` (also their stored default); strings empty;
// floats 0; objects: a reference (nullptr; forgotten when the component goes) unless the
// type's class has a factory and is no component, which makes an owned part (a TStrings,
// a TFont) per object, made on first use; events empty.
// `key` gives a copy with another default the same value (DefaultOf).
TPropInfo MakeValueProp(std::string name, std::shared_ptr<const TTypeInfo> type, int64_t defaultValue = 0,
                        std::shared_ptr<const char> key = nullptr);
// The type of an object property: `cls`.
std::shared_ptr<const TTypeInfo> ClassTypeInfo(const TClassInfo& cls);

// Non-template parts of the builder.
void CheckPropertyKind(const TClassInfo& cls, const TPropInfo& p);
void SortProperties(std::vector<TPropInfo>& props, const std::vector<std::string>& first);
const TPropInfo& FindDeclaredProp(const TClassInfo& cls, std::string_view name);

// Builds a class's table: `static const TTypeData data = TPublisher<TButton>(info)
// .Property("ModalResult", IntegerTypeInfo(), &TButton::ModalResult, &TButton::SetModalResult)
// .Event("OnClick", &TButton::OnClick).Creatable().Build();`
//
// A getter is a member function or a callable taking C&; it answers an integral, enum,
// bool or char value (ordinal kinds), a floating value, a string, an object pointer, or a
// reference to a persistent part (Font, Items). A setter takes C& and that value (a
// part by const reference); nullptr for a read-only property.
template <class C>
class TPublisher {
public:
    explicit TPublisher(const TClassInfo& cls) : cls_(cls) {}

    template <class G, class S>
    TPublisher& Property(std::string name, const TTypeInfo& type, G getter, S setter,
                         std::optional<int64_t> defaultValue = std::nullopt) {
        return Add(MakeProp(std::move(name), detail::Share(type), getter, setter, defaultValue), false);
    }
    // A property whose type is made for it (a class type, an event type).
    template <class G, class S>
    TPropInfo MakeProp(std::string name, std::shared_ptr<const TTypeInfo> type, G getter, S setter,
                       std::optional<int64_t> defaultValue) {
        using R = std::invoke_result_t<G, C&>;
        using V = std::remove_cvref_t<R>;
        TPropInfo p;
        p.Name = std::move(name);
        p.Type = std::move(type);
        p.Default = defaultValue;
        p.Get = [getter](TObject& o) -> TPropValue {
            C& c = static_cast<C&>(o);
            if constexpr (std::is_same_v<V, std::string>)
                return std::string(std::invoke(getter, c));
            else if constexpr (std::is_floating_point_v<V>)
                return static_cast<double>(std::invoke(getter, c));
            else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
                return static_cast<int64_t>(std::invoke(getter, c));
            else if constexpr (std::is_pointer_v<V>)
                return static_cast<TObject*>(std::invoke(getter, c));
            else if constexpr (std::is_reference_v<R>)
                return static_cast<TObject*>(const_cast<V*>(&std::invoke(getter, c)));
            else
                static_assert(sizeof(V) == 0, "unsupported property type");
        };
        if constexpr (!std::is_null_pointer_v<S>) {
            p.Set = [setter](TObject& o, const TPropValue& v) {
                C& c = static_cast<C&>(o);
                if constexpr (std::is_same_v<V, std::string>)
                    std::invoke(setter, c, std::get<std::string>(v));
                else if constexpr (std::is_floating_point_v<V>)
                    std::invoke(setter, c, static_cast<V>(std::get<double>(v)));
                else if constexpr (std::is_same_v<V, bool>)
                    std::invoke(setter, c, std::get<int64_t>(v) != 0);
                else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
                    std::invoke(setter, c, static_cast<V>(std::get<int64_t>(v)));
                else if constexpr (std::is_pointer_v<V>)
                    std::invoke(setter, c, detail::CastObject<std::remove_pointer_t<V>>(std::get<TObject*>(v)));
                else {
                    auto* part = detail::CastObject<V>(std::get<TObject*>(v));
                    if (!part) detail::InvalidValue();
                    std::invoke(setter, c, static_cast<const V&>(*part));
                }
            };
        }
        CheckKind(p);
        return p;
    }
    // An object property; its type is the class of the value.
    template <class G, class S>
    TPublisher& Object(std::string name, const TClassInfo& valueClass, G getter, S setter, bool declared = false) {
        auto type = std::make_shared<TTypeInfo>();
        type->Kind = tkClass;
        type->Name = valueClass.Name;
        type->ClassType = &valueClass;
        return Add(MakeProp(std::move(name), std::move(type), getter, setter, std::nullopt), declared);
    }
    template <class G, class S>
    TPublisher& DeclareObject(std::string name, const TClassInfo& valueClass, G getter, S setter) {
        return Object(std::move(name), valueClass, getter, setter, true);
    }
    template <class Sig, class B>
    TPublisher& DeclareEvent(std::string name, rtl::Event<Sig> B::*member, std::string typeName = "TMethod") {
        return Event(std::move(name), member, std::move(typeName), true);
    }
    // An event held in a data member of type Event<...>.
    template <class Sig, class B>
    TPublisher& Event(std::string name, rtl::Event<Sig> B::*member, std::string typeName = "TMethod",
                      bool declared = false) {
        using E = rtl::Event<Sig>;
        TPropInfo p;
        p.Name = std::move(name);
        p.Type = std::make_shared<TTypeInfo>(MakeEventType<E>(std::move(typeName)));
        p.Get = [member](TObject& o) -> TPropValue {
            const E& e = static_cast<C&>(o).*member;
            return TMethod{reinterpret_cast<void*>(e.Routine()), e.Instance()};
        };
        p.Set = [member](TObject& o, const TPropValue& v) {
            const TMethod& m = std::get<TMethod>(v);
            static_cast<C&>(o).*member =
                m.Code ? E::FromParts(m.Data, reinterpret_cast<typename E::Trampoline>(m.Code)) : E();
        };
        return Add(std::move(p), declared);
    }
    // Publishes a property that an ancestor declared (or published) under that name.
    TPublisher& Republish(std::initializer_list<const char*> names);
    // Declares a property without publishing it; descendants publish it by name.
    template <class G, class S>
    TPublisher& Declare(std::string name, const TTypeInfo& type, G getter, S setter,
                        std::optional<int64_t> defaultValue = std::nullopt) {
        return Add(MakeProp(std::move(name), detail::Share(type), getter, setter, defaultValue), true);
    }
    TPublisher& Declare(TPropInfo prop) { return Add(std::move(prop), true); }
    // Value properties (MakeValueProp): published, or declared for descendants.
    TPublisher& Value(std::string name, const TTypeInfo& type, int64_t defaultValue = 0, bool declared = false) {
        return Add(MakeValueProp(std::move(name), detail::Share(type), defaultValue), declared);
    }
    TPublisher& DeclareValue(std::string name, const TTypeInfo& type, int64_t defaultValue = 0) {
        return Value(std::move(name), type, defaultValue, true);
    }
    TPublisher& ValueObject(std::string name, const TClassInfo& valueClass, bool declared = false) {
        return Add(MakeValueProp(std::move(name), ClassTypeInfo(valueClass)), declared);
    }
    TPublisher& DeclareValueObject(std::string name, const TClassInfo& valueClass) {
        return ValueObject(std::move(name), valueClass, true);
    }
    // An event the class does not raise; its handler is kept (a design's binding).
    template <class E>
    TPublisher& ValueEvent(std::string name, std::string typeName, bool declared = false) {
        return Add(MakeValueProp(std::move(name), std::make_shared<TTypeInfo>(MakeEventType<E>(std::move(typeName)))),
                   declared);
    }
    template <class E>
    TPublisher& DeclareValueEvent(std::string name, std::string typeName) {
        return ValueEvent<E>(std::move(name), std::move(typeName), true);
    }
    TPublisher& Publish(TPropInfo prop) { return Add(std::move(prop), false); }
    // The last property added is stored only when `stored` says so.
    TPublisher& StoredIf(std::function<bool(C&)> stored) {
        last_->Stored = [stored](TObject& o) { return stored(static_cast<C&>(o)); };
        return *this;
    }
    // The class's own published properties named so take that stored default (a value
    // property also starts at it).
    TPublisher& DefaultOf(std::initializer_list<const char*> names, int64_t value) {
        for (const char* n : names) {
            TPropInfo& p = Own(n);
            if (p.ValueKey) {
                auto stored = p.Stored;
                p = MakeValueProp(p.Name, p.Type, value, p.ValueKey);
                p.Stored = stored;
            }
            p.Default = value;
        }
        return *this;
    }
    // ... are stored only when `stored` says so.
    TPublisher& StoredIf(std::initializer_list<const char*> names, std::function<bool(C&)> stored) {
        for (const char* n : names) Own(n).Stored = [stored](TObject& o) { return stored(static_cast<C&>(o)); };
        return *this;
    }
    // Orders the own published properties as the class library lists them: the names in
    // `first` in their order, then the other properties alphabetically, then the events
    // alphabetically.
    TPublisher& Sorted(std::initializer_list<const char*> first = {}) {
        SortProperties(data_.Properties, std::vector<std::string>(first.begin(), first.end()));
        last_ = nullptr;
        return *this;
    }
    // A published handler: `.Method<&TFormConfig::btnOKClick>("btnOKClick")`.
    template <auto M>
    TPublisher& Method(std::string name) {
        using Info = detail::MemberFunction<decltype(M)>;
        using E = rtl::Event<typename Info::Signature>;
        TMethodInfo m;
        m.Name = std::move(name);
        m.Signature = &typeid(E);
        m.Code = reinterpret_cast<void*>(E::template Bind<M>(static_cast<typename Info::Class*>(nullptr)).Routine());
        m.Instance = [](TObject* self) -> void* {
            return static_cast<void*>(static_cast<typename Info::Class*>(static_cast<C*>(self)));
        };
        data_.Methods.push_back(std::move(m));
        return *this;
    }
    // Components created by name with `new C(owner)`.
    TPublisher& Creatable() {
        if constexpr (std::is_constructible_v<C, TComponent*>)
            data_.Create = [](TComponent* owner) -> TObject* { return new C(owner); };
        else if constexpr (std::is_default_constructible_v<C>)
            data_.Create = [](TComponent*) -> TObject* { return new C(); };
        return *this;
    }
    TTypeData Build() { return std::move(data_); }

private:
    TPublisher& Add(TPropInfo p, bool declared) {
        auto& list = declared ? data_.Declared : data_.Properties;
        list.push_back(std::move(p));
        last_ = &list.back();
        return *this;
    }
    void CheckKind(const TPropInfo& p) const;
    TPropInfo& Own(std::string_view name) {
        for (TPropInfo& p : data_.Properties)
            if (SameText(p.Name, name)) return p;
        detail::BadPublish(cls_.Name + " publishes no " + std::string(name));
    }

    const TClassInfo& cls_;
    TTypeData data_;
    TPropInfo* last_ = nullptr;
};

template <class C>
void TPublisher<C>::CheckKind(const TPropInfo& p) const {
    CheckPropertyKind(cls_, p);
}

template <class C>
TPublisher<C>& TPublisher<C>::Republish(std::initializer_list<const char*> names) {
    for (const char* n : names) Add(FindDeclaredProp(*cls_.Parent, n), false);
    return *this;
}

// ---- values kept as data ---------------------------------------------------------------

// The values an object keeps for its value properties (TPersistent::PropertyBag).
class TPropertyBag {
public:
    TPropertyBag();
    ~TPropertyBag();
    TPropertyBag(const TPropertyBag&) = delete;
    TPropertyBag& operator=(const TPropertyBag&) = delete;
    // The value of the property with that key; empty until first read or written.
    std::optional<TPropValue>& Value(const void* key);
    // Object references to a component that goes become nullptr.
    void Forget(const TComponent* component);
    // The bag owns the part from now on (it goes with the object).
    TObject* Own(TObject* part);

private:
    std::map<const void*, std::optional<TPropValue>> values_;
    std::vector<std::unique_ptr<TObject>> parts_;
};

// A class described at run time: a name, a parent class (native or dynamic) and
// value properties declared by kind, whose values live in each instance's property bag.
// Instances are native objects of the nearest native ancestor among TComponent,
// TControl, TWinControl and TCustomControl, answering the dynamic class as their class.
class TDynamicClass {
public:
    TDynamicClass(std::string name, const TClassInfo& parent);
    ~TDynamicClass();
    TDynamicClass(const TDynamicClass&) = delete;
    TDynamicClass& operator=(const TDynamicClass&) = delete;

    const TClassInfo& ClassInfo() const { return info_; }
    const std::string& Name() const { return info_.Name; }
    // Publishes (or, for descendants to publish, declares) a value property (MakeValueProp).
    void AddProperty(const std::string& name, std::shared_ptr<const TTypeInfo> type, int64_t defaultValue = 0,
                     bool declared = false);
    void AddProperty(const std::string& name, const TTypeInfo& type, int64_t defaultValue = 0);
    // Publishes a property an ancestor publishes or declares, as it is or with another
    // stored default (an ordinal; a value property also starts at it). Raises
    // std::logic_error when no ancestor has it.
    void Republish(const std::string& name, std::optional<int64_t> defaultValue = std::nullopt);
    // The property an ancestor publishes or declares under that name, or nullptr.
    const TPropInfo* Inherited(std::string_view name) const;
    int PropertyCount() const { return static_cast<int>(data_.Properties.size()); }

private:
    static const TTypeData* Published(const TClassInfo& self);
    TObject* Create(TComponent* owner) const;

    struct TInfo : TClassInfo {
        const TDynamicClass* Owner;
    } info_;
    TTypeData data_;
};

}  // namespace rtl
