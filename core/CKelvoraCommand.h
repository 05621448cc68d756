#pragma once
// A unit of work posted to a worker thread or to the main window. Whoever runs
// it deletes it; a command that could not be posted still belongs to the poster.

class CKelvoraCommand {
public:
    virtual ~CKelvoraCommand() = default;
    virtual void Execute() = 0;
};
