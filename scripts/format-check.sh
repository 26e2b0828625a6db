#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file of the tree is not in the house style (.clang-format).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/install-packages.sh" clang-format
cd "$here"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "format check: $(git ls-files '*.cpp' '*.h' | wc -l) files in the house style"
