// What the editor and project tests share: a temporary folder with files, and a headless
// IDE on an in-memory settings store.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

// Gives editor and project tests real files on disk and an IDE to open them in. A test writes
// bytes into a temporary folder, opens the file through the IDE's modules, works on the source
// editor and can read the file back. The folder and its contents vanish with the fixture, after
// the IDE.
class TTempFolder {
public:
    TTempFolder() {
        std::string pattern = (fs::temp_directory_path() / "fh-editors-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TTempFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        fs::path p = fs::path(path_) / name;
        // Lets a name contain subfolders.
        fs::create_directories(p.parent_path());
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // its path is handed out.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(fs::path(path_) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

class EditorsTest : public ::testing::Test {
protected:
    EditorsTest() : ide_(std::make_unique<headless::THeadlessIDE>(store_)) {}
    headless::TModuleServices& Modules() { return ide_->Modules(); }
    // Opens a file written to the temporary folder; answers its source editor.
    headless::TSourceEditor& OpenText(const std::string& name, const std::string& bytes) {
        rtl::IPtr<headless::TModule> m = Modules().Open(folder_.Write(name, bytes));
        EXPECT_TRUE(m);
        return *m->SourceEditor();
    }

    // Must stay before ide_, whose construction uses it.
    vcl::TMemoryRegistryStore store_;
    TTempFolder folder_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
};
