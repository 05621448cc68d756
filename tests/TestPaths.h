#pragma once

#include <filesystem>
#include <string>

// Where the suites find their build and source trees. Only TestPaths.cpp
// knows the paths, so no other test object depends on where the checkout
// lies and a clone elsewhere reuses the compiler cache's objects.
namespace kvtest {

std::string BuildDir();
std::string SourceDir();

// The scratch folder of this test process, below the temporary folder: the
// test main makes it before the first case and removes it when the cases'
// process has ended, however it ended, so that two runs of one suite at once
// never meet. It is also the process's TMPDIR, XDG_RUNTIME_DIR and (below
// it, "config") XDG_CONFIG_HOME, so that the program's own temporary files,
// sockets, locks and profile stay in it too.
const std::filesystem::path& ScratchDir();
// Called once by the test main.
void SetScratchDir(const std::filesystem::path& folder);

// A picture that the running case writes for a person to look at: the file
// NAME in the case's own folder of pictures (PictureFolder), made here. The
// test main removes the folder when the case passed, and keeps it outside
// the scratch folder and says where when the case failed.
std::filesystem::path PicturePath(const std::string& name);
// The folder of pictures of a case by its full name ("Suite.Case").
std::filesystem::path PictureFolder(const std::string& caseName);

} // namespace kvtest
