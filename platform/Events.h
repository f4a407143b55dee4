// Events: comparable method pointers.
//
// An event is (instance, routine), as the class library's method pointers are: it can
// be compared as a whole ("is this handler still ours?") and by routine alone ("is the
// idle handler still the radio box routine, of whichever box?"). std::function cannot
// be compared, so handlers are bound through a trampoline per member function.
#pragma once

#include <type_traits>
#include <utility>

namespace rtl {

template <class Sig>
class Event;

template <class R, class... A>
class Event<R(A...)> {
public:
    using Trampoline = R (*)(void*, A...);

    constexpr Event() noexcept = default;
    constexpr Event(std::nullptr_t) noexcept {}

    // Binds a member function: Event<void(TObject*)>::Bind<&TFoo::Click>(foo).
    template <auto Method, class C>
    static Event Bind(C* instance) noexcept {
        return Event(static_cast<void*>(instance), &MethodTrampoline<C, Method>);
    }
    // Binds a free function (no instance).
    template <auto Function>
    static Event Bind() noexcept {
        return Event(nullptr, &FunctionTrampoline<Function>);
    }
    // A handler made from an instance and a trampoline found elsewhere (published
    // handlers bound by name).
    static Event FromParts(void* instance, Trampoline routine) noexcept { return Event(instance, routine); }

    R operator()(A... args) const { return routine_(instance_, std::forward<A>(args)...); }
    explicit operator bool() const noexcept { return routine_ != nullptr; }

    void* Instance() const noexcept { return instance_; }
    Trampoline Routine() const noexcept { return routine_; }
    bool SameRoutine(const Event& other) const noexcept { return routine_ == other.routine_; }

    friend bool operator==(const Event& a, const Event& b) noexcept {
        return a.instance_ == b.instance_ && a.routine_ == b.routine_;
    }
    friend bool operator==(const Event& a, std::nullptr_t) noexcept { return !a.routine_; }

private:
    constexpr Event(void* instance, Trampoline routine) noexcept : instance_(instance), routine_(routine) {}

    template <class C, auto Method>
    static R MethodTrampoline(void* instance, A... args) {
        return (static_cast<C*>(instance)->*Method)(std::forward<A>(args)...);
    }
    template <auto Function>
    static R FunctionTrampoline(void*, A... args) {
        return Function(std::forward<A>(args)...);
    }

    void* instance_ = nullptr;
    Trampoline routine_ = nullptr;
};

class TObject;
// The class library's most common handler: procedure(Sender: TObject) of object.
using TNotifyEvent = Event<void(TObject*)>;

}  // namespace rtl
