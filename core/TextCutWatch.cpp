/*
 * Keeps a per-thread stack of watches: construction pushes, destruction restores the outer watch,
 * so watches must end in reverse order.
 */
#include "core/TextCutWatch.h"

namespace {

thread_local TextCutWatch* t_watch = nullptr;

} // namespace

TextCutWatch::TextCutWatch() : m_outer(t_watch) { t_watch = this; }

TextCutWatch::~TextCutWatch() { t_watch = m_outer; }

void TextCutWatch::Report(std::wstring_view original, std::wstring_view shown)
{
    if (t_watch != nullptr && original != shown)
        t_watch->m_cuts.push_back(Cut{std::wstring(original), std::wstring(shown)});
}
