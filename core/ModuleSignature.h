#pragma once
// Publisher test of a plug-in module file against the expected signer.

#include <filesystem>

// This platform has no signature store for shared objects (no Authenticode),
// so no module counts as verified: the answer is always false, and callers
// that ask for verification load nothing.
bool VerifyModuleSignature(const std::filesystem::path& path);
