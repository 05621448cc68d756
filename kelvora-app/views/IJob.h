#pragma once
// A piece of background drawing queued by a visualisation window. The window
// that queues it knows its real type; the queue only owns and deletes it.

class IJob {
public:
    virtual ~IJob() = default;
};
