#pragma once

// The checkout the program was built from, for the scripts beside it. Only
// SourceDir.cpp knows the path, so no other object depends on where the
// checkout lies and a clone elsewhere reuses the compiler cache's objects.
const char* KvSourceDir();
