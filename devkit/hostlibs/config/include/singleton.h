#pragma once

// Process-wide holder of one object. The pointer is null until somebody sets
// it; the holder never deletes what it holds. The library of T defines the
// two operations, so that every module of the process shares one pointer.
template <typename T> class Singleton {
public:
    static T *getInstance();
    static void setInstance(T *instance);
};
