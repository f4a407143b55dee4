// The notifiers one object of the IDE holds: added with the index that removing takes;
// removed ones, and all of them when the object goes, hear Destroyed and are dropped.
// A notification that raises ends that notifier's part only: the IDE reports the error
// (the application's exception handling) and goes on with the others.
#pragma once

#include <exception>
#include <vector>

#include "platform/Forms.h"
#include "platform/System.h"

namespace headless {

// Reports an exception that left a notifier (call inside a catch block).
inline void ReportNotifierError() {
    if (vcl::Application) vcl::Application->HandleException(nullptr);
}

template <class T>
class TNotifierList {
public:
    int Add(const rtl::IPtr<T>& notifier) {
        if (!notifier) return -1;
        items_.push_back(notifier);
        return static_cast<int>(items_.size()) - 1;
    }
    void Remove(int index) {
        if (index < 0 || index >= static_cast<int>(items_.size()) || !items_[index]) return;
        rtl::IPtr<T> n = std::move(items_[index]);
        items_[index] = nullptr;
        Call(n, [](T& t) { t.Destroyed(); });
    }
    // Every notifier hears Destroyed and is dropped, the newest first.
    void DestroyAll() {
        for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) Remove(i);
        items_.clear();
    }
    // Runs `f` on each notifier registered when the call starts, in order.
    template <class F>
    void ForEach(F&& f) {
        std::vector<rtl::IPtr<T>> now;
        for (const auto& n : items_)
            if (n) now.push_back(n);
        for (const auto& n : now) Call(n, f);
    }
    int Count() const {
        int c = 0;
        for (const auto& n : items_) c += n ? 1 : 0;
        return c;
    }

private:
    template <class F>
    static void Call(const rtl::IPtr<T>& n, F&& f) {
        try {
            f(*n);
        } catch (...) {
            ReportNotifierError();
        }
    }
    std::vector<rtl::IPtr<T>> items_;
};

}  // namespace headless
