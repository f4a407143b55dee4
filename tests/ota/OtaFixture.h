// The IDE helpers in this process, with the headless IDE as their host, plus a small
// services object of the test's own for what the headless IDE always has (modules with
// file editors, every service).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/HeadlessIDE.h"
#include "headless/modules/EditView.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "ide/IDEServices.h"
#include "platform/Registry.h"

namespace otatest {

inline std::string DataFile(const std::string& name) { return std::string(FH_TEST_DATA) + "/ota/" + name; }

// Runs `f` and answers the message of the exception it raised ("" when none).
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return {};
}

// The assertion `f` fails: its message and unit.
template <class F>
std::pair<std::string, std::string> AssertionOf(F&& f) {
    try {
        f();
    } catch (const rtl::EAssertionFailed& e) {
        return {e.AssertMessage(), e.Unit()};
    }
    return {"<no assertion>", ""};
}

// The headless IDE as the services object of the helpers.
class HeadlessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
    }
    void TearDown() override {
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
        std::error_code ignored;
        if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_, ignored);
    }

    headless::TModuleServices& Modules() { return ide_->Modules(); }
    rtl::IPtr<headless::TModule> Open(const std::string& path) { return Modules().Open(path); }
    rtl::IPtr<ota::IOTASourceEditor> SourceOf(const rtl::IPtr<headless::TModule>& module) {
        return rtl::IPtr<ota::IOTASourceEditor>(module->SourceEditor());
    }
    static headless::TEditView* Headless(const rtl::IPtr<ota::IOTAEditView>& view) {
        return dynamic_cast<headless::TEditView*>(view.get());
    }

    // A file of the test's own in a folder that goes with the test.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        if (tempDir_.empty()) {
            tempDir_ = std::filesystem::path(::testing::TempDir()) /
                       ("ota_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
            std::filesystem::create_directories(tempDir_);
        }
        std::string path = (tempDir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // `count` lines "line 1" ... with CR LF line ends.
    static std::string Lines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
        return text;
    }

    vcl::TMemoryRegistryStore store_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    std::filesystem::path tempDir_;
};

// An editor that is neither a source nor a form editor (a file the add-in cannot use).
class TPlainEditor : public rtl::TInterfacedObject, public virtual ota::IOTAEditor {
public:
    std::string GetFileName() override { return "/ota/Plain.txt"; }
    rtl::IPtr<ota::IOTAModule> GetModule() override { return nullptr; }
    void MarkModified() override {}
    void Show() override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAEditor>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }
};

// A module whose file editors the test sets (nil stands for a file that did not load).
class TFakeModule : public rtl::TInterfacedObject, public virtual ota::IOTAModule {
public:
    explicit TFakeModule(std::vector<rtl::IPtr<ota::IOTAEditor>> editors) : editors_(std::move(editors)) {}
    std::string GetFileName() override { return "/ota/Fake.pas"; }
    int GetModuleFileCount() override { return static_cast<int>(editors_.size()); }
    rtl::IPtr<ota::IOTAEditor> GetModuleFileEditor(int index) override { return editors_.at(index); }
    int AddNotifier(const rtl::IPtr<ota::IOTAModuleNotifier>&) override { return -1; }
    void RemoveNotifier(int) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAModule>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    std::vector<rtl::IPtr<ota::IOTAEditor>> editors_;
};

// A services object that offers module services with one current module (or none) and
// package services, or nothing at all.
class TFakeServices : public rtl::TInterfacedObject,
                      public virtual ota::IBorlandIDEServices,
                      public virtual ota::IOTAModuleServices,
                      public virtual ota::IOTAPackageServices {
public:
    bool OfferServices = true;
    rtl::IPtr<ota::IOTAModule> Current;
    std::vector<std::vector<std::string>> Packages;  // component names per package

    // IOTAModuleServices
    rtl::IPtr<ota::IOTAModule> CurrentModule() override { return Current; }
    rtl::IPtr<ota::IOTAModule> FindModule(const std::string&) override { return nullptr; }
    int GetModuleCount() override { return Current ? 1 : 0; }
    rtl::IPtr<ota::IOTAModule> GetModule(int index) override { return index == 0 ? Current : nullptr; }
    // IOTAPackageServices
    int GetPackageCount() override { return static_cast<int>(Packages.size()); }
    int GetComponentCount(int p) override { return static_cast<int>(Packages.at(p).size()); }
    std::string GetComponentName(int p, int c) override { return Packages.at(p).at(c); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        if (rtl::QueryAs<ota::IBorlandIDEServices>(this, iid, obj)) return true;
        if (OfferServices && rtl::QueryAs<ota::IOTAModuleServices, ota::IOTAPackageServices>(this, iid, obj))
            return true;
        return rtl::TInterfacedObject::GetInterface(iid, obj);
    }
};

// Sets a services object of the test's own for the helpers.
class FakeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        services_ = rtl::IPtr<TFakeServices>(new TFakeServices());
        fh::BorlandIDEServices = rtl::IPtr<ota::IBorlandIDEServices>(services_.get());
    }
    void TearDown() override {
        fh::BorlandIDEServices = nullptr;
        services_ = nullptr;
    }
    void SetCurrent(std::vector<rtl::IPtr<ota::IOTAEditor>> editors) {
        services_->Current = rtl::IPtr<ota::IOTAModule>(new TFakeModule(std::move(editors)));
    }

    rtl::IPtr<TFakeServices> services_;
};

}  // namespace otatest
