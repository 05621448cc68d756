/*
 * Answers false for every module, since no signature can be checked here.
 */
#include "core/ModuleSignature.h"

bool VerifyModuleSignature(const std::filesystem::path&)
{
    return false;
}
