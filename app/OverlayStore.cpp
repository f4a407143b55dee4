/*
 * Answers registry calls from memory for the held sections and passes the rest to the user's
 * store. Hold finds or adds a section when the run sets one up; Held finds the section for a full
 * key when the registry methods are called. A section is held either as a whole, so that the
 * user's store is not consulted for its values, or value by value, so that names it does not hold
 * go through to base_.
 */
#include "app/OverlayStore.h"

#include <algorithm>

#include "platform/SysUtils.h"

namespace app {

std::vector<std::pair<std::string, vcl::TRegValue>>::iterator TOverlayStore::THeld::Find(const std::string& name) {
    return std::find_if(Values.begin(), Values.end(), [&](const auto& v) { return rtl::SameText(v.first, name); });
}

// The reference points into held_, so it is good only until another section is added; callers use
// it at once.
TOverlayStore::THeld& TOverlayStore::Hold(const std::string& section) {
    const std::string tail = "\\FERNHOLD\\" + rtl::UpperCase(section);
    for (THeld& h : held_)
        if (h.Tail == tail) return h;
    held_.push_back({tail, false, {}});
    return held_.back();
}

// Compares only the end of the key, in upper case and without trailing backslashes, so the root
// and the path above the add-in do not matter. "\Software\Fernhold\PrefixExpert\Prefixes\" matches
// the 31-character tail "\FERNHOLD\PREFIXEXPERT\PREFIXES". A subkey of a held section does not end
// in the tail and goes to base_.
TOverlayStore::THeld* TOverlayStore::Held(const std::string& key) {
    std::string k = rtl::UpperCase(key);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    for (THeld& h : held_)
        if (k.size() >= h.Tail.size() && k.compare(k.size() - h.Tail.size(), h.Tail.size(), h.Tail) == 0) return &h;
    return nullptr;
}

void TOverlayStore::HoldKey(const std::string& section,
                            const std::vector<std::pair<std::string, std::string>>& values) {
    THeld& h = Hold(section);
    h.WholeKey = true;
    // A second call for the same section replaces the earlier table instead of adding to it.
    h.Values.clear();
    for (const auto& [name, text] : values) h.Values.emplace_back(name, vcl::TRegValue::String(text));
}

void TOverlayStore::HoldValue(const std::string& section, const std::string& name, const vcl::TRegValue& value) {
    THeld& h = Hold(section);
    if (auto it = h.Find(name); it != h.Values.end())
        it->second = value;
    else
        h.Values.emplace_back(name, value);
}

void TOverlayStore::Release(const std::string& section, const std::string& name) {
    THeld& h = Hold(section);
    if (auto it = h.Find(name); it != h.Values.end()) h.Values.erase(it);
}

bool TOverlayStore::KeyExists(vcl::HKEY root, const std::string& key) {
    THeld* h = Held(key);
    // A section held by value exists as soon as it holds one, even if the user's store lacks the
    // key.
    return (h && (h->WholeKey || !h->Values.empty())) || base_.KeyExists(root, key);
}

void TOverlayStore::CreateKey(vcl::HKEY root, const std::string& key) {
    THeld* h = Held(key);
    if (!h || !h->WholeKey) base_.CreateKey(root, key);
}

bool TOverlayStore::DeleteKey(vcl::HKEY root, const std::string& key) {
    THeld* h = Held(key);
    if (!h || !h->WholeKey) return base_.DeleteKey(root, key);
    // WholeKey stays set, so later reads find the section empty instead of showing the user's
    // values again.
    h->Values.clear();
    return true;
}

std::vector<std::string> TOverlayStore::GetKeyNames(vcl::HKEY root, const std::string& key) {
    THeld* h = Held(key);
    return h && h->WholeKey ? std::vector<std::string>{} : base_.GetKeyNames(root, key);
}

// The user's names come first, then the held ones not among them, compared without case: A and B
// in the store with b and C held give A, B, C.
std::vector<std::string> TOverlayStore::GetValueNames(vcl::HKEY root, const std::string& key) {
    THeld* h = Held(key);
    if (!h) return base_.GetValueNames(root, key);
    std::vector<std::string> names;
    if (!h->WholeKey) names = base_.GetValueNames(root, key);
    for (const auto& v : h->Values)
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, v.first); }))
            names.push_back(v.first);
    return names;
}

std::optional<vcl::TRegValue> TOverlayStore::ReadValue(vcl::HKEY root, const std::string& key,
                                                       const std::string& name) {
    THeld* h = Held(key);
    if (!h) return base_.ReadValue(root, key, name);
    // A held value wins over the user's value of the same name.
    if (auto it = h->Find(name); it != h->Values.end()) return it->second;
    return h->WholeKey ? std::nullopt : base_.ReadValue(root, key, name);
}

void TOverlayStore::WriteValue(vcl::HKEY root, const std::string& key, const std::string& name,
                               const vcl::TRegValue& value) {
    THeld* h = Held(key);
    // Without a held section the iterator is only a placeholder; the test of h below comes first,
    // so it is never compared.
    auto it = h ? h->Find(name) : std::vector<std::pair<std::string, vcl::TRegValue>>::iterator{};
    // In a section held by value, only the names already held are written to memory; a whole
    // section also takes new names.
    if (!h || (!h->WholeKey && it == h->Values.end())) return base_.WriteValue(root, key, name, value);
    if (it == h->Values.end())
        h->Values.emplace_back(name, value);
    else
        it->second = value;
}

bool TOverlayStore::DeleteValue(vcl::HKEY root, const std::string& key, const std::string& name) {
    THeld* h = Held(key);
    auto it = h ? h->Find(name) : std::vector<std::pair<std::string, vcl::TRegValue>>::iterator{};
    if (!h || (!h->WholeKey && it == h->Values.end())) return base_.DeleteValue(root, key, name);
    // Reached only for a whole section without that name; the user's store is not asked.
    if (it == h->Values.end()) return false;
    h->Values.erase(it);
    return true;
}

}  // namespace app
