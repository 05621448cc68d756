#pragma once
// A tool box tested on its own, over sample traces: the user interface and
// GraphEx for the whole suite, the program's string table and a scratch
// profile for each test.

#include "DocumentTestSupport.h"
#include "GraphExSuite.h"
#include "ProfileFolder.h"
#include "SampleTrace.h"

#include "core/ResourceString.h"
#include "platform/Resources.h"

namespace app_test {

class LoneToolBoxFixture : public GraphExSuite<ProfileFolder> {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        m_strings = SetStringTableLoader(&plat::LoadString);
    }
    void TearDown() override
    {
        SetStringTableLoader(m_strings);
        ProfileFolder::TearDown();
    }
    // Writes the sample trace as `name` and opens it in `document`, whose
    // view then starts without hints.
    void OpenSample(OpenDocument& document, const char* name)
    {
        const auto trace = Path(name);
        ASSERT_TRUE(WriteSampleTrace(trace));
        ASSERT_TRUE(document->OnOpenDocument(trace.wstring()));
        document.view.hints.clear();
    }

private:
    StringTableLoader m_strings = nullptr;
};

} // namespace app_test
