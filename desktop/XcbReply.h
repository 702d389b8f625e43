#pragma once

#include <cstdlib>
#include <memory>

// An xcb reply, freed as xcb asks (it is malloc'ed) when it goes out of scope.
template<typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T *reply)
{
    return {reply, &std::free};
}
