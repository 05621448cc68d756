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
