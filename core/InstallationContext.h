#pragma once
// Whether the program was installed as part of one of its maker's other
// products: 0 alone, 1 inside a VARDELIX installation, 2 inside a ZANTREVOLIS
// installation. Decides which product the program addresses.

#include <filesystem>

// Worked out from the program file's place: the product's executable one
// folder up, or (for VARDELIX) a library-package folder of its tree.
int ComputeInstallationContext(const std::filesystem::path& programFile);
// For the running program, computed on first use and then kept.
int GetInstallationContext();
