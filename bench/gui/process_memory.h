#pragma once
// The process's peak resident memory, and how much of what is resident belongs to the OpenGL
// driver's libraries: the driver that the windowing library loads when the window gets its OpenGL
// context (Mesa's DRI driver and its vendor library), with the libraries it brought along that the
// program did not have before. Those libraries are mapped whole whatever the program draws
// (llvmpipe's LLVM alone is most of them), so the program's own memory is counted without them.
#include <set>
#include <string>

namespace benchmemory {

// The shared objects loaded now, by their real paths.
std::set<std::string> LoadedLibraries();

// The OpenGL driver's libraries loaded now that are not among `before` (LoadedLibraries at the
// program's start).
std::set<std::string> GlDriverLibraries(const std::set<std::string>& before);

// The resident memory of the mappings of these files now, in MiB.
double ResidentMiB(const std::set<std::string>& paths);

// The most memory the process has had resident so far, in MiB.
double PeakResidentMiB();

}  // namespace benchmemory
