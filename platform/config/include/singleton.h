#pragma once

// Process-wide holder of one object. The pointer is null until somebody sets
// it; the holder never deletes what it holds.
template <typename T> class Singleton {
public:
    static T *getInstance() { return storage(); }
    static void setInstance(T *instance) { storage() = instance; }

private:
    static T *&storage();
};
