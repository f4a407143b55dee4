// The settings store of one run: the user's store, with some of the add-in's keys or
// values served from memory instead (a prefix table given for the run, the striper's
// folder scope). What the add-in writes to them stays in memory; everything else reads
// and writes the user's store.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace app {

class TOverlayStore : public vcl::TRegistryStore {
public:
    explicit TOverlayStore(vcl::TRegistryStore& base) : base_(base) {}

    // The section below the add-in's root ("PrefixExpert\Prefixes") served from memory as
    // a whole, holding these values (a string each) in this order.
    void HoldKey(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);
    // One value of a section served from memory.
    void HoldValue(const std::string& section, const std::string& name, const vcl::TRegValue& value);
    // The value of the section read and written in the user's store again.
    void Release(const std::string& section, const std::string& name);

    bool KeyExists(vcl::HKEY root, const std::string& key) override;
    void CreateKey(vcl::HKEY root, const std::string& key) override;
    bool DeleteKey(vcl::HKEY root, const std::string& key) override;
    std::vector<std::string> GetKeyNames(vcl::HKEY root, const std::string& key) override;
    std::vector<std::string> GetValueNames(vcl::HKEY root, const std::string& key) override;
    std::optional<vcl::TRegValue> ReadValue(vcl::HKEY root, const std::string& key, const std::string& name) override;
    void WriteValue(vcl::HKEY root, const std::string& key, const std::string& name,
                    const vcl::TRegValue& value) override;
    bool DeleteValue(vcl::HKEY root, const std::string& key, const std::string& name) override;
    void Batch(const std::function<void()>& changes) override { base_.Batch(changes); }

private:
    struct THeld {
        std::string Tail;  // "\FERNHOLD\<SECTION>", upper case
        bool WholeKey = false;
        std::vector<std::pair<std::string, vcl::TRegValue>> Values;
        std::vector<std::pair<std::string, vcl::TRegValue>>::iterator Find(const std::string& name);
    };
    THeld* Held(const std::string& key);
    THeld& Hold(const std::string& section);

    vcl::TRegistryStore& base_;
    std::vector<THeld> held_;
};

}  // namespace app
