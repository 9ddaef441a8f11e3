// The version both programs print for --version: the project's version and,
// when built from a git checkout, the revision ("0.1 (git 1a2b3c4d5e)").
// Defined in a file the build writes (cmake/version.cmake).
#pragma once

extern const char PROGRAM_VERSION[];
