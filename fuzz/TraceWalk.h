#pragma once
// Reads everything of an open trace as the viewer would: every source and
// signal, every block by sample index and by time, the XML records of the
// trace, its sources and signals, and the attachments of its settings.

namespace DM {
class Trace;
}

namespace fuzz {

void WalkTrace(DM::Trace& trace);

} // namespace fuzz
