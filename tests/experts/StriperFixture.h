// What the comment striper's suites share: the headless IDE with the add-in's controls
// registered, a comment striper held as the expert list holds it, a scripted UI driver and
// a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "experts/source/FHCommentStriper.h"
#include "framework/controls/FHControls.h"
#include "headless/HeadlessIDE.h"
#include "ide/IDEServices.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

class StriperFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fh::FHControlsInitialization();  // the dialog's design holds the add-in's controls
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        striper_ = new fh::TFHCommentStriper();
        ref_ = rtl::IPtr<fh::IFHEWizard>(striper_);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("strip_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        vcl::SetUIDriver(&ui_);
    }
    void TearDown() override {
        vcl::SetUIDriver(nullptr);
        ref_ = nullptr;
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
        std::filesystem::remove_all(dir_);
        fh::FHControlsFinalization();
    }

    vcl::TMemoryRegistryStore store_;
    vcl::TRecordingUIDriver ui_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    fh::TFHCommentStriper* striper_ = nullptr;
    rtl::IPtr<fh::IFHEWizard> ref_;
    std::filesystem::path dir_;
};
