// Default options the sanitizer runtimes ask every test program for, so that
// the suites behave the same under CTest and when run by hand.

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" KV_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Reports whose accesses are all inside Qt's own threads are suppressed by
// name; a report with a frame of ours still fails the test.
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" KV_TEST_SOURCE_DIR "/tests/tsan.supp:print_suppressions=0:second_deadlock_stack=1";
}

#ifdef KV_ASAN_MAX_ALLOCATION_MB
#define KV_STRINGIFY2(x) #x
#define KV_STRINGIFY(x) KV_STRINGIFY2(x)
// A suite that reads untrusted files caps single allocations just above the
// largest one a file may ask for.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=" KV_STRINGIFY(KV_ASAN_MAX_ALLOCATION_MB);
}
#endif
