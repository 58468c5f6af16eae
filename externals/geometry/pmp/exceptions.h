// The failures of the mesh library; each carries its message, which what() returns.
#pragma once

#include <stdexcept>
#include <string>

namespace pmp {

// add_face would make the surface non-manifold.
struct TopologyException : public std::logic_error {
    explicit TopologyException(const std::string &what) : std::logic_error(what) {}
};

// An element kind has reached its index limit.
struct AllocationException : public std::length_error {
    explicit AllocationException(const std::string &what) : std::length_error(what) {}
};

// The input is outside what an algorithm accepts.
struct InvalidInputException : public std::invalid_argument {
    explicit InvalidInputException(const std::string &what) : std::invalid_argument(what) {}
};

// A linear solve failed.
struct SolverException : public std::runtime_error {
    explicit SolverException(const std::string &what) : std::runtime_error(what) {}
};

// Another thread set the mesh's cancel flag.
struct MeshOperationInterrupted : public std::runtime_error {
    explicit MeshOperationInterrupted(const std::string &what = "Mesh operation canceled.") : std::runtime_error(what) {}
};

} // namespace pmp
