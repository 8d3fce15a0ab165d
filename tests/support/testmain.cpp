#include "data/fault.h"
#include "data/printer.h"
#include "tests/support/child.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// The names in a folder, "." and ".." left out.
std::set<std::string> ListFolder(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return names;
}

// Tests write only into their scratch folders: whatever else appeared in the folder the program
// started in (the tree itself, when it is run from there) fails the run. What was there before
// is a developer's own.
bool NoStrayFiles(const std::string& folder, const std::set<std::string>& before) {
    std::string stray;
    for (const std::string& name : ListFolder(folder)) {
        if (name != "scratch" && !before.count(name)) {
            stray += " " + name;
        }
    }
    if (stray.empty()) {
        return true;
    }
    printf("Files written outside the tests' scratch folders, in %s:%s\n", folder.c_str(),
           stray.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A test never waits on a message box: the printer's boxes are off, and a box no test
    // answers through the seam is printed instead (also in the children and programs it runs).
    FatalBoxOff();
    ErrorBoxOff();
    _putenv("PLATTOR_NOBOX=1");
    // A test program that crashes must fail, not end in Wine's debugger with exit code 0.
    InstallFaultHandlers();
    int exitCode = 0;
    if (RunChildFromCommandLine(argc, argv, &exitCode)) {
        return exitCode;
    }
    // Tests move into folders of their own and back; the check looks where the program started.
    char start[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, start);
    std::set<std::string> before = ListFolder(start);
    ::testing::InitGoogleMock(&argc, argv);
    int result = RUN_ALL_TESTS();
    return NoStrayFiles(start, before) ? result : 1;
}
