#pragma once
// What steers the find commands through a selection tree.

class CNamespaceNode;

class INamespaceWalker {
public:
    // The node itself does not match.
    virtual bool IsSkipped(const CNamespaceNode& node) const = 0;
    // A node below it matches.
    virtual bool HasMatchBelow(const CNamespaceNode& node) const = 0;

protected:
    ~INamespaceWalker() = default;
};
