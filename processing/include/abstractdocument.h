#pragma once

// A document of the host (a sale or a return); the processing never looks into it.
class AbstractDocument {
public:
    virtual ~AbstractDocument() = default;
};
