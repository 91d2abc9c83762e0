// Where the running program's own files are: the record views, the probe's libraries. They are
// found from the executable's place, never from a path recorded at build time, so that an
// installed tree keeps working wherever its prefix is moved.
//
// An installation puts the executables in PREFIX/bin and the files under PREFIX/lib/dorvex and
// PREFIX/share/dorvex. A build tree holds the same folders at its top, with the executables
// one or two folders further down (build/release/app/dorvex/dorvex, build/release/bench/...).
#pragma once

#include <filesystem>
#include <string_view>

namespace pb {

// The folder of the running executable (from /proc/self/exe); empty when Linux does not say.
std::filesystem::path ExecutableDir();

// `relative` (such as "share/dorvex/views") under the nearest of `from`, its parent and its
// grandparent that holds it; empty when none does.
std::filesystem::path FindAbove(const std::filesystem::path& from, std::string_view relative);

// FindAbove(ExecutableDir(), relative).
std::filesystem::path FindAppFile(std::string_view relative);

}  // namespace pb
