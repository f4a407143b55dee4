// Modules, projects and project groups, their options, and the module services that
// list the open modules.
#pragma once

#include <string>

#include "ide/host/Editors.h"

namespace ota {

// An open file of the IDE with the editors of its parts: a unit (its source editor first,
// then the form editor when it has a form), a project or package (the project source), a
// project group. Projects and project groups are modules too: ask with rtl::Supports for
// IOTAProject or IOTAProjectGroup. GetFileName is the full path of the module's main file
// (the ".pas" of a unit with a form). GetModuleFileEditor gives nil for a file of the
// module that cannot be loaded (a missing form file). AddNotifier returns the index that
// RemoveNotifier takes, or -1 when the notifier is refused.
struct IOTAModule : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{B918B973-EEBB-4B64-ADDB-38EA33CBAE5E}");
    virtual std::string GetFileName() = 0;
    virtual int GetModuleFileCount() = 0;
    virtual IPtr<IOTAEditor> GetModuleFileEditor(int index) = 0;
    virtual int AddNotifier(const IPtr<IOTAModuleNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
};

// One entry of a project, open or not. GetFileName is its full path, empty for an entry
// without a file of its own. OpenModule gives the entry's module, opening the file in the
// editor when it is not open yet (the IDE notifiers hear ofnFileOpened as for any other
// opening); nil when it cannot be opened (it does not raise).
struct IOTAModuleInfo : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{E24AF594-1AD0-494B-BA3A-0AB6D2E22A17}");
    virtual std::string GetFileName() = 0;
    virtual IPtr<IOTAModule> OpenModule() = 0;
};

// A project's options, read and set by name as text, as its options file holds them
// ("OutputDir": the folder of the built program, empty for the project's folder;
// "RunParams": the run parameters). A Boolean reads as "-1" (on) or "0" (off), a number
// in decimal, an option that is not set as the empty text. A name the IDE does not know,
// and a text that does not convert to the option's type, raise rtl::Exception.
struct IOTAProjectOptions : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{B4B97989-43C6-411F-9D52-663C247CED20}");
    virtual std::string GetOptionValue(const std::string& name) = 0;
    virtual void SetOptionValue(const std::string& name, const std::string& value) = 0;
};

enum TOTACompileMode : int { cmOTAMake = 0, cmOTABuild = 1, cmOTACheck = 2, cmOTAMakeUnit = 3 };

// Brings a project up to date. GetShouldBuild is False only when the project is known
// to be up to date (the headless IDE answers True always and leaves that to the make of
// its compiler, which alone knows every file it reads). BuildProject compiles the project
// (make: what changed; build: everything; check: without linking; make unit: the unit in
// front) and returns whether it succeeded, the compiler's messages going to the IDE's
// message view; `wait` keeps the IDE's compile progress window open until the user
// closes it. A failed build returns False; it does not raise.
struct IOTAProjectBuilder : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{B62AD457-CF75-4109-BCD7-A5097B5D4643}");
    virtual bool GetShouldBuild() = 0;
    virtual bool BuildProject(TOTACompileMode compileMode, bool wait) = 0;
};

// A program or package project (its file name is the ".dpr" or ".dpk"). Its entries are
// the project's own source file first, then the files it lists, in their order.
// GetProjectOptions and GetProjectBuilder are never nil.
struct IOTAProject : virtual IOTAModule {
    static constexpr TGUID IID = TGUID::Parse("{3FFD081B-96DA-46D4-ACAC-1540BEA54864}");
    virtual int GetModuleCount() = 0;
    virtual IPtr<IOTAModuleInfo> GetModule(int index) = 0;
    virtual IPtr<IOTAProjectOptions> GetProjectOptions() = 0;
    virtual IPtr<IOTAProjectBuilder> GetProjectBuilder() = 0;
};

// A project group (".bpg") and its projects, in the group's order. GetActiveProject is
// nil only for a group without projects.
struct IOTAProjectGroup : virtual IOTAModule {
    static constexpr TGUID IID = TGUID::Parse("{71EF6AEF-B00A-4076-A1E6-C86A33A9F0C6}");
    virtual IPtr<IOTAProject> GetActiveProject() = 0;
    virtual int GetProjectCount() = 0;
    virtual IPtr<IOTAProject> GetProject(int index) = 0;
};

// The open modules. CurrentModule is the module of the file in front, nil when no file
// is open. FindModule finds the open module whose file name, or the file name of one of
// its editors, equals `fileName` over the whole path with letter case ignored; nil when
// there is none. The modules are listed in the order they were opened.
struct IOTAModuleServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{FDC72477-2746-4D02-9A7E-7E51CAF072A3}");
    virtual IPtr<IOTAModule> CurrentModule() = 0;
    virtual IPtr<IOTAModule> FindModule(const std::string& fileName) = 0;
    virtual int GetModuleCount() = 0;
    virtual IPtr<IOTAModule> GetModule(int index) = 0;
};

// The IDE's file commands. OpenFile opens a file as the IDE's File|Open does (a project or
// group as itself, any other file as a unit, with the form file beside it) and brings
// it to the front; a file already open is brought to the front. False when the file
// cannot be opened.
struct IOTAActionServices : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{5A8E4C21-7B3D-4F0A-9C6E-2D1B8F4A7E53}");
    virtual bool OpenFile(const std::string& fileName) = 0;
};

}  // namespace ota
