// System: the language runtime's base types shared by the add-in and its host.
//
// GUIDs, the counted-interface model (IInterface, IPtr, Supports), TObject with
// its class information, and TInterfacedObject. Interfaces derive virtually from
// IInterface, so an object that implements several interfaces has exactly one
// reference count and one QueryInterface, reached from any of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace rtl {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// A GUID as the IDE writes it: "{B75C0CE0-EEA6-11D1-9504-00608CCBF153}".
struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {};

    // Parses the braced text form at compile time; a malformed text does not compile.
    static consteval TGUID Parse(std::string_view s) {
        if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
            s[24] != '-')
            throw "malformed GUID text";
        TGUID g;
        g.D1 = static_cast<uint32_t>(Hex(s, 1, 8));
        g.D2 = static_cast<uint16_t>(Hex(s, 10, 4));
        g.D3 = static_cast<uint16_t>(Hex(s, 15, 4));
        g.D4[0] = static_cast<uint8_t>(Hex(s, 20, 2));
        g.D4[1] = static_cast<uint8_t>(Hex(s, 22, 2));
        for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(Hex(s, 25 + 2 * i, 2));
        return g;
    }

    std::string ToString() const;  // braced, upper-case hex

    friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
        if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.D4[i] != b.D4[i]) return false;
        return true;
    }

private:
    static consteval uint64_t Hex(std::string_view s, size_t at, size_t n) {
        uint64_t v = 0;
        for (size_t i = at; i < at + n; ++i) {
            char c = s[i];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) throw "malformed GUID text";
            v = v * 16 + static_cast<uint64_t>(d);
        }
        return v;
    }
};

// The root of every interface. Each interface type carries its identifier as
// `static constexpr TGUID IID`.
struct IInterface {
    static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    ~IInterface() = default;
};

// A counted interface reference, as an interface variable holds one: copying adds a
// reference, destruction and reassignment release it.
template <class T>
class IPtr {
public:
    IPtr() noexcept = default;
    IPtr(std::nullptr_t) noexcept {}
    IPtr(T* p) noexcept : p_(p) {
        if (p_) p_->_AddRef();
    }
    IPtr(const IPtr& o) noexcept : IPtr(o.p_) {}
    IPtr(IPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    requires std::is_convertible_v<U*, T*> IPtr(const IPtr<U>& o)
    noexcept : IPtr(static_cast<T*>(o.get())) {}
    ~IPtr() { reset(); }

    IPtr& operator=(const IPtr& o) noexcept {
        IPtr(o).swap(*this);
        return *this;
    }
    IPtr& operator=(IPtr&& o) noexcept {
        IPtr(std::move(o)).swap(*this);
        return *this;
    }
    IPtr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    void reset() noexcept {
        T* p = p_;
        p_ = nullptr;
        if (p) p->_Release();
    }
    // Takes over a reference that the caller already owns (as QueryInterface hands out).
    static IPtr Adopt(T* p) noexcept {
        IPtr r;
        r.p_ = p;
        return r;
    }
    void swap(IPtr& o) noexcept { std::swap(p_, o.p_); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const IPtr& a, const IPtr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const IPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Asks an object for an interface; true and a counted reference in `out` when it has it.
template <class T>
bool Supports(IInterface* obj, IPtr<T>& out) {
    out = nullptr;
    if (!obj) return false;
    void* p = nullptr;
    if (obj->QueryInterface(T::IID, &p) != S_OK || !p) return false;
    out = IPtr<T>::Adopt(static_cast<T*>(p));
    return true;
}
template <class T, class U>
bool Supports(const IPtr<U>& obj, IPtr<T>& out) {
    return Supports<T>(obj.get(), out);
}
template <class T>
bool Supports(IInterface* obj) {
    IPtr<T> tmp;
    return Supports<T>(obj, tmp);
}

class TObject;
struct TTypeData;

// Class information: the class name, its parent and the class's own published
// members (TypInfo.h: properties, handlers and, for classes created by name, a
// factory). Native classes describe themselves with one static instance each
// (FH_CLASSINFO, or FH_PUBLISHED for a class with published members); classes known
// only from data are described at run time (TDynamicClass).
struct TClassInfo {
    std::string Name;
    const TClassInfo* Parent = nullptr;
    // The class's own published members, built on first use; nullptr for none.
    const TTypeData* (*Published)(const TClassInfo& self) = nullptr;

    bool InheritsFrom(const TClassInfo* other) const;
    bool InheritsFrom(std::string_view className) const;  // letter case ignored
};

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassType().Name; }
    bool InheritsFrom(std::string_view className) const { return ClassType().InheritsFrom(className); }
};

// Declares a class's class information inside its body: `FH_CLASSINFO(TMenuItem, TComponent)`.
#define FH_CLASSINFO(Class, ParentClass)                                          \
public:                                                                           \
    static const ::rtl::TClassInfo& StaticClass() {                               \
        static const ::rtl::TClassInfo info{#Class, &ParentClass::StaticClass()}; \
        return info;                                                              \
    }                                                                             \
    const ::rtl::TClassInfo& ClassType() const override { return StaticClass(); }

// The same for a class with published members of its own: the class defines
// `const rtl::TTypeData* Class::PublishedData(const rtl::TClassInfo&)` in its source,
// building the table with rtl::TPublisher (TypInfo.h).
#define FH_PUBLISHED(Class, ParentClass)                                                                 \
public:                                                                                                  \
    static const ::rtl::TClassInfo& StaticClass() {                                                      \
        static const ::rtl::TClassInfo info{#Class, &ParentClass::StaticClass(), &Class::PublishedData}; \
        return info;                                                                                     \
    }                                                                                                    \
    const ::rtl::TClassInfo& ClassType() const override { return StaticClass(); }                        \
    static const ::rtl::TTypeData* PublishedData(const ::rtl::TClassInfo&);

// Helper for QueryInterface implementations: `return QueryAs<IFoo, IBar>(this, iid, obj)`.
template <class... Intf, class Self>
bool QueryAs(Self* self, const TGUID& iid, void** obj) {
    bool found = false;
    ((!found && iid == Intf::IID ? (*obj = static_cast<Intf*>(self), found = true) : false), ...);
    if (found) self->_AddRef();
    return found;
}

// A reference-counted object: it lives while an interface reference to it exists.
// Derived classes add interfaces by overriding GetInterface.
class TInterfacedObject : public TObject, public virtual IInterface {
    FH_CLASSINFO(TInterfacedObject, TObject)
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) final;
    int32_t _AddRef() override;
    int32_t _Release() override;
    int32_t RefCount() const { return refCount_.load(); }

protected:
    // Answers the interfaces this class adds; call the base class for the rest.
    virtual bool GetInterface(const TGUID& iid, void** obj);

private:
    std::atomic<int32_t> refCount_{0};
};

}  // namespace rtl
