#pragma once
// Pins the local time zone (central European, with daylight saving) and the C
// locale for the duration of a test, so that calendar and text results do not
// depend on the machine.

#include "ScopedEnv.h"
#include "TestLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <optional>
#include <string>

class TimeZonePinned : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A POSIX rule needs no zone database: CET, CEST from the last Sunday
        // of March 02:00 to the last Sunday of October 03:00.
        m_tz.emplace("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        std::setlocale(LC_ALL, "C");
    }
    // Switches every category to a UTF-8 locale; false when the machine has no
    // sources for it.
    static bool UseLocale(const std::string& name) { return UseTestLocale(name, LC_ALL); }

    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        m_tz.reset();
        tzset();
    }

private:
    std::optional<ScopedEnv> m_tz;
};
