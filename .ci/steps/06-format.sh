#!/usr/bin/env bash
# Every C++ file of the tree follows the repository's .clang-format; the step names the files
# that do not.
set -euo pipefail
cd "$(dirname "$0")/../.."
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror
echo "format: every C++ file follows .clang-format"
